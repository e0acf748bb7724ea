#pragma once
// The replaceable seam for talking to the user. The program installs message boxes,
// tests install a recorder with scripted answers, vantorctl prints to stderr.
#include <QByteArray>

class TUserDialogs {
public:
  virtual ~TUserDialogs() = default;
  virtual void Error(const QByteArray &text) = 0;
  virtual void Info(const QByteArray &text) = 0;
  virtual bool YesNo(const QByteArray &text) = 0;
  // The plain message box: one OK button, no icon.
  virtual void Plain(const QByteArray &text) { Info(text); }
};

// Installs the dialogs object (not owned); nullptr restores the built-in one that writes
// to stderr and answers No.
void SetUserDialogs(TUserDialogs *dialogs);
TUserDialogs &UserDialogs();

void ShowError(const QByteArray &text);
void ShowInfo(const QByteArray &text);
bool AskYesNo(const QByteArray &text);
void ShowPlain(const QByteArray &text);
