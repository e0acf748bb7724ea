#pragma once
// TFormBackup: "Backup instrument...". Reads every configuration table into a new backup
// folder, showing table n of 7 on the gauge and in the caption and the result in a list.
#include "tables/backup_folder_window.h"

class TFormBackup : public TBackupFolderWindow {
  Q_OBJECT
public:
  TFormBackup();

  void BtStartClick() override;
  void BtBrowseClick() override;
};

void OpenBackupWindow();
