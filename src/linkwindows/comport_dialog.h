#pragma once
// TFormComport: the port selection window. It lists the COM ports that can be opened right
// now, stores the chosen one and opens it, and can test whether an instrument answers on
// the configured port. It is created once (hidden) and shown modally each time.
#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class TGlb;
class TStrHolder;

class TFormComport : public QDialog {
  Q_OBJECT
public:
  explicit TFormComport(QWidget *parent = nullptr);

  // Closes the port and fills the list with the ports that an exclusive open accepts, the
  // configured one selected (the first entry when it is not listed).
  void FillPortList(TGlb &glb);
  // OK: takes the port from the list text, stores it and opens it.
  void TakeChosenPort(TGlb &glb);
  // "Com Test": probes the port that was configured when the window was opened.
  void BtTestComportClick();
  // "Search": probes every port in turn (a line per port in LabelSearch), then offers the
  // first port where an instrument answered; taking it selects it and closes with OK.
  void BtSearchClick();

  QLabel *Label1 = nullptr;
  QComboBox *EditComport = nullptr;
  QPushButton *BtOk = nullptr;
  QPushButton *BtCancel = nullptr;
  QPushButton *BtTestComport = nullptr;
  QPushButton *BtSearch = nullptr;
  QLabel *LabelSearch = nullptr;
  TStrHolder *StrSearch = nullptr; // the search's question

protected:
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void KeepOuterSize();
  // Ports that exist but may not be opened are named in the list's hint, after whatever
  // hint the language gives it.
  void RemovePortNote();
  void AddPortNote();

  QPointer<TGlb> glb_; // the link of the running selection (set by FillPortList)
  QString portNote_;
};

// The menu's port selection: fill the list, show the window modally, then OK opens the
// chosen port and stores it, Cancel opens the previous port again and stores nothing.
void RunPortSelection(TGlb &glb, TFormComport &dialog);

// The program's one port selection window, created on first use as a child of the main
// window (when there is one).
TFormComport &PortSelectionWindow();
