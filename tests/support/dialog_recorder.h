#pragma once
// Records every message the program shows and answers questions from a script.
#include "common/user_dialogs.h"
#include <QByteArrayList>
#include <QList>

class TDialogRecorder : public TUserDialogs {
public:
  struct Entry {
    char kind; // 'E' error, 'I' info, 'Q' question, 'P' plain message
    QByteArray text;
  };
  TDialogRecorder() { SetUserDialogs(this); }
  ~TDialogRecorder() override { SetUserDialogs(nullptr); }
  void Error(const QByteArray &text) override { entries.append({'E', text}); }
  void Info(const QByteArray &text) override { entries.append({'I', text}); }
  void Plain(const QByteArray &text) override { entries.append({'P', text}); }
  bool YesNo(const QByteArray &text) override {
    entries.append({'Q', text});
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
};
