#pragma once
// Records every message the program shows and answers questions from a script.
#include "common/user_dialogs.h"
#include <QByteArrayList>
#include <QList>
#include <functional>

class TDialogRecorder : public TUserDialogs {
public:
  struct Entry {
    char kind; // 'E' error, 'I' info, 'Q' question, 'P' plain message
    QByteArray text;
  };
  TDialogRecorder() { SetUserDialogs(this); }
  ~TDialogRecorder() override { SetUserDialogs(nullptr); }
  void Error(const QByteArray &text) override { Record({'E', text}); }
  void Info(const QByteArray &text) override { Record({'I', text}); }
  void Plain(const QByteArray &text) override { Record({'P', text}); }
  bool YesNo(const QByteArray &text) override {
    Record({'Q', text});
    return answers.isEmpty() ? false : answers.takeFirst();
  }
  QByteArrayList Texts(char kind) const {
    QByteArrayList out;
    for (const Entry &e : entries)
      if (e.kind == kind) out << e.text;
    return out;
  }
  QList<Entry> entries;
  QList<bool> answers;
  // Runs as each message is shown: tests look at the program's state at that moment.
  std::function<void(const Entry &)> onShow;

private:
  void Record(const Entry &entry) {
    entries.append(entry);
    if (onShow) onShow(entry);
  }
};
