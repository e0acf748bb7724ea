#pragma once
// TFormBackup: "Backup instrument...". Reads every configuration table into a new backup
// folder, showing table n of 7 on the gauge and in the caption and the result in a list.
#include "ui/child_window.h"

class QLineEdit;
class QPushButton;
class TBackupProgressWidget;
class TStrHolder;

class TFormBackup : public TChildWindow {
  Q_OBJECT
public:
  TFormBackup();

  void BtStartClick();
  void BtBrowseClick();
  void BtExitClick();

  QLineEdit *EditFolder = nullptr;
  QPushButton *BtBrowse = nullptr;
  QPushButton *BtStart = nullptr;
  QPushButton *BtExit = nullptr;
  QWidget *Panel1 = nullptr;
  TBackupProgressWidget *Progress = nullptr;
  TStrHolder *StrText = nullptr;

private:
  QString caption_;
};

void OpenBackupWindow();
