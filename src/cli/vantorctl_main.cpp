// vantorctl [--port N] [--device PATH] [-v] COMMAND [ARGS]: the command-line front end.
// The commands live in the vantorcli library (src/cli), so tests can run them in-process.
#include "cli/cli.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

int main(int argc, char **argv) {
  // The report draws text, and fonts need a GUI application; it opens no window, so it runs
  // on the offscreen platform. The other commands need the core only.
  bool report = false;
  for (int i = 1; i < argc; ++i) report = report || qstrcmp(argv[i], "report") == 0;
  std::unique_ptr<QCoreApplication> app;
  if (report) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  return CliMain(QCoreApplication::arguments().mid(1));
}
