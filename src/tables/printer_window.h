#pragma once
// TFormprinter: the printer tables. A preview shows a printout of the "print once" or the
// "print continues" table as the instrument lays it out; lines are added by dragging list
// rows onto it, moved within it and thrown into the trash, and the head and foot lines are
// edited by clicking them. The third table is read, stored and sent unchanged.
#include "tables/printer_model.h"
#include "ui/table_window.h"
#include <optional>

class QFrame;
class QScrollArea;
class QSplitter;
class QToolButton;
class TCanvas;
class TDragList;
class TWasteBin;

class TFormprinter : public TTableWindow {
  Q_OBJECT
public:
  TFormprinter();

  void BtRefreshClick() override;
  void BtSendClick() override;
  void BtStandardClick();
  void BtPrintercheckClick();
  void BtExitClick();
  void BtPrintonceClick();
  void RxSpeedButton1Click();
  void ReadTableFile(const QString &path) override;
  void WriteTableFile(const QString &path) override;
  void DrawPrintout();

  // Drag and drop as the controls call them (y in preview pixels).
  void listboxdwStartDrag();
  void ListBoxtabStartDrag();
  bool ImageDragOver(QObject *source, int y) const;
  void ImageDragDrop(QObject *source, int y);
  // A press on the preview: edits a head or foot line, or starts dragging the row (true).
  bool ImageMouseDown(int y);
  void Image1DragDrop();

  // Asks for a text: caption, prompt, current value; nothing when cancelled.
  std::function<std::optional<QByteArray>(const QByteArray &, const QByteArray &, const QByteArray &)>
      InputBox;

  const TPrinterTables &Tables() const { return tables_; }
  int ShownTable() const { return shown_; }
  const TPrintoutLayout &Layout() const { return layout_; }

  QWidget *Panel1 = nullptr;
  QPushButton *BtExit = nullptr;
  QPushButton *BtRefresh = nullptr;
  QToolButton *BtPrintonce = nullptr;
  QToolButton *BtPrintcont = nullptr;
  QPushButton *BtStandard = nullptr;
  QPushButton *BtSend = nullptr;
  QPushButton *BtPrintercheck = nullptr;
  QScrollArea *ScrollBox = nullptr;
  TCanvas *Image = nullptr;
  QToolButton *RxSpeedButton1 = nullptr;
  TWasteBin *Image1 = nullptr;
  QSplitter *Splitter1 = nullptr;
  TDragList *listboxdw = nullptr;
  TDragList *ListBoxtab = nullptr;

private:
  void CreateToolbar();
  void CreateBody();
  TPrintTable &Shown() { return tables_.Tables[size_t(shown_)]; }

  TPrinterTables tables_;
  TPrintoutLayout layout_;
  int shown_ = 0;
  int dragIndex_ = -1;
  int dragRow_ = -1;
  QFrame *shapeOnce_ = nullptr;
  QFrame *shapeCont_ = nullptr;
};

void OpenPrinterTablesWindow(bool applyDefaults);
