#pragma once
// TFormautoinfo: the "Automatic" banner shown while one-step initialize runs. Its stop
// button sets the link's Abort mark; the run checks it and closes the banner itself.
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
};

// The banner of the run, created hidden on first use (the program entry does so at start).
TFormautoinfo &AutoInfoWindow();
