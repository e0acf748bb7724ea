#pragma once
// TFormMData ("Data Table"): a measurement table of the Files window as a read-only grid,
// one row per record. It does not own the table; when the Files window goes, the grid
// empties. Its store button saves the Files window's selected entries again; beyond that
// the shown table can be exported as CSV and drawn as a chart.
#include "ui/child_window.h"

class QTableView;
class QToolButton;
class TDbfGridModel;
class TDbfTable;
class TImage;
class TStrHolder;

class TFormMData : public TChildWindow {
  Q_OBJECT
public:
  TFormMData();
  ~TFormMData() override;

  // Links the grid to the table and sets the caption "Data Table/ Filename: TEMP.DBF".
  void LinkTable(TDbfTable *table);
  TDbfTable *Table() const;

  void BtExitClick() { close(); }
  void BTSaveClick();
  void ImageInfoClick();
  // CSV of the shown table with "," or "." as decimal separator; false when not written
  // (the reason was shown).
  bool ExportCsvTo(const QString &path, char decimalSeparator);
  void BtCsvClick(char decimalSeparator);
  void BtChartClick();

  QWidget *Panel1 = nullptr;
  QToolButton *BtExit = nullptr;
  QToolButton *BTSave = nullptr;
  QToolButton *BtCsv = nullptr;
  QToolButton *BtChart = nullptr;
  QToolButton *BtReport = nullptr;
  TImage *ImageInfo = nullptr;
  QTableView *dbGrid = nullptr;
  TDbfGridModel *Model = nullptr;
  TStrHolder *StrInfo = nullptr;
  TStrHolder *StrCaption = nullptr;

protected:
  void FormShow() override;
  void FormClose() override;
  void resizeEvent(QResizeEvent *event) override;

private:
  QString Separator() const;
  void UpdateCaption();
  QString title_;
  bool columnsRestored_ = false;
};

// Creates the window if needed, links the table, shows, captions and cascades it.
void ShowDataTable(TDbfTable *table);
// The table is going away: a window showing it shows an empty grid.
void ForgetDataTable(const TDbfTable *table);
