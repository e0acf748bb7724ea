// vantorctl [--port N] [--device PATH] [-v] COMMAND [ARGS]: the command-line front end.
// The commands live in the vantorcli library (src/cli), so tests can run them in-process.
#include "cli/cli.h"
#include <QCoreApplication>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  return CliMain(app.arguments().mid(1));
}
