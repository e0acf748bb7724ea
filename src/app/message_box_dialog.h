#pragma once
// The program's user dialogs: standard message boxes over the active window.
#include "common/user_dialogs.h"

class TMessageBoxDialogs : public TUserDialogs {
public:
  void Error(const QByteArray &text) override;
  void Info(const QByteArray &text) override;
  bool YesNo(const QByteArray &text) override;
  void Plain(const QByteArray &text) override;
};
