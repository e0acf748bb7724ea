#pragma once
// What the backup and restore windows share: a folder row (the folder and its browse button),
// the progress and result list, and the start and exit buttons. Each window adds its own
// controls and what its start button does.
#include "ui/child_window.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TBackupProgressWidget;
class TStrHolder;

class TBackupFolderWindow : public TChildWindow {
  Q_OBJECT
public:
  virtual void BtStartClick() = 0;
  virtual void BtBrowseClick() = 0;
  void BtExitClick();

  QLineEdit *EditFolder = nullptr;
  QPushButton *BtBrowse = nullptr;
  QPushButton *BtStart = nullptr;
  QPushButton *BtExit = nullptr;
  QWidget *Panel1 = nullptr;
  TBackupProgressWidget *Progress = nullptr;
  TStrHolder *StrText = nullptr;

protected:
  // startCaption: the start button's caption; texts: the window's StrText strings.
  TBackupFolderWindow(const QString &objectName, const QString &section, const QString &startCaption,
                      const QByteArrayList &texts);
  // The body's layout: a window's own controls go between the folder row and the progress.
  QVBoxLayout *Layout() const { return layout_; }
  QString Text(int index) const;

  QString caption_;

private:
  QVBoxLayout *layout_ = nullptr;
};
