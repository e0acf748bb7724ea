// libFuzzer target: arbitrary bytes as a view table file (".vtb") and as a printer table file
// (".ptb"), and as answers of the view and print table reads. Whatever the bytes, the readers
// end cleanly, text lines stay within 24 characters, and the printout laid out from what was
// read, and every drop and trash on it, stay inside the tables.
#include "tables/printer_model.h"
#include "tables/view_model.h"
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {
QString FilePath() {
  static QTemporaryDir dir;
  return dir.filePath("input");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  {
    QFile file(FilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(bytes);
  }
  TViewTables view;
  ReadViewFile(FilePath(), view);
  for (int page = 0; page < 6; ++page) {
    ViewWriteCommand(page, view.Pages[size_t(page)]);
    for (int y : {-40, 0, 80, 185, 400}) {
      ViewDrop(view, page, 150, y, 3);
      if (const auto slot = ViewSlotUnderPoint(page, 10, y)) ViewTrash(view, page, *slot);
    }
  }
  DecodeViewPage(bytes);

  TPrinterTables printer;
  ReadPrinterFile(FilePath(), printer);
  DecodePrintPart(bytes, printer.Tables[2], 1);
  for (const QByteArray &line : printer.Lines)
    if (line.size() > 24) __builtin_trap();
  for (int table = 0; table < 3; ++table) {
    const TPrintoutLayout layout = LayoutPrintout(printer, table);
    TPrintTable &entries = printer.Tables[size_t(table)];
    for (int part = 0; part < 3; ++part) PrintPartWriteCommand(table, part, entries);
    for (int y = 0; y < 500; y += 7) {
      const int value = layout.ValueAt(y);
      PrintoutDrop(entries, layout, TPrintDragSource::Preview, value, y + 20);
      PrintoutDrop(entries, layout, TPrintDragSource::QuantityList, 35, y);
      PrintoutDrop(entries, layout, TPrintDragSource::GasList, 5, y);
      PrintoutTrash(entries, value);
    }
  }
  return 0;
}
