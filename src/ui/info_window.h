#pragma once
// The info window: a help text shown next to the place where the user asked for it, and
// the program information box. At most one exists; it is modal and released when closed.
#include <QByteArray>
#include <QDialog>
#include <QPoint>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

class TFormInfolist : public QDialog {
  Q_OBJECT
public:
  explicit TFormInfolist(QWidget *parent = nullptr);
  ~TFormInfolist() override;

  // Puts the text into Label1 and sizes the label to it.
  void SetText(const QByteArray &text);

  // Moves and sizes the window and lays out its panels at once (a hidden window gets its
  // resize event only when it is shown).
  void SetBounds(int left, int top, int width, int height);

  // Height of Panel1 as the window was designed (before any resize).
  int Panel1DesignHeight() const { return panel1DesignHeight_; }

  QFrame *Panel1 = nullptr;
  QLabel *Label1 = nullptr;
  QLabel *Image1 = nullptr;
  QLabel *Image2 = nullptr;
  QLabel *Image3 = nullptr;
  QLabel *Image4 = nullptr;
  QFrame *Panel2 = nullptr;
  QPushButton *BtOk = nullptr;

  void done(int result) override;

protected:
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void LayOut();
  void FitLabel();

  QString text_;
  int panel1DesignHeight_ = 0;
  int btOkRightDistance_ = 0; // from BtOk's left edge to the window's right edge
};

// The existing info window, or nullptr (the instance flag).
TFormInfolist *InfoWindowInstance();

// Create the window when there is none, put the text in and compute its placement; they
// do not show it. ShowInfoNear/ShowInfoAt add the modal run.
TFormInfolist *PrepareInfoNear(QPoint point, const QByteArray &text);
TFormInfolist *PrepareInfoAt(int x, int y, const QByteArray &text);

// Below and to the left of a screen point (the info pictures of the windows).
void ShowInfoNear(QPoint point, const QByteArray &text);
// With its right edge at x and its top at y (the program information box).
void ShowInfoAt(int x, int y, const QByteArray &text);
