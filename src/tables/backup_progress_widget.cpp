/*
 * Shows the progress of a backup or restore. Clear resets the label, gauge and list before a run.
 * Step sets the gauge and label for each table, AddResult appends lines to the list, and Finish
 * fills the gauge.
 */
#include "tables/backup_progress_widget.h"
#include "common/win1252.h"
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>

TBackupProgressWidget::TBackupProgressWidget(QWidget *parent) : QWidget(parent) {
  setObjectName("PanelProgress");
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  LabelProgress = new QLabel("-", this);
  LabelProgress->setObjectName("LabelProgress");
  Gauge = new QProgressBar(this);
  Gauge->setObjectName("Gauge");
  // A range of 0..1 at value 0 shows an empty bar until the first Step sets the real range.
  Gauge->setRange(0, 1);
  Gauge->setValue(0);
  ListResult = new QListWidget(this);
  ListResult->setObjectName("ListResult");
  layout->addWidget(LabelProgress);
  layout->addWidget(Gauge);
  layout->addWidget(ListResult, 1);
}

void TBackupProgressWidget::Clear() {
  LabelProgress->setText("-");
  Gauge->setValue(0);
  ListResult->clear();
}

QString TBackupProgressWidget::Step(int n, int count, const QString &tableOf, const QByteArray &title) {
  const QString text = tableOf.arg(n).arg(count);
  Gauge->setRange(0, count);
  // The gauge counts tables finished, not started: at n = 3 of 7 it stands at 2 of 7, and Finish
  // moves it to 7.
  Gauge->setValue(n - 1);
  LabelProgress->setText(text + ": " + FromCp1252(title));
  return text;
}

void TBackupProgressWidget::Finish() { Gauge->setValue(Gauge->maximum()); }

void TBackupProgressWidget::AddResult(const QString &line) {
  ListResult->addItem(line);
  // Scrolling to the bottom keeps the newest line in sight.
  ListResult->scrollToBottom();
}

QStringList TBackupProgressWidget::Results() const {
  QStringList lines;
  for (int i = 0; i < ListResult->count(); ++i) lines << ListResult->item(i)->text();
  return lines;
}
