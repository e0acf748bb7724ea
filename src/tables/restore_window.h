#pragma once
// TFormRestore: "Restore instrument...". Checks a backup folder, reads the instrument's
// present tables, lists what the backup changes, asks once (and first, when the backup is of
// another instrument), then sends the tables in the one-step-initialize order; the options
// only when "Options too" is checked, the serial number never.
#include "ui/child_window.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TBackupProgressWidget;
class TStrHolder;

class TFormRestore : public TChildWindow {
  Q_OBJECT
public:
  TFormRestore();

  void BtStartClick();
  void BtBrowseClick();
  void BtExitClick();

  QLineEdit *EditFolder = nullptr;
  QPushButton *BtBrowse = nullptr;
  QCheckBox *cbOptions = nullptr;
  QPushButton *BtStart = nullptr;
  QPushButton *BtExit = nullptr;
  QWidget *Panel1 = nullptr;
  TBackupProgressWidget *Progress = nullptr;
  TStrHolder *StrText = nullptr;

private:
  QString Text(int index) const;
  void ShowStep(int n, int count, const QByteArray &title);

  QString caption_;
};

void OpenRestoreWindow();
