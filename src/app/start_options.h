#pragma once
// vantortools' own switches. The language module reads the same arguments for its switches
// ("-CL", "-L<file>", a language word), so it is told which arguments are ours.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

struct TStartOptions {
  QCommandLineOption Help {{"h", "help"}, "Show this help."};
  QCommandLineOption Simulate {
      "simulate", "Run against a built-in simulated instrument on the configured port (nothing is stored)."};
  QCommandLineOption Screenshot {"screenshot", "Save a picture of the main window to <file> and quit.",
                                 "file"};
  QCommandLineOption Window {
      "window",
      "With --screenshot: the picture shows the registered window <name> after it has read from the instrument.",
      "name"};
  QCommandLineOption ListWindows {"list-windows", "List the names --window takes and quit."};
  QCommandLineOption CollectTexts {
      "collect-texts", "With -CL: collect the texts of every window into <file> and quit.", "file"};
};

// Parses the arguments (the program's name first) for the program's switches; other
// arguments are left alone.
void ParseStartOptions(QCommandLineParser &parser, TStartOptions &options, const QStringList &arguments);
// The names of the program's switches without a value (flags) and with one (withValue), for
// the language module to pass over.
void StartSwitchNames(const TStartOptions &options, QStringList &flags, QStringList &withValue);
