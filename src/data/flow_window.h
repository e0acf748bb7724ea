#pragma once
// TFormFlowData ("Flow measurement data"): one flow measurement of the Files window's flow
// table: time, count, gas temperature and average on the left, the list of flow values on
// the right. It shows the record as it was when ShowFlowData filled it; the CSV export and
// the chart use the table while the Files window still has it.
#include "ui/child_window.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;
class TDbfTable;
class TImage;
class TStrHolder;

class TFormFlowData : public TChildWindow {
  Q_OBJECT
public:
  TFormFlowData();

  // Fills the edit fields and the grid from the table's current record; throws
  // ProgramError when the table is not open.
  void FillFlowView(TDbfTable &table);
  void LinkTable(TDbfTable *table);
  TDbfTable *Table() const { return table_; }

  void RxSpeedButton1Click() { close(); }
  void BtSaveClick();
  void ImageInfoClick();
  bool ExportCsvTo(const QString &path, char decimalSeparator);
  void BtCsvClick(char decimalSeparator);
  void BtChartClick();

  QWidget *Panel1 = nullptr;
  QToolButton *RxSpeedButton1 = nullptr;
  QToolButton *BtSave = nullptr;
  QToolButton *BtCsv = nullptr;
  QToolButton *BtChart = nullptr;
  QToolButton *BtReport = nullptr;
  TImage *ImageInfo = nullptr;
  QLabel *Label6 = nullptr;
  QLineEdit *EditZeit = nullptr;
  QLineEdit *EditCount = nullptr;
  QLineEdit *EditTgas = nullptr;
  QLineEdit *EditAvarage = nullptr;
  QTableWidget *Gridflow = nullptr;
  TStrHolder *StrInfo = nullptr;
  TStrHolder *StrCaption = nullptr;

protected:
  void FormShow() override;

private:
  QString Separator() const;
  void UpdateCaption();
  TDbfTable *table_ = nullptr;
  QString title_;
  QString fileName_;
};

// Creates the flow window if needed, links and fills it, shows, captions and cascades it.
// Throws ProgramError when the table is not open.
void ShowFlowData(TDbfTable *table);
void ForgetFlowTable(const TDbfTable *table);
