#pragma once
// The search for the instrument on every port: the ports the port map gives a device that
// exists (serial, USB and ACM devices, and the settings' "Ports" entries), each probed in
// turn with the documented probe. A pseudo-terminal is probed only when the settings or
// this run name it: the probe's login string must never land in somebody's terminal. A port
// another program holds, or one the user may not open, is listed with the reason and never
// opened; a port whose open hangs (a modem line without carrier) is given up after a second.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class TGlb;

enum class TPortScanState {
  Found,
  NoAnswer,
  InUse,
  NotPermitted,
  OpenFailed,
  OpenHangs,
  Absent, // the device node has no port behind it (no UART, unplugged): not listed
};

struct TPortScanResult {
  int Port = 0;
  QString Device;
  TPortScanState State = TPortScanState::NoAnswer;
  QByteArray Text; // the identity line when found, else the reason

  // "COM34 /dev/ttyUSB1 QMR Vantor NT 1.23" or "COM1 /dev/ttyS0 no answer".
  QByteArray Line() const;
};

// The ports worth probing, in port order: their device exists, and a pseudo-terminal only
// when named by the settings or an override of this run.
QList<int> ScanCandidates();
// The device the fixed mapping gives a port (COM1 -> /dev/ttyS0 ...), ignoring settings.
QString DefaultDeviceForPort(int port);
// The device is a pseudo-terminal (its slave side).
bool IsPseudoTerminal(const QString &device);

// Probes one port; the port setting of glb is left as it was.
TPortScanResult ScanPort(TGlb &glb, int port);
// Probes every candidate in turn and lists those with a port behind them; done runs after
// each listed port.
QList<TPortScanResult> ScanPorts(TGlb &glb, const std::function<void(const TPortScanResult &)> &done = {});

// How long an open may take before the port is given up.
inline constexpr int kPortOpenGiveUpMs = 1000;
