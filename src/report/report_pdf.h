#pragma once
// The measurement report as a PDF file (Qt's PDF writer and painter; Qt Gui, no widgets, so
// the command line uses it as the windows do). A4, or Letter where the locale measures in
// US units; the head, the customer block, the values, the chart, then the table of records
// paged with its headings on every page; each page's foot carries the program's name and
// version and "Page n of N".
#include "data/report_model.h"
#include <QPageSize>

// The paper of the user's locale.
QPageSize::PageSizeId ReportPageSize();

// Writes the report to path (atomically: a file is there only when the whole report is).
// Empty on success, else a message naming the file.
QByteArray WriteReportPdf(const TReport &report, const QString &path,
                          QPageSize::PageSizeId pageSize = ReportPageSize());
