#pragma once
// TFormView: the six display pages of the instrument. One page at a time is shown as a
// preview that imitates the instrument's display; its places are filled by dragging rows
// of the quantity list (pages 1 to 4) or the gas list (pages 5 and 6) onto it and emptied
// by dragging them to the waste bin.
#include "ui/table_window.h"
#include "tables/view_model.h"

class QButtonGroup;
class QStackedWidget;
class QToolButton;
class TCanvas;
class TDragList;
class TWasteBin;

class TFormView : public TTableWindow {
  Q_OBJECT
public:
  static constexpr int kImageWidth = 279;
  static constexpr int kImageHeight = 186;

  TFormView();

  void BtRefreshClick() override;
  void BtSendClick() override;
  void BtStandardClick();
  void BtExitClick();
  void ReadTableFile(const QString &path) override;
  void WriteTableFile(const QString &path) override;

  // The page buttons: page 0..5 becomes the current page.
  void BtS1Click(int page);
  void DrawPage();

  // Drag and drop, as the controls call them (positions in preview pixels).
  void listboxdwStartDrag();
  void ListBoxtabStartDrag();
  bool ImageDragOver(QObject *source) const;
  void ImageDragDrop(QObject *source, const QPoint &pos);
  // Returns whether a drag towards the waste bin starts.
  bool ImageMouseDown(const QPoint &pos);
  void Image1DragDrop();

  const TViewTables &Tables() const { return tables_; }
  int CurrentPage() const { return page_; }

  QWidget *Panel1 = nullptr;
  QPushButton *BtExit = nullptr;
  QPushButton *BtRefresh = nullptr;
  QPushButton *BtStandard = nullptr;
  QPushButton *BtSend = nullptr;
  QList<QToolButton *> PageButtons; // BtS1 .. BtS6
  TCanvas *Image = nullptr;
  QStackedWidget *Notebook = nullptr;
  TDragList *listboxdw = nullptr;
  TDragList *ListBoxtab = nullptr;
  TWasteBin *Image1 = nullptr;

private:
  TViewTables tables_;
  int page_ = 0;
  int dragIndex_ = -1;
  int dragSlot_ = -1;
};

void OpenViewTablesWindow(bool applyDefaults);
