#pragma once
// TFormDiagnostic: the "Communication diagnostic" window. While it is visible the link logs
// every command it sends, every answer line it receives and its time-outs, and the window
// shows them. Closing only hides it: the log stays for the rest of the run.
#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class TGlb;

class TFormDiagnostic : public QWidget {
  Q_OBJECT
public:
  explicit TFormDiagnostic(TGlb &glb, QWidget *parent = nullptr);
  ~TFormDiagnostic() override;

  TGlb *Glb() const { return glb_; }
  void AddLogLine(const QByteArray &line);

  // The log keeps this many lines; older ones scroll away for good.
  static constexpr int kLogLines = 100000;

  QPlainTextEdit *Memo1 = nullptr;

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  QPointer<TGlb> glb_;
};

// The program's diagnostic window for this link, created hidden on the first call (owned by
// the main window when there is one).
TFormDiagnostic *DiagnosticWindow(TGlb &glb);
// The menu's "Communication diagnostic": shows the window of the program's link.
void ShowDiagnosticWindow();
