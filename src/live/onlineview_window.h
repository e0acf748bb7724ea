#pragma once
// TFormOnlineview, "Online Measuring Data": up to sixteen live values that the instrument
// sends on its own. "W904" goes out each time the window becomes the active window; from
// then on a 100 ms timer reads the port's received bytes directly (only while the window
// is active, so it never takes a transfer's answers away). The main window's caption and
// lamp show the link's liveliness. Beyond that: a live trend of the chosen slots and a
// CSV recording of the values lines.
#include "ui/child_window.h"
#include "live/online_model.h"
#include "live/online_recorder.h"
#include "live/trend_history.h"
#include <QElapsedTimer>
#include <array>

class QLabel;
class QPushButton;
class QTimer;
class TImage;
class TOnlineTrend;
class TStrHolder;
class TValueBox;

class TFormOnlineview : public TChildWindow {
  Q_OBJECT
public:
  TFormOnlineview();
  ~TFormOnlineview() override;

  void FormActivate();
  void Timer1Timer();
  void Timer3Timer();
  void BtExitClick();
  void BtRecordClick();
  void BtTrendClick();
  void ImageInfoClick();

  // Records the values lines into this file from now on; false (and a message) when the
  // file cannot be created.
  bool StartRecording(const QString &path);
  void StopRecording();
  bool Recording() const { return recorder_.Recording(); }

  // The window is the main window's active child window (a window outside a main window:
  // it is the active top-level window).
  bool IsActiveOnline() const;
  const TOnlineModel &Model() const { return model_; }
  const TTrendHistory &History() const { return history_; }
  TTrendHistory &History() { return history_; } // benchmarks fill it
  // The clock the history's samples are stamped with.
  qint64 ClockMsecs() const { return clock_.elapsed(); }
  bool Chosen(int slot) const { return chosen_[size_t(slot)]; }
  void SetChosen(int slot, bool chosen);
  // The value box clicked last (-1: none): the trend's axis shows its scale.
  int Selected() const { return selected_; }
  // A click on a value box: in or out of the trend, and selected.
  void ValueBoxClick(int slot);
  TOnlineTrend *Trend() const { return trend_; }
  // Trend redraws so far (at most one per tick).
  int Redraws() const { return redraws_; }
  // Values lines decoded since the window was created.
  int LinesDecoded() const { return linesDecoded_; }

  QLabel *LabelStatus = nullptr;
  QPushButton *BtExit = nullptr;
  QPushButton *BtRecord = nullptr;
  QPushButton *BtTrend = nullptr;
  TImage *ImageInfo = nullptr;
  TStrHolder *StrInfo = nullptr;
  std::array<QLabel *, Online::kSlots> NameLabels {};
  std::array<QLabel *, Online::kSlots> ValueLabels {};
  QTimer *Timer1 = nullptr;
  QTimer *Timer3 = nullptr;

protected:
  void FormShow() override;
  bool event(QEvent *event) override;
  void FormClose() override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void CreateControls();
  void FindLabels();
  void ShowTexts();
  void UpdateTrend();
  void FitTrend(bool show);
  void ShowRecording(bool on);
  void SetMainStatus(const QByteArray &caption, const QColor &lamp);
  void OnValuesLine(const TSlotCodes &codes, const TSlotValues &values);

  TOnlineModel model_;
  TOnlineRecorder recorder_;
  TTrendHistory history_;
  TOnlineTrend *trend_ = nullptr;
  std::array<bool, Online::kSlots> chosen_ {};
  int shownRevision_ = -1;
  int selected_ = -1;
  int ownDialogs_ = 0; // the window's own dialogs are open (it stays the active display)
  bool valuesThisTick_ = false;
  bool w904Pending_ = false;
  bool trendDirty_ = false;
  int redraws_ = 0;
  int linesDecoded_ = 0;
  QElapsedTimer clock_;
};

// The menu's and tool button's opener: one instance, placed with CascadeWindows.
void OpenOnlineviewWindow();
