// vantortools: the program with its windows.
//
// Start-up order: the main window, the port selection window, the link object's start-up
// work (settings load and the probe of the configured port), the automatic-mode banner and
// the language editor and the country selection; the main window appears when the event
// loop starts.
#include "app/autoinfo_window.h"
#include "app/collect_texts_ui.h"
#include "app/language.h"
#include "app/language_window.h"
#include "app/main_window.h"
#include "app/message_box_dialog.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "link/comport_dialog.h"
#include "link/diagnostic_window.h"
#include "link/glb.h"
#include "link/serial.h"
#include "link/settings.h"
#include "link/terminal_window.h"
#include "sim/sim_firmware.h"
#include "sim/sim_instrument.h"
#include "tables/fuel_select_window.h"
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

const char *const kLanguageSwitches =
    "\nLanguage switches (read by the language module):\n"
    "  -CL                  Collect the window texts into the language editor.\n"
    "  -L<file>             Use this language file (a later -L wins).\n"
    "  ENGLISH, GERMAN      As the first argument (the switches above not counted): use\n"
    "                       that language's file.\n";

// Opens the terminal, then grabs the main window into a PNG once the windows have settled
// and ends the program.
void ScheduleScreenshot(TFormMain &main, const QString &fileName) {
  QTimer::singleShot(300, &main, [] { OpenTerminalWindow(); });
  // A short exchange, so the picture shows the terminal at work.
  int at = 600;
  for (const char *command : {"HFAYNUZ795", "R001", "R148"})
    QTimer::singleShot(at += 250, &main, [command] {
      if (TFormTerminal *terminal = InstanceSlot<TFormTerminal>()) {
        terminal->EditInput->setCurrentText(command);
        terminal->BtSendenClick();
      }
    });
  QTimer::singleShot(1500, &main, [&main, fileName] {
    const QString folder = QFileInfo(fileName).absolutePath();
    QDir().mkpath(folder);
    const bool saved = main.grab().save(fileName, "PNG");
    std::fprintf(saved ? stdout : stderr, "%s %s\n",
                 saved ? "Screenshot saved to" : "Cannot save the screenshot to", qPrintable(fileName));
    QCoreApplication::exit(saved ? 0 : 1);
  });
}

struct TStartOptions {
  QCommandLineOption Help {{"h", "help"}, "Show this help."};
  QCommandLineOption Simulate {
      "simulate", "Run against a built-in simulated instrument on the configured port (nothing is stored)."};
  QCommandLineOption Screenshot {"screenshot", "Save a picture of the main window to <file> and quit.",
                                 "file"};
  QCommandLineOption CollectTexts {
      "collect-texts", "With -CL: collect the texts of every window into <file> and quit.", "file"};
};

// Other arguments are left alone: the language module reads its own switches.
void ParseArguments(QCommandLineParser &parser, TStartOptions &options, const QStringList &arguments) {
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription("VantorTools NT: service and data tool for the flue-gas analyser.");
  options.Screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
  options.CollectTexts.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(options.Help);
  parser.addOption(options.CollectTexts);
  parser.addOption(options.Simulate);
  parser.addOption(options.Screenshot);
  parser.parse(arguments);
  // The language module reads the arguments too; it must not take ours for its own.
  QStringList flags, withValue;
  for (const QCommandLineOption *option :
       {&options.Help, &options.Simulate, &options.Screenshot, &options.CollectTexts})
    (option->valueName().isEmpty() ? flags : withValue) << option->names();
  SetProgramSwitches(flags, withValue);
}

} // namespace

int main(int argc, char **argv) {
  // The help needs no display.
  for (int i = 1; i < argc; ++i) {
    const QByteArray argument(argv[i]);
    if (argument == "-h" || argument == "--help" || argument == "-help") {
      QCoreApplication core(argc, argv);
      QCommandLineParser parser;
      TStartOptions options;
      ParseArguments(parser, options, QCoreApplication::arguments());
      std::printf("%s%s", qPrintable(parser.helpText()), kLanguageSwitches);
      return 0;
    }
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName("VantorTools");
  QApplication::setApplicationVersion(VT_VERSION_TEXT);
  // Ties the windows to the installed desktop entry (its name and icon in the task bar).
  QGuiApplication::setDesktopFileName("org.qmr.VantorTools");
  QCommandLineParser parser;
  TStartOptions options;
  ParseArguments(parser, options, QCoreApplication::arguments());

  if (QScreen *screen = QGuiApplication::primaryScreen()) SetScreenDpi(qRound(screen->logicalDotsPerInch()));
  TMessageBoxDialogs dialogs;
  SetUserDialogs(&dialogs);

  // The simulated instrument answers on the configured port for this run only.
  std::unique_ptr<TSimInstrument> sim;
  int simulatedPort = 0;
  if (parser.isSet(options.Simulate)) {
    sim = std::make_unique<TSimInstrument>();
    if (!sim->IsValid()) {
      std::fprintf(stderr, "Cannot start the simulated instrument (no pseudo-terminal).\n");
      SetUserDialogs(nullptr);
      return 1;
    }
    TProgramSettings settings;
    LoadSettings(settings);
    simulatedPort = settings.PortNumber;
    SetPortOverride(simulatedPort, sim->DevicePath());
    SimBootloader(*sim).KeyFAfterMs = 2000; // after a firmware upload the new firmware starts
    std::printf("Simulated instrument on %s as COM%d\n", qPrintable(sim->DevicePath()), simulatedPort);
    std::fflush(stdout);
  }

  int result = 0;
  {
    // The main window works with the link object, so the object is made first; its
    // start-up work (settings, probe) runs after the main window exists.
    TGlb glb;
    TFormMain main(glb);
    QApplication::setWindowIcon(main.windowIcon()); // the child windows show it too
    // Closing the main window ends the program, even while the language editor is open.
    QObject::connect(&main, &TFormMain::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    PortSelectionWindow();
    glb.StartUp();
    DiagnosticWindow(glb);
    AutoInfoWindow();
    LanguageWindow();
    SelectCountryWindow();

    main.show();
    if (parser.isSet(options.Screenshot)) ScheduleScreenshot(main, parser.value(options.Screenshot));
    if (parser.isSet(options.CollectTexts)) {
      const QString file = parser.value(options.CollectTexts);
      QTimer::singleShot(
          0, &main, [&main, file] { QCoreApplication::exit(CollectAllWindowTexts(main, file) ? 0 : 1); });
    }
    result = QApplication::exec();
  }

  if (sim) SetPortOverride(simulatedPort, {});
  SetUserDialogs(nullptr);
  return result;
}
