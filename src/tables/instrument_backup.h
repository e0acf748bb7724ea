#pragma once
// Whole-instrument backup and restore over the table declarations. A backup is one folder:
// every table in its own table file and a plain-text manifest (backup.ini) naming the
// instrument, the date, the program and each file with its SHA-256. A backup is complete or
// it does not exist: it is written into a temporary folder beside the target and renamed
// only when every table came complete. A restore checks the manifest and every file before
// anything goes to the instrument, and sends the tables in the one-step-initialize order.
#include "link/table_declaration.h"
#include <QDateTime>
#include <QMap>
#include <vector>

struct TBackupManifest {
  QByteArray Identity;     // the instrument's identity line
  QByteArray SerialNumber; // number form, 8 digits
  QByteArray SerialText;   // KRWC-0123
  QByteArray OptionFields; // the 18 hex digits as the instrument holds them
  QDateTime Taken;
  QByteArray ProgramVersion;
  QMap<QString, QByteArray> Files; // table name -> "file name;sha256 in hex"

  QByteArray Text() const;
  // False (and problem set) when the text is no manifest of this program.
  static bool Parse(const QByteArray &text, TBackupManifest &manifest, QByteArray &problem);
};

// How far a backup or restore is: table n (from 1) of count is about to be transferred.
using TBackupProgress = std::function<void(int n, int count, const TTableDeclaration &table)>;

struct TBackupOutcome {
  bool Ok = true;
  const TTableDeclaration *Table = nullptr; // the table that failed (nullptr: none, or a file problem)
  QByteArray Problem;                       // what went wrong, naming the table and the command
};

// Everything a backup holds, loaded and checked.
struct TInstrumentTables {
  TBackupManifest Manifest;
  // In declaration order; Files[i] is the table file's bytes.
  std::vector<std::unique_ptr<TTableData>> Tables;
  QList<QByteArray> Files;
};

// Reads every table from the instrument into memory (the identity line with the options).
TBackupOutcome ReadInstrumentTables(TGlb &glb, TInstrumentTables &tables,
                                    const TBackupProgress &progress = {});
// Reads every table and writes a new backup folder; the folder must not exist yet.
TBackupOutcome BackupInstrument(TGlb &glb, const QString &folder, const TBackupProgress &progress = {});
// Loads a backup folder and checks the manifest and every file (present, unchanged since the
// backup, readable by its table's reader). Nothing is sent.
TBackupOutcome LoadBackup(const QString &folder, TInstrumentTables &tables);

struct TTableChange {
  const TTableDeclaration *Table = nullptr;
  bool Changes = false; // the instrument's table differs from the backup's
  bool Sent = false;    // the restore will send it (options only on request)
};

// What a restore would change: the backup's files against the instrument's present tables.
QList<TTableChange> CompareTables(const TInstrumentTables &backup, const TInstrumentTables &present,
                                  bool withOptions);
// The backup was taken of another instrument (serial numbers differ).
bool OtherInstrument(const TInstrumentTables &backup, const TInstrumentTables &present);

// Sends the backup's tables in the one-step-initialize order, the options (never the serial
// number) only when asked for. Stops at the first table that is not acknowledged completely;
// the tables before it stay restored.
TBackupOutcome RestoreInstrument(TGlb &glb, const TInstrumentTables &backup, bool withOptions,
                                 const TBackupProgress &progress = {});

// The manifest's file name inside a backup folder.
inline constexpr char kBackupManifestName[] = "backup.ini";
