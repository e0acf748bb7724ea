#pragma once
// Runs the built vantorctl as a program with its own settings folder, keeping the event
// loop running meanwhile so that an in-process simulated instrument can answer it.
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

struct TCliRun {
  int ExitCode = -1; // -1: did not start or did not end normally
  QByteArray Out;
  QByteArray Err;
};

inline TCliRun RunVantorctl(const QStringList &args, const QString &configFolder) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", configFolder);
  process.setProcessEnvironment(env);
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  process.start(QString(VT_PROGRAM_DIR) + "/vantorctl", args);
  if (!process.waitForStarted()) return {};
  if (process.state() != QProcess::NotRunning) loop.exec();
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  // What the program wrote last is waiting on the line: let the simulator take it in.
  for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  TCliRun run;
  run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = process.readAllStandardOutput();
  run.Err = process.readAllStandardError();
  return run;
}
