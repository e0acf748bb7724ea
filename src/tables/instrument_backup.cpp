/*
 * Reads every declared table from the instrument, saves each one as a table file with its SHA-256
 * hash in a manifest, and later loads, compares and sends such a backup. ReadInto is the single
 * reading path. It runs the identity exchange first, then each declaration's Read and WriteFile,
 * then re-reads the written bytes for the hash and for comparison. BackupInstrument runs ReadInto
 * into a sibling folder and renames that folder into place, while ReadInstrumentTables runs it
 * into a scratch folder that is removed afterwards. LoadBackup fills the same TInstrumentTables
 * from disk, so CompareTables can set a backup against a fresh read index by index.
 */
#include "tables/instrument_backup.h"
#include "common/clock.h"
#include "common/regular_file.h"
#include "common/text_helpers.h"
#include "link/command_set.h"
#include "tables/options_model.h"
#include "tables/options_protocol.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {
// ReadWhole refuses anything larger than these caps (64 KiB for a manifest, 1 MiB for a table
// file) rather than truncating it.
constexpr qint64 kMaxManifestSize = 64 * 1024;
constexpr qint64 kMaxTableFileSize = 1 << 20;
// Text and Parse share this one date format, so a written Date line reads back; a Date that does
// not match it leaves Taken invalid without failing the parse.
const QByteArray kStampFormat = "yyyy-MM-dd HH:mm:ss";

QByteArray Hash(const QByteArray &bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A file's bytes; false when it is missing, not a regular file or too large.
bool ReadWhole(const QString &path, qint64 limit, QByteArray &bytes) {
  QFile file;
  if (!OpenRegularFile(file, path)) return false;
  // Reading one byte past the limit tells an oversized file apart from one of exactly limit bytes:
  // with a limit of 10, an 11-byte file yields 11 bytes and fails, while a 10-byte file passes.
  bytes = file.read(limit + 1);
  return bytes.size() <= limit;
}

TBackupOutcome Failed(const TTableDeclaration *table, const QByteArray &problem) {
  TBackupOutcome outcome;
  outcome.Ok = false;
  outcome.Table = table;
  // A table's title leads the message, so a table titled T with problem P gives "T: P".
  outcome.Problem = table ? table->Title + ": " + problem : problem;
  return outcome;
}

const TOptions *OptionsOf(const TInstrumentTables &tables) {
  const QList<TTableDeclaration> &declarations = TableDeclarations();
  // The loop goes only as far as both lists reach and returns the first table whose data holds
  // TOptions; the pointer stays valid only while tables keeps that data.
  for (size_t i = 0; i < tables.Tables.size() && i < size_t(declarations.size()); ++i)
    if (auto *options = dynamic_cast<const TTableDataOf<TOptions> *>(tables.Tables[i].get()))
      return &options->Model;
  return nullptr;
}

// The identity line, in an exchange of its own (the tables' plans are left as they are).
TBackupOutcome ReadIdentity(TGlb &glb, QByteArray &identity) {
  TTransferPlan plan;
  plan.Caption = "Backup";
  plan.GaugeSteps = 1;
  TTransferBlock block =
      ReadBlock(Cmd::kIdentity, [&identity](const QByteArray &a) { identity = TrimSpaces(a); });
  // A blank or all-space answer counts as incomplete, so an empty identity is never stored.
  block.Check = [](const QByteArray &a) { return !TrimSpaces(a).isEmpty(); };
  plan.Blocks << block;
  const TTransferResult result = RunPlan(glb, plan);
  if (!result.Complete()) return Failed(nullptr, "Identity: " + result.Problem(glb));
  // A default outcome is Ok, with no table and no problem.
  return {};
}

// Reads every table and writes its file into folder (which exists).
TBackupOutcome ReadInto(TGlb &glb, const QString &folder, TInstrumentTables &tables,
                        const TBackupProgress &progress) {
  // tables is cleared first, so after a failure midway it holds only the tables read so far, never
  // leftovers from an earlier call.
  tables = {};
  if (TBackupOutcome o = ReadIdentity(glb, tables.Manifest.Identity); !o.Ok) return o;
  const QList<TTableDeclaration> &declarations = TableDeclarations();
  for (int i = 0; i < declarations.size(); ++i) {
    const TTableDeclaration &d = declarations[i];
    // Progress is reported before each transfer and counts from 1: the third of eight declarations
    // reports 3 of 8.
    if (progress) progress(i + 1, int(declarations.size()), d);
    std::unique_ptr<TTableData> data = d.Create();
    const TTransferResult result = data->Read(glb);
    if (!result.Complete()) return Failed(&d, result.Problem(glb));
    const QString path = QDir(folder).filePath(d.BackupFile());
    QByteArray bytes;
    // The file is read back from disk so that the hash and the bytes kept for CompareTables are
    // exactly what was written.
    if (!data->WriteFile(path) || !ReadWhole(path, kMaxTableFileSize, bytes))
      return Failed(&d, "Write error: " + QFile::encodeName(path));
    // The entry has the form "file;hash", which is the split LoadBackup expects.
    tables.Manifest.Files.insert(d.Name, QFile::encodeName(d.BackupFile()) + ';' + Hash(bytes));
    tables.Files << bytes;
    tables.Tables.push_back(std::move(data));
  }
  // Without an options table, the serial and option fields of the manifest stay empty.
  if (const TOptions *options = OptionsOf(tables)) {
    tables.Manifest.SerialNumber = options->SerialNumber;
    tables.Manifest.SerialText = options->SerialText;
    tables.Manifest.OptionFields = EncodeOptionFields(*options);
  }
  tables.Manifest.Taken = Now();
  tables.Manifest.ProgramVersion = QByteArray("VantorTools NT ") + VT_VERSION_TEXT;
  return {};
}
} // namespace

