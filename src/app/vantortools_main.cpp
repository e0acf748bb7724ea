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
#include "app/start_options.h"
#include "app/message_box_dialog.h"
#include "app/screenshot_ui.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "linkwindows/comport_dialog.h"
#include "linkwindows/diagnostic_window.h"
#include "link/glb.h"
#include "link/serial.h"
#include "link/settings.h"
#include "sim/sim_firmware.h"
#include "sim/sim_instrument.h"
#include "tables/fuel_select_window.h"
#include <QApplication>
#include <QCommandLineParser>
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

// Other arguments are left alone: the language module reads its own switches.
void ParseArguments(QCommandLineParser &parser, TStartOptions &options, const QStringList &arguments) {
  ParseStartOptions(parser, options, arguments);
  // The language module reads the arguments too; it must not take ours for its own.
  QStringList flags, withValue;
  StartSwitchNames(options, flags, withValue);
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

  if (parser.isSet(options.ListWindows)) {
    std::printf("%s\n", qPrintable(ScreenshotWindowNames().join('\n')));
    return 0;
  }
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
    bool start = true;
    if (parser.isSet(options.Screenshot) && parser.isSet(options.Window)) {
      start = ScheduleWindowScreenshot(main, parser.value(options.Window), parser.value(options.Screenshot));
    } else if (parser.isSet(options.Screenshot)) {
      ScheduleScreenshot(main, parser.value(options.Screenshot));
    }
    if (parser.isSet(options.CollectTexts)) {
      const QString file = parser.value(options.CollectTexts);
      QTimer::singleShot(
          0, &main, [&main, file] { QCoreApplication::exit(CollectAllWindowTexts(main, file) ? 0 : 1); });
    }
    result = start ? QApplication::exec() : 2;
  }

  if (sim) SetPortOverride(simulatedPort, {});
  SetUserDialogs(nullptr);
  return result;
}
