#pragma once
// TFormScreenview, "Instrument Screen": reads the instrument's display row by row, draws it
// enlarged (each dot a 2 x 2 block inside a 10-pixel margin and a frame), copies it to the
// clipboard, saves it as PNG, and can read it again every few seconds. "Fast" reads at
// 115200 baud; the port is back at 9600 baud after every reading.
#include "ui/child_window.h"
#include "live/screen_dump.h"
#include <QImage>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

class TFormScreenview : public TChildWindow {
  Q_OBJECT
public:
  TFormScreenview();

  static constexpr int kPictureWidth = 500;
  static constexpr int kPictureHeight = 148;
  static constexpr int kMargin = 10;
  static constexpr int kAutoPause = 4; // timer ticks between automatic readings

  void BtExitClick();
  void BtGetClick();
  void BtCopyClick();
  void BtautoClick();
  void BtSaveClick();
  void Timer1Timer();
  // Writes the picture as PNG (replacing the file only once it is complete).
  bool SavePicture(const QString &path);

  const QImage &Picture() const { return picture_; }
  const TScreenDump &Dump() const { return dump_; }
  bool AutoRefresh() const { return auto_; }
  int Countdown() const { return countdown_; }

  QPushButton *RxSpeedButton1 = nullptr; // EXIT
  QPushButton *BtGet = nullptr;
  QPushButton *BtCopy = nullptr;
  QPushButton *BtAuto = nullptr;
  QPushButton *BtSave = nullptr;
  QCheckBox *cbfast = nullptr;
  QLabel *Image = nullptr;
  QTimer *Timer1 = nullptr;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void ReadDisplay();
  void ClearPicture();
  void DrawRow(int row);
  void ShowPicture();
  void SetCaptionColour(QPushButton *button, const QColor &colour);

  TScreenDump dump_;
  QImage picture_;
  bool auto_ = false;
  int countdown_ = 0;
  bool reading_ = false;
  bool centred_ = false;
};

// The menu's opener: one instance, centred, not cascaded; nothing is read until asked.
void OpenScreenviewWindow();
