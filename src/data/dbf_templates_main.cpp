// dbftemplates FOLDER: writes the empty measurement and flow tables default_m.dbf and
// default_F.dbf, the templates every download starts from, with the program's own dBase
// component. The build runs it into the program folder's "default" folder.
#include "common/clock.h"
#include "common/program_error.h"
#include "data/data_schemas.h"
#include <QDir>
#include <cstdio>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dbftemplates FOLDER\n");
    return 2;
  }
  // A fixed header date keeps the templates byte for byte the same from build to build;
  // every download stamps its own date when it empties the working copy.
  SetClock([] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0)); });
  const QString folder = QString::fromLocal8Bit(argv[1]);
  try {
    if (!QDir().mkpath(folder)) throw ProgramError("cannot create " + QByteArray(argv[1]));
    WriteDataTemplates(folder);
  } catch (const ProgramError &e) {
    std::fprintf(stderr, "dbftemplates: %s\n", e.Message().constData());
    return 1;
  }
  return 0;
}