QByteArray TBackupManifest::Text() const {
  // Lines end in CRLF; Parse splits on LF and trims each line, so it reads them back. Files are
  // listed in declaration order, and declarations missing from Files are skipped.
  QByteArray text = "[Backup]\r\n";
  text += "Identity=" + Identity + "\r\n";
  text += "SerialNumber=" + SerialNumber + "\r\n";
  text += "Serial=" + SerialText + "\r\n";
  text += "OptionFields=" + OptionFields + "\r\n";
  text += "Date=" + Taken.toString(QString::fromLatin1(kStampFormat)).toLatin1() + "\r\n";
  text += "Program=" + ProgramVersion + "\r\n";
  text += "[Files]\r\n";
  for (const TTableDeclaration &d : TableDeclarations())
    if (Files.contains(d.Name)) text += d.Name.toLatin1() + '=' + Files.value(d.Name) + "\r\n";
  return text;
}

bool TBackupManifest::Parse(const QByteArray &text, TBackupManifest &manifest, QByteArray &problem) {
  manifest = {};
  QByteArray section;
  QMap<QByteArray, QByteArray> head;
  for (QByteArray line : text.split('\n')) {
    // Trimming removes the CR of a CRLF line and any surrounding blanks.
    line = line.trimmed();
    if (line.isEmpty()) continue;
    // A bracketed line only switches the section; entries in sections other than Backup and Files
    // are accepted and ignored.
    if (line.startsWith('[') && line.endsWith(']')) {
      section = line.mid(1, line.size() - 2);
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    // An entry needs a non-empty key and a section above it: "=x", or a key=value line before the
    // first header, both fail.
    if (eq <= 0 || section.isEmpty()) {
      problem = "the manifest has a line that is no entry: " + line.left(40);
      return false;
    }
    const QByteArray key = line.left(eq);
    const QByteArray value = line.mid(eq + 1);
    // A repeated key overwrites the earlier value, so the last one counts.
    if (section == "Backup")
      head.insert(key, value);
    else if (section == "Files")
      manifest.Files.insert(QString::fromLatin1(key), value);
  }
  manifest.Identity = head.value("Identity");
  manifest.SerialNumber = head.value("SerialNumber");
  manifest.SerialText = head.value("Serial");
  manifest.OptionFields = head.value("OptionFields");
  manifest.Taken =
      QDateTime::fromString(QString::fromLatin1(head.value("Date")), QString::fromLatin1(kStampFormat));
  manifest.ProgramVersion = head.value("Program");
  // Only the identity and the serial number are required; the other head fields may be absent and
  // then stay empty.
  if (manifest.Identity.isEmpty() || !IsDigits(manifest.SerialNumber, OptionsWire::kSerialDigits)) {
    problem = "the manifest names no instrument";
    return false;
  }
  // Every declared table must have an entry; entries whose names match no declaration are kept but
  // never used.
  for (const TTableDeclaration &d : TableDeclarations())
    if (!manifest.Files.contains(d.Name)) {
      problem = "the manifest names no file for the " + d.Title;
      return false;
    }
  return true;
}

TBackupOutcome ReadInstrumentTables(TGlb &glb, TInstrumentTables &tables, const TBackupProgress &progress) {
  // The folder, and the files ReadInto writes into it, are removed when scratch goes out of scope;
  // only the bytes kept in tables remain.
  QTemporaryDir scratch;
  if (!scratch.isValid()) return Failed(nullptr, "Write error: no temporary folder");
  return ReadInto(glb, scratch.path(), tables, progress);
}

TBackupOutcome BackupInstrument(TGlb &glb, const QString &folder, const TBackupProgress &progress) {
  const QFileInfo target(folder);
  // isSymLink also catches a dangling link, which exists() reports as missing.
  if (target.exists() || target.isSymLink())
    return Failed(nullptr, "Write error: " + QFile::encodeName(folder) + " exists already");
  if (!target.absoluteDir().exists())
    return Failed(nullptr, "Write error: " + QFile::encodeName(target.absolutePath()) + " does not exist");
  // Beside the target, so the final rename stays on one file system.
  QTemporaryDir partial(target.absoluteFilePath() + ".partial-XXXXXX");
  if (!partial.isValid()) return Failed(nullptr, "Write error: " + QFile::encodeName(folder));
  TInstrumentTables tables;
  // On any failure from here on, partial's destructor removes the half-written folder, so no
  // incomplete backup is left behind.
  if (TBackupOutcome o = ReadInto(glb, partial.path(), tables, progress); !o.Ok) return o;
  // The manifest is written last, after every table file, and only through a committed QSaveFile.
  QSaveFile manifest(QDir(partial.path()).filePath(kBackupManifestName));
  if (!manifest.open(QIODevice::WriteOnly) || manifest.write(tables.Manifest.Text()) < 0 ||
      !manifest.commit())
    return Failed(nullptr, "Write error: " + QFile::encodeName(manifest.fileName()));
  if (!QDir().rename(partial.path(), target.absoluteFilePath()))
    return Failed(nullptr, "Write error: " + QFile::encodeName(folder));
  // The folder now lives under the target name; turning off auto-removal keeps the destructor away
  // from it.
  partial.setAutoRemove(false);
  return {};
}

TBackupOutcome LoadBackup(const QString &folder, TInstrumentTables &tables) {
  // tables is cleared first; after a failure it holds only the tables loaded before the failing
  // one.
  tables = {};
  const QDir dir(folder);
  QByteArray text;
  if (!ReadWhole(dir.filePath(kBackupManifestName), kMaxManifestSize, text))
    return Failed(nullptr, "Read error: " + QFile::encodeName(dir.filePath(kBackupManifestName)));
  QByteArray problem;
  if (!TBackupManifest::Parse(text, tables.Manifest, problem))
    return Failed(nullptr,
                  "Read error: " + QFile::encodeName(dir.filePath(kBackupManifestName)) + ": " + problem);
  for (const TTableDeclaration &d : TableDeclarations()) {
    const QByteArrayList entry = tables.Manifest.Files.value(d.Name).split(';');
    // Only a plain file name inside the folder: a manifest must not point elsewhere.
    const QString name = entry.size() == 2 ? QFile::decodeName(entry[0]) : QString();
    if (name.isEmpty() || name.contains('/') || name.contains('\\') || name.startsWith('.'))
      return Failed(&d, "Read error: the manifest's entry is damaged");
    const QString path = dir.filePath(name);
    QByteArray bytes;
    if (!ReadWhole(path, kMaxTableFileSize, bytes))
      return Failed(&d, "Read error: " + QFile::encodeName(path));
    // Hash yields lowercase hex, so the stored hash is lowered before the comparison and an entry
    // written in upper case still matches.
    if (Hash(bytes) != entry[1].toLower())
      return Failed(&d, "Read error: " + QFile::encodeName(path) + ": changed since the backup");
    std::unique_ptr<TTableData> data = d.Create();
    // A file whose hash matches can still fail its table's reader, and that is caught here before
    // anything can be sent.
    if (!data->ReadFile(path)) return Failed(&d, "Read error: " + QFile::encodeName(path));
    tables.Tables.push_back(std::move(data));
    tables.Files << bytes;
  }
  return {};
}

QList<TTableChange> CompareTables(const TInstrumentTables &backup, const TInstrumentTables &present,
                                  bool withOptions) {
  QList<TTableChange> changes;
  const QList<TTableDeclaration> &declarations = TableDeclarations();
  for (int i = 0; i < declarations.size(); ++i) {
    TTableChange change;
    change.Table = &declarations[i];
    // A file missing on either side counts as a change.
    change.Changes =
        i >= backup.Files.size() || i >= present.Files.size() || backup.Files[i] != present.Files[i];
    // The options' file also holds the serial number, which is never restored: the fields decide.
    if (declarations[i].OnlyOnRequest)
      change.Changes = backup.Manifest.OptionFields != present.Manifest.OptionFields;
    change.Sent = withOptions || !declarations[i].OnlyOnRequest;
    changes << change;
  }
  return changes;
}

bool OtherInstrument(const TInstrumentTables &backup, const TInstrumentTables &present) {
  // Only the serial numbers are compared; a different identity line with the same serial number
  // still counts as the same instrument.
  return backup.Manifest.SerialNumber != present.Manifest.SerialNumber;
}

TBackupOutcome RestoreInstrument(TGlb &glb, const TInstrumentTables &backup, bool withOptions,
                                 const TBackupProgress &progress) {
  const QList<TTableDeclaration> &declarations = TableDeclarations();
  // A partly loaded backup, from a load that stopped early, has fewer tables and is refused before
  // anything is sent.
  if (backup.Tables.size() != size_t(declarations.size())) return Failed(nullptr, "the backup is not loaded");
  int count = 0;
  // This counts the tables that will be sent, so progress ends at count: with five declarations,
  // one of them OnlyOnRequest, and withOptions false, progress runs from 1 to 4.
  for (const TTableDeclaration &d : declarations) count += withOptions || !d.OnlyOnRequest;
  int n = 0;
  for (int i = 0; i < declarations.size(); ++i) {
    const TTableDeclaration &d = declarations[i];
    if (d.OnlyOnRequest && !withOptions) continue;
    if (progress) progress(++n, count, d);
    const TTransferResult result = backup.Tables[size_t(i)]->Send(glb);
    if (!result.Complete()) return Failed(&d, result.Problem(glb));
  }
  return {};
}
