#pragma once
// TFormRestore: "Restore instrument...". Checks a backup folder, reads the instrument's
// present tables, lists what the backup changes, asks once (and first, when the backup is of
// another instrument), then sends the tables in the one-step-initialize order; the options
// only when "Options too" is checked, the serial number never.
#include "tables/backup_folder_window.h"

class QCheckBox;

class TFormRestore : public TBackupFolderWindow {
  Q_OBJECT
public:
  TFormRestore();

  void BtStartClick() override;
  void BtBrowseClick() override;

  QCheckBox *cbOptions = nullptr;

private:
  void ShowStep(int n, int count, const QByteArray &title);
};

void OpenRestoreWindow();
