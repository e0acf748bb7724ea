// vantorctl backup DIR and vantorctl restore DIR [--yes] [--with-options]: the whole
// instrument's configuration into a new backup folder and back.
#include "cli/cli.h"
#include "tables/instrument_backup.h"

namespace {
// Exit code 3 lies outside TCliExit's 0, 1 and 2, so a script can tell a restore that only
// compared from one that failed.
enum { CliNotConfirmed = 3 }; // restore without --yes: differences printed, nothing sent

// Progress callback shared by BackupInstrument and RestoreInstrument; for example n 3 and count 12
// print "table 3 of 12: " followed by the table's title on stdout.
void PrintProgress(int n, int count, const TTableDeclaration &table) {
  CliPrint("table " + QByteArray::number(n) + " of " + QByteArray::number(count) + ": " + table.Title);
}

int Backup(TCliContext &c) {
  // The single DIR must not look like an option, so "backup --yes" is a usage error instead of a
  // folder named "--yes".
  if (c.Args.size() != 1 || c.Args[0].startsWith("--")) return CliUsageError(c);
  if (!CliOpenPort(c.Glb)) return CliFailure;
  const TBackupOutcome outcome = BackupInstrument(c.Glb, c.Args[0], PrintProgress);
  if (!outcome.Ok) return CliFail("Backup failed: " + outcome.Problem);
  CliPrint("backup complete: " + c.Args[0].toLocal8Bit());
  return CliSuccess;
}

// The manifest's serial text with its number in parentheses, used for both sides of the
// other-instrument notice.
QByteArray Serial(const TBackupManifest &m) { return m.SerialText + " (" + m.SerialNumber + ")"; }

int Restore(TCliContext &c) {
  QStringList args = c.Args;
  // The flags are removed from a copy wherever they stand, so afterwards only DIR may remain.
  const bool yes = CliTakeFlag(args, "--yes");
  const bool withOptions = CliTakeFlag(args, "--with-options");
  if (args.size() != 1 || args[0].startsWith("--"))
    return CliUsageError(c);
  // The backup is checked whole before the port is even opened.
  TInstrumentTables backup;
  if (const TBackupOutcome o = LoadBackup(args[0], backup); !o.Ok)
    return CliFail("Restore refused: " + o.Problem);
  if (!CliOpenPort(c.Glb)) return CliFailure;
  TInstrumentTables present;
  if (const TBackupOutcome o = ReadInstrumentTables(c.Glb, present); !o.Ok)
    return CliFail("Restore failed while reading the instrument: " + o.Problem);
  // A backup of another instrument is only reported; it does not stop the comparison or the
  // restore.
  if (OtherInstrument(backup, present))
    CliPrint("other instrument: the backup is of " + Serial(backup.Manifest) + ", the instrument is " +
             Serial(present.Manifest));
  for (const TTableChange &change : CompareTables(backup, present, withOptions)) {
    // Sent is checked before Changes: a table left out without --with-options is reported as such
    // even if it differs.
    const QByteArray what = !change.Sent     ? "not restored (--with-options)"
                            : change.Changes ? "changes"
                                             : "unchanged";
    CliPrint(change.Table->Title + ": " + what);
  }
  // Without --yes nothing is written to the instrument; the message goes to stderr, but the exit
  // code is 3 instead of CliFail's 1.
  if (!yes) {
    CliFail("nothing sent: add --yes to restore");
    return CliNotConfirmed;
  }
  // What is sent is the backup loaded from DIR; the tables just read from the instrument served
  // only the comparison.
  const TBackupOutcome outcome = RestoreInstrument(c.Glb, backup, withOptions, PrintProgress);
  if (!outcome.Ok) return CliFail("Restore failed: " + outcome.Problem);
  CliPrint("restore complete");
  return CliSuccess;
}

TCliRegistration backupCommand({"backup",
                                "DIR  reads every configuration table into the new backup folder DIR",
                                Backup});
TCliRegistration
    restoreCommand({"restore",
                    "DIR [--yes] [--with-options]  shows what the backup in DIR changes; with --yes sends it "
                    "(the options only with --with-options; never the serial number)",
                    Restore});
} // namespace
