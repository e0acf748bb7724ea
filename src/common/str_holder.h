#pragma once
// TStrHolder: a named list of texts that a language file can replace item by item
// ("StrInfo.Strings[0]=..."). It either owns its texts or stands for one of the program's
// message tables.
#include <QByteArrayList>
#include <QObject>

class TStrHolder : public QObject {
  Q_OBJECT
public:
  TStrHolder(const QString &name, QObject *parent, QByteArrayList *storage = nullptr)
      : QObject(parent), strings_(storage ? storage : &own_) {
    setObjectName(name);
  }
  QByteArrayList &Strings() { return *strings_; }
  const QByteArrayList &Strings() const { return *strings_; }
  // The texts joined with CR LF (what the info window shows).
  QByteArray Text() const { return strings_->join("\r\n"); }

private:
  QByteArrayList own_;
  QByteArrayList *strings_;
};
