#pragma once
// TFormTerminal: type command lines, send them to the instrument, and watch every line it
// sends back. The window reads the port itself, and only while it is the active window:
// otherwise the bytes stay in the driver for whichever wait of the link runs next.
#include "ui/child_window.h"
#include <QByteArray>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TGlb;

class TFormTerminal : public TChildWindow {
  Q_OBJECT
public:
  TFormTerminal();

  void BtSendenClick();
  void ButtonSERVICEClick();
  void Timer1Timer();

  // Its sub-window is the main window's active one (a terminal outside a main window: it is
  // the active top-level window).
  bool IsActiveTerminal() const;
  // Bytes received after the last CR, not shown yet.
  QByteArray PendingLine() const { return pending_; }

  // The transcript keeps this many lines; older ones scroll away for good.
  static constexpr int kTranscriptLines = 10000;

  QPlainTextEdit *Memo = nullptr;
  QWidget *Panel1 = nullptr;
  QComboBox *EditInput = nullptr;
  QPushButton *BtSenden = nullptr;
  QPushButton *ButtonSERVICE = nullptr;
  QTimer *Timer1 = nullptr;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void AddLine(const QString &line);
  void Send(const QString &text);
  void AddToHistory(const QString &text);

  QByteArray pending_;
  bool centred_ = false;
};

// The menu's opener: one instance, centred in the main window, not cascaded.
void OpenTerminalWindow();
