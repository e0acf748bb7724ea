#pragma once
// TFormautoinfo: the "Automatic" banner shown while one-step initialize runs. Its stop
// button sets the link's Abort mark; the run checks it and closes the banner itself.
// It stays on top, but never over a dialog the run waits on (a question, the country
// selection): it moves above or below the dialog, or steps aside while it is open.
#include <QWidget>

class QLabel;
class QToolButton;

class TFormautoinfo : public QWidget {
  Q_OBJECT
public:
  explicit TFormautoinfo(QWidget *parent = nullptr);

  QLabel *RxLabel1 = nullptr;
  QToolButton *RxSpeedButton1 = nullptr;

  void RxSpeedButton1Click();

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void KeepClearOf(QWidget *dialog);
  void DialogGone();

  bool steppedAside_ = false; // hidden while a dialog needs the room
};

// The banner of the run, created hidden on first use (the program entry does so at start).
TFormautoinfo &AutoInfoWindow();
