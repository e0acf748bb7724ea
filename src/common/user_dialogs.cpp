/*
 * Routes every message for the user through one installed TUserDialogs object; until another is
 * installed, a built-in one prints each text to stderr and answers No.
 */
#include "common/user_dialogs.h"
#include <cstdio>

namespace {
class TStderrDialogs : public TUserDialogs {
public:
  void Error(const QByteArray &text) override { std::fprintf(stderr, "%s\n", text.constData()); }
  void Info(const QByteArray &text) override { std::fprintf(stderr, "%s\n", text.constData()); }
  bool YesNo(const QByteArray &text) override {
    std::fprintf(stderr, "%s (answered No)\n", text.constData());
    return false;
  }
};
TStderrDialogs gStderrDialogs;
TUserDialogs *gDialogs = &gStderrDialogs;
} // namespace

// With nullptr the stderr object comes back, so gDialogs is never null and the functions below
// call through it without a check.
void SetUserDialogs(TUserDialogs *dialogs) { gDialogs = dialogs ? dialogs : &gStderrDialogs; }
TUserDialogs &UserDialogs() { return *gDialogs; }
void ShowError(const QByteArray &text) { gDialogs->Error(text); }
void ShowInfo(const QByteArray &text) { gDialogs->Info(text); }
bool AskYesNo(const QByteArray &text) { return gDialogs->YesNo(text); }
void ShowPlain(const QByteArray &text) { gDialogs->Plain(text); }
