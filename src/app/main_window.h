#pragma once
// TFormMain: the program's frame. A multiple-document window whose client area holds the
// child windows, with the tool bar, the main menu, the link's status area (caption, two
// lamps, progress gauge) and the message tables.
#include "ui/shell.h"
#include <QColor>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class QToolButton;
class TGlb;
class TStrHolder;

// A filled shape with a brush colour: the status area's rounded rectangle and its lamps.
class TShape : public QWidget {
  Q_OBJECT
public:
  enum TKind { RoundRect, Circle };
  TShape(const QString &name, TKind kind, const QColor &brush, QWidget *parent);
  QColor BrushColor() const { return brush_; }
  void SetBrushColor(const QColor &color);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TKind kind_;
  QColor brush_;
};

class TFormMain : public QMainWindow, public TShell {
  Q_OBJECT
public:
  explicit TFormMain(TGlb &glb, QWidget *parent = nullptr);
  ~TFormMain() override;

  static TFormMain *Instance();
  TGlb &Glb() const { return glb_; }
  QMdiArea *Mdi() const override { return mdi_; }
  QWidget *ShellWindow() override { return this; }
  void ShowLinkState(const QByteArray &caption, const QColor &lamp) override;

  // "Break at no answer": windows close after a failed answer while it is checked.
  bool BreakAtNoAnswer() const override;
  void SetBreakAtNoAnswer(bool on);

  // Places the visible child windows on a diagonal, 20 pixels a step, the given one last;
  // the given window also moves to the end of the order for later calls. Windows with a
  // Tag other than 0 and hidden windows are left alone.
  void CascadeWindows(QWidget *window) override;
  // The main window's own pause: ticks of Timer1 (100 ms), the event loop running. Ends
  // early when the window closes meanwhile.
  void Wait(int ticks);

  // Connects a menu item or tool button (by its component name) to its window's opener
  // and enables it. Items whose windows do not exist yet stay disabled. A second call for
  // the same name replaces the opener.
  void SetOpener(const QString &componentName, std::function<void()> opener);

  // A menu item or tool button by its component name (nullptr when there is none).
  QAction *MenuItem(const QString &componentName) const;
  QToolButton *ToolButton(const QString &componentName) const;
  // Names given to SetOpener that no menu item or tool button has (a fault).
  QStringList UnknownComponents() const { return unknownComponents_; }

  // Handlers.
  void Beenden1Click();
  void Anordnen1Click();
  void MnBreakNoanswerClick();
  void Cleanregistrysettings1Click();
  void Proginfo1Click();
  void VisitQMRWeb1Click();
  void Timer1Timer();

  // The maker's web address (Label1, "Visit QMR on Web", the program information box).
  static const char *const kWebAddress;

  // Components.
  QFrame *Panel1 = nullptr;
  QFrame *Panel2 = nullptr;
  TShape *Shape1 = nullptr;
  QLabel *LabelRs232 = nullptr;
  TShape *shapers232in = nullptr;  // receive lamp
  TShape *Shapers232out = nullptr; // transmit lamp
  QProgressBar *gauge = nullptr;
  QLabel *Label1 = nullptr;
  QTimer *Timer1 = nullptr;
  TStrHolder *StrError = nullptr;
  TStrHolder *StrMessage = nullptr;
  TStrHolder *StrQuest = nullptr;
  TStrHolder *StrTable = nullptr;
  TStrHolder *StrInfo = nullptr;
  TStrHolder *StrWeb = nullptr;
  TStrHolder *StrAuto = nullptr; // one-step initialize's summary: heading, sent, failed, stopped, skipped

  // Lamp colours.
  static QColor RxIdle() { return QColor(128, 0, 0); }
  static QColor RxLit() { return QColor(255, 0, 0); }
  static QColor TxIdle() { return QColor(0, 128, 0); }
  static QColor TxLit() { return QColor(0, 255, 0); }

signals:
  // The window has closed: the program ends (whatever other top-level windows are open).
  void Closed();

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void CreatePanels(QWidget *central);
  void CreateMenu();
  void CreateMessageTables();
  QAction *AddItem(class QMenu *menu, const QString &name, const QString &caption);
  void AddToolButton(const QString &name, const QString &caption, const QString &hint, int left,
                     const QColor &tile, int number);
  void Dispatch(const QString &componentName);
  void RestoreMainPlacement();
  void StoreMainPlacement();
  void PlaceComponents();
  bool ChildWindowExists() const;
  bool TransferRunning() const;
  void ConnectLink();

  TGlb &glb_;
  QMdiArea *mdi_ = nullptr;
  QAction *breakItem_ = nullptr;
  QHash<QString, QObject *> items_;               // menu items and tool buttons by name
  QHash<QString, std::function<void()>> openers_; // their handlers
  QStringList unknownComponents_;
  QList<QPointer<QMdiSubWindow>> cascadeOrder_;   // the order CascadeWindows walks
  int waitCounter_ = 0;
  int closeRetries_ = 0;
  bool closed_ = false;
  QTimer closeRetry_; // closes again once a transfer interrupted by quitting has unwound
};

