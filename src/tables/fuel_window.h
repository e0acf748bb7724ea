#pragma once
// TFormBrennstoffe ("Fuel table"): the instrument's fuel table beside the predefined
// fuels. Fuels are dragged from the predefined list into the table, edited in the fuel
// record editor, deleted (trash can, context menu) and moved up and down; a country's
// default table is loaded through the country selection; the table is read from and sent
// to the instrument.
#include "tables/fuel_model.h"
#include "ui/table_window.h"

class QLabel;
class QMenu;
class QAction;
class QSplitter;
class QToolButton;
class TFuelGrid;
class TFuelGridModel;
class TTrashImage;

class TFormBrennstoffe : public TTableWindow {
  Q_OBJECT
public:
  TFormBrennstoffe();

  // "Refresh": ReadFuelTable. "Vantor": the write.
  void BtRefreshClick() override;
  void BtSendClick() override { Bt_ToInstClick(); }
  void Bt_ToInstClick();
  // The country selection, then the chosen default table (Default_fuel when it fails).
  void BtLoadDefaultClick();
  void LoadDefaultTable() override { BtLoadDefaultClick(); }
  void BtCloseClick() { close(); }
  void BtobenClick();
  void BtuntenClick();
  // What the drops do: a predefined fuel dropped on the table, a table row on the trash.
  void dbGridFuelDragDrop();
  void Image1DragDrop();
  void Edit1Click();
  void New1Click();
  void Delete1Click();
  // The record editor on the current row of the instrument's table (or, read-only, of the
  // predefined fuels).
  void EditFuelRecord(bool standardTable, bool newRow = false);
  void LoadStandardFuels();

  // The table file operations of the File menu; they report errors themselves.
  void ReadTableFile(const QString &path) override { LoadFuelFile(path); }
  void WriteTableFile(const QString &path) override;
  // Loads a fuel file into the instrument's table; false (after the error box) on failure.
  bool LoadFuelFile(const QString &path);

  const TFuelTable &TableFuel() const { return tableFuel_; }
  const TFuelTable &Tablestandard() const { return tableStandard_; }
  void SetTableFuel(const TFuelTable &table, int currentRow = 0);
  // Where a right press on dbGridFuel may open Popup1 (grid coordinates).
  int PopupLimit() const;

  QWidget *Panel1 = nullptr;
  QPushButton *BtExit = nullptr;
  QPushButton *BtRefresh = nullptr;
  QPushButton *BtLoadDefaults = nullptr;
  QPushButton *BtSend = nullptr;
  QLabel *Label1 = nullptr;
  QLabel *Label2 = nullptr;
  TFuelGrid *dbGridFuel = nullptr;
  TFuelGrid *dbGridStandard = nullptr;
  QToolButton *Btoben = nullptr;
  QToolButton *Btunten = nullptr;
  TTrashImage *Image1 = nullptr;
  QSplitter *Splitter1 = nullptr;
  QMenu *Popup1 = nullptr;
  QAction *Edit1 = nullptr;
  QAction *New1 = nullptr;
  QAction *Delete1 = nullptr;

private:
  void Redraw(int currentRow);
  void ShowPopup(const QPoint &global);

  TFuelTable tableFuel_;
  TFuelTable tableStandard_;
  TFuelGridModel *fuelModel_ = nullptr;
  TFuelGridModel *standardModel_ = nullptr;
};

// Opens the fuel window and reads the instrument's table; in apply-defaults mode the user
// chooses a country, its table is sent and the window released.
void OpenFuelTableWindow(bool applyDefaults);
