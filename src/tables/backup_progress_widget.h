#pragma once
// What the backup and restore windows show while they work and afterwards: "Table n of 7"
// with the table's name, a gauge, and the list of results line by line.
#include <QWidget>

class QLabel;
class QListWidget;
class QProgressBar;
struct TTableDeclaration;

class TBackupProgressWidget : public QWidget {
  Q_OBJECT
public:
  explicit TBackupProgressWidget(QWidget *parent);

  void Clear();
  // Table n (from 1) of count is being transferred; tableOf is the window's (translated)
  // "Table %1 of %2". Returns that text filled in.
  QString Step(int n, int count, const QString &tableOf, const QByteArray &title);
  // Every table is done: the gauge stands full.
  void Finish();
  void AddResult(const QString &line);
  QStringList Results() const;

  QLabel *LabelProgress = nullptr;
  QProgressBar *Gauge = nullptr;
  QListWidget *ListResult = nullptr;
};
