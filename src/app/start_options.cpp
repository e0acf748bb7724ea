/*
 * Registers the program's switches with a Qt command-line parser and lists their names for the
 * language module. Single-dash words are read as long options, so -help means --help. The
 * screenshot, window, list-windows and collect-texts switches work but are left out of the help
 * text.
 */
#include "app/start_options.h"

void ParseStartOptions(QCommandLineParser &parser, TStartOptions &options, const QStringList &arguments) {
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription("VantorTools NT: service and data tool for the flue-gas analyser.");
  options.Screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
  options.CollectTexts.setFlags(QCommandLineOption::HiddenFromHelp);
  options.Window.setFlags(QCommandLineOption::HiddenFromHelp);
  options.ListWindows.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(options.Help);
  parser.addOption(options.CollectTexts);
  parser.addOption(options.Simulate);
  parser.addOption(options.Screenshot);
  parser.addOption(options.Window);
  parser.addOption(options.ListWindows);
  // parse, unlike process, does not stop on an unknown argument, so the language module's own
  // switches pass through.
  parser.parse(arguments);
}

void StartSwitchNames(const TStartOptions &options, QStringList &flags, QStringList &withValue) {
  for (const QCommandLineOption *option :
       {&options.Help, &options.Simulate, &options.Screenshot, &options.Window, &options.ListWindows,
        &options.CollectTexts})
    (option->valueName().isEmpty() ? flags : withValue) << option->names();
}
