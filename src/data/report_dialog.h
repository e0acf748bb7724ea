#pragma once
// TFormReport: the small dialog before a measurement report: customer, address of the
// site, boiler and remarks (remembered for the user in the settings store), and for a
// measurement table the quantities the chart shows. WriteReport then asks for the PDF's
// name and writes it.
#include "data/report_model.h"
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TDbfTable;

class TFormReport : public QDialog {
  Q_OBJECT
public:
  TFormReport(QWidget *parent, TDbfTable &table);

  TReportCustomer Customer() const;
  QList<QByteArray> ChartColumns() const;
  // Keeps the entries for the next report.
  void Remember() const;

  QLineEdit *EditName = nullptr;
  QPlainTextEdit *EditAddress = nullptr;
  QLineEdit *EditBoiler = nullptr;
  QPlainTextEdit *EditRemarks = nullptr;
  QListWidget *ColumnList = nullptr; // none for a flow table
  QPushButton *BtOk = nullptr;
  QPushButton *BtCancel = nullptr;
};

// The whole "Report…" action of a data window: the dialog, the file dialog (".pdf" added
// to a name without it), the PDF. Problems are shown to the user; true when written.
bool WriteReport(QWidget *parent, TDbfTable *table);
