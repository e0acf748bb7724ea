#pragma once
// TFormloadProg: the firmware upload window. "Load" asks the running firmware to start its
// bootloader, "Bootstrap" talks to one started by hand; both read and check the HEX and
// BIN files first and write every step into the log. During the records a gauge shows how
// many are sent and how long the rest takes.
#include "ui/child_window.h"
#include "firmware/firmware_upload.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TGlb;
class TImage;
class TStrHolder;

class TFormloadProg : public TChildWindow {
  Q_OBJECT
public:
  TFormloadProg();

  // The HEX path of the next upload; sets the names and the caption.
  void SetHexPath(const QString &hexPath);
  QString HexPath() const { return hexPath_; }
  const TFirmwareNames &Names() const { return names_; }

  void BtAutoClick();
  void BtSendClick();
  void BtExitClick();
  void ImageInfoClick();

  // How the last upload ended.
  TUploadOutcome LastOutcome() const { return lastOutcome_; }

  QFrame *Panel1 = nullptr;
  QPushButton *BtExit = nullptr;
  QPushButton *BtAuto = nullptr;
  QPushButton *BtSend = nullptr;
  TImage *ImageInfo = nullptr;
  QPlainTextEdit *Memo = nullptr;
  QFrame *PanelProgress = nullptr;
  QProgressBar *GaugeRecords = nullptr;
  QLabel *LabelProgress = nullptr;
  TStrHolder *StrInfo = nullptr;
  TStrHolder *StrCheck = nullptr;

private:
  void RunUpload(TUploadWay way);
  void AddLog(const QByteArray &line);

  QString hexPath_;
  TFirmwareNames names_;
  TUploadOutcome lastOutcome_ = TUploadOutcome::Refused;
};

// The main window's "Program Upload": checks the HEX path, then opens (or brings up) the
// window for it.
void OpenUploadWindow();
