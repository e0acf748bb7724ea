/*
 * Collects the customer details and chart choice for a report and turns them into a PDF. The
 * constructor fills its fields from the "Report" group of the settings store, and Remember writes
 * them back there. WriteReport runs the whole sequence: it checks that the table can be browsed,
 * shows the dialog and stores its entries. It then asks for the PDF path, builds the report from
 * the table, its manifest, the entries, the program language and the chart columns, and hands it
 * to WriteReportPdf.
 */
#include "data/report_dialog.h"
#include "common/messages.h"
#include "common/user_dialogs.h"
#include "data/dbase_table.h"
#include "link/glb.h"
#include "link/settings.h"
#include "report/report_pdf.h"
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSettings>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char kGroup[] = "Report";

// A key never stored gives an empty string, so the first report opens with empty fields and its
// chart falls back to the defaults.
QString Remembered(const char *key) {
  auto store = OpenSettingsStore();
  store->beginGroup(kGroup);
  return store->value(key).toString();
}
} // namespace

TFormReport::TFormReport(QWidget *parent, TDbfTable &table) : QDialog(parent) {
  setObjectName("FormReport");
  setWindowTitle(tr("Measurement report"));
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  EditName = new QLineEdit(Remembered("Customer"), this);
  EditName->setObjectName("EditName");
  EditAddress = new QPlainTextEdit(Remembered("Address"), this);
  EditAddress->setObjectName("EditAddress");
  // Tab moves on to the next field instead of being typed into the text.
  EditAddress->setTabChangesFocus(true);
  EditAddress->setFixedHeight(60);
  EditBoiler = new QLineEdit(Remembered("Boiler"), this);
  EditBoiler->setObjectName("EditBoiler");
  EditRemarks = new QPlainTextEdit(Remembered("Remarks"), this);
  EditRemarks->setObjectName("EditRemarks");
  EditRemarks->setTabChangesFocus(true);
  EditRemarks->setFixedHeight(60);
  form->addRow(tr("Customer"), EditName);
  form->addRow(tr("Address"), EditAddress);
  form->addRow(tr("Boiler"), EditBoiler);
  form->addRow(tr("Remarks"), EditRemarks);
  const QList<QByteArray> columns = ChartableColumns(table);
  // The chart list is made only when COUNT is not among the chartable columns. Otherwise
  // ColumnList stays null, and ChartColumns and Remember skip it.
  if (!columns.contains("COUNT")) {
    // The quantities the chart shows: last time's choice, else the usual three.
    QStringList chosen = Remembered("Chart").split(',', Qt::SkipEmptyParts);
    // Defaults are used only when nothing usable was stored. A stored "NO,SO2" on a table without
    // those columns leaves every box unchecked rather than falling back to TG, O2 and CO.
    if (chosen.isEmpty())
      for (const QByteArray &c : DefaultChartColumns(table)) chosen << QString::fromLatin1(c);
    ColumnList = new QListWidget(this);
    ColumnList->setObjectName("ColumnList");
    ColumnList->setFixedHeight(90);
    for (const QByteArray &column : columns) {
      auto *item = new QListWidgetItem(QString::fromLatin1(column), ColumnList);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(chosen.contains(QString::fromLatin1(column)) ? Qt::Checked : Qt::Unchecked);
    }
    form->addRow(tr("Chart"), ColumnList);
  }
  layout->addLayout(form);
  auto *buttons = new QDialogButtonBox(this);
  BtOk = buttons->addButton(QDialogButtonBox::Ok);
  BtOk->setObjectName("BtOk");
  BtCancel = buttons->addButton(QDialogButtonBox::Cancel);
  BtCancel->setObjectName("BtCancel");
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TReportCustomer TFormReport::Customer() const {
  return {EditName->text(), EditAddress->toPlainText(), EditBoiler->text(), EditRemarks->toPlainText()};
}

QList<QByteArray> TFormReport::ChartColumns() const {
  QList<QByteArray> chosen;
  if (!ColumnList) return chosen;
  for (int i = 0; i < ColumnList->count(); ++i)
    if (ColumnList->item(i)->checkState() == Qt::Checked) chosen << ColumnList->item(i)->text().toLatin1();
  return chosen;
}

void TFormReport::Remember() const {
  auto store = OpenSettingsStore();
  store->beginGroup(kGroup);
  const TReportCustomer c = Customer();
  store->setValue("Customer", c.Name);
  store->setValue("Address", c.Address);
  store->setValue("Boiler", c.Boiler);
  store->setValue("Remarks", c.Remarks);
  // The chart choice is written only when the list exists, so a flow report keeps the previous
  // choice. Unchecking every box stores an empty text, which the next dialog splits to nothing and
  // replaces by the defaults.
  if (ColumnList) store->setValue("Chart", QString::fromLatin1(ChartColumns().join(',')));
}

bool WriteReport(QWidget *parent, TDbfTable *table) {
  // A null table, or one not in Browse state, is reported as no file selected.
  if (!table || table->State() != TDbfState::Browse) {
    ShowError(StrError(Err::NoFileSelected));
    return false;
  }
  TFormReport form(parent, *table);
  if (form.exec() != QDialog::Accepted) return false;
  // The entries are stored before the file dialog, so they are kept even when the user then
  // cancels the save.
  form.Remember();
  QFileDialog dialog(parent, QObject::tr("Measurement report"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter("PDF (*.pdf)");
  dialog.setDefaultSuffix("pdf");
  // Without the global instance the dialog keeps its own starting folder, and the report language
  // falls back to English because an empty language name maps to English.
  if (const TGlb *glb = TGlb::Instance()) dialog.setDirectory(glb->Settings.MeasPath);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString path = dialog.selectedFiles().first();
  const TGlb *glb = TGlb::Instance();
  const TReport report = BuildReport(*table, ReadManifest(table->Path()), form.Customer(),
                                     ReportLanguageOf(glb ? glb->Settings.Language : QString()), form.ChartColumns());
  // An empty error text means the PDF was written; any other text is shown and makes the result
  // false.
  const QByteArray error = WriteReportPdf(report, path);
  if (!error.isEmpty()) ShowError(error);
  return error.isEmpty();
}
