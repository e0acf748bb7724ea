#pragma once
// The text of a PDF as poppler's pdftotext reads it (layout kept: a table row stays one
// line); pages are separated by form feeds. Empty when the file cannot be read.
#include <QProcess>
#include <QString>
#include <QStringList>

inline QString PdfText(const QString &path) {
  QProcess p;
  p.start("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"});
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The pages of the text (the empty rest after the last form feed dropped).
inline QStringList PdfPages(const QString &text) {
  QStringList pages = text.split('\f');
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}
