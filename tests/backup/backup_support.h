#pragma once
// Backup and restore against the simulated instrument: changing every table of the
// instrument behind the program's back, and reading a backup folder's table files.
#include "sim/sim_instrument.h"
#include "tables/adjustments_protocol.h"
#include "tables/analog_outputs_protocol.h"
#include "tables/instrument_backup.h"
#include "tables/online_data_set_protocol.h"
#include "tables/options_protocol.h"
#include <QDir>
#include <QFile>
#include <QMap>

// Every table of the instrument gets other contents (valid ones, as a technician's edits
// would leave them).
inline void ChangeEveryTable(TSimState &state) {
  state.Parameters[OptionsWire::kFields] = "010000000100000C00";
  state.Parameters[AdjustmentsWire::kBacklight] = "100";
  state.Parameters[AdjustmentsWire::kNox] = "120";
  state.Parameters[AdjustmentsWire::kLanguage] = "1";
  state.Fuel.Records.removeLast();
  // View pages, print tables and printer text lines: each key takes the next key's value.
  for (const QByteArray prefix : {"130", "132", "134"}) {
    QList<QByteArray> keys;
    for (auto it = state.Indexed.begin(); it != state.Indexed.end(); ++it)
      if (it.key().startsWith(prefix)) keys << it.key();
    const QByteArray first = state.Indexed.value(keys.first());
    for (int i = 0; i + 1 < keys.size(); ++i) state.Indexed[keys[i]] = state.Indexed.value(keys[i + 1]);
    state.Indexed[keys.last()] = first;
  }
  state.Parameters[OnlineDataSetWire::kPositions] =
      "   1   0   3  10   4   5  14  13  12  11   2  15" + QByteArray(" 255").repeated(4);
  state.Parameters[AnalogOutputsWire::kSignals] = "   3   1   4  13";
}

// The table files of a backup folder by table name (the manifest left out: it holds the date).
inline QMap<QString, QByteArray> TableFiles(const QString &folder) {
  QMap<QString, QByteArray> files;
  for (const TTableDeclaration &d : TableDeclarations()) {
    QFile file(QDir(folder).filePath(d.BackupFile()));
    files.insert(d.Name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)"));
  }
  return files;
}
