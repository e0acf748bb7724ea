#pragma once
// TFormOnline: the online data set, the list of up to sixteen quantities the instrument
// sends in its online data lines. Quantities are dragged from the list of all quantities
// (listboxdw) onto the set (ListBox1), moved within it, and dragged into the waste bin
// (Image1) to remove them; what each drop does is decided by the model's drop rules.
#include "tables/online_data_set_model.h"
#include "ui/table_window.h"

class QListWidget;
class QListWidgetItem;

class TFormOnline : public TTableWindow {
  Q_OBJECT
public:
  TFormOnline();

  void BtRefreshClick() override;
  void BtSendClick() override;
  void BtStandardClick();
  void BtExitClick();

  void ReadTableFile(const QString &path) override;
  void WriteTableFile(const QString &path) override;

  // Rebuilds ListBox1 from the positions.
  void ShowDataSet();
  const TOnlinePositions &Positions() const { return positions_; }
  void SetPositions(const TOnlinePositions &positions);

  // Drag and drop. A drag starts when a row of either list is pressed; the drag index is
  // the row it started on. The drops take the point in the target's coordinates (ListBox1:
  // its viewport).
  void listboxdwStartDrag();
  void ListBox1StartDrag();
  int DragIndex() const { return dragIndex_; }
  void ListBox1DragDrop(QWidget *source, const QPoint &point);
  void Image1DragDrop(QWidget *source);

  QListWidget *ListBox1 = nullptr;
  QListWidget *listboxdw = nullptr;
  TImage *Image1 = nullptr;
  QWidget *Panel1 = nullptr;
  QPushButton *BtExit = nullptr;
  QPushButton *BtRefresh = nullptr;
  QPushButton *BtStandard = nullptr;
  QPushButton *BtSend = nullptr;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void CreateControls();
  void StartDrag(QListWidget *list);
  void ShowDropResult(TDropResult result);
  QWidget *DropSource(const class QMimeData *data) const;

  TOnlinePositions positions_ = EmptyOnlinePositions();
  int dragIndex_ = -1;
};

// Opens (or brings up) the online data set window and reads the instrument; in apply-
// defaults mode loads the default table file, sends it and releases the window.
void OpenOnlineDataSetWindow(bool applyDefaults);

// Brings the open child window of the given class to the front and activates it; false
// when none is open. A sent data set takes effect in the online display this way.
bool BringChildWindowToFront(const char *className);
