#include "data/memory_model.h"
#include "common/regular_file.h"
#include "common/messages.h"
#include "common/program_error.h"
#include "common/text_helpers.h"
#include "common/win1252.h"
#include "data/checked_copy.h"
#include "data/data_schemas.h"
#include "data/memory_protocol.h"
#include "data/table_manifest.h"
#include "tables/fuel_model.h"
#include "tables/fuel_protocol.h"
#include "tables/options_model.h"
#include "tables/options_protocol.h"
#include "common/win1252.h"
#include "link/program_folder.h"
#include "link/settings.h"
#include <QDir>
#include <QSet>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>

namespace MP = MemoryProtocol;

namespace {
// Entry numbers go out as four digits: the directory cannot address more entries.
constexpr int kMaxEntries = 10000;

QByteArray Field(const QByteArray &line, int &position) { return NextField(line, position); }

int StampPart(const QByteArray &text, int at) { return uint16_t(ParseInt(text.mid(at, 2))); }

// The transfer was stopped from outside: every later answer would be stale.
bool Stopped(const TGlb &glb) { return glb.Abort; }

QString ProgramFile(const QString &programFolder, const char *relative) {
  return ProgramPath(programFolder, QString::fromLatin1(relative));
}

void FinishTarget(TDbfTable &table, const QString &target, TDownloadResult &result) {
  if (target.isEmpty()) return;
  result.TargetError = table.SaveCopy(target);
}

// The answer came but not in its shape: the line is out of step and nothing of it is used.
QByteArray WrongShape(const QByteArray &command, const QByteArray &answer) {
  return TrimSpaces(StrError(Err::InData)) + " " + command + ": \"" + answer + "\"";
}

// After a line: stopped from outside, not answered, or answered in a wrong shape. Sets the
// outcome and message; false when the line can be used.
bool LineFailed(TGlb &glb, const QByteArray &command, const QByteArray &answer, bool shapeOk,
                TDownloadOutcome failure, TDownloadResult &result) {
  if (Stopped(glb)) {
    result.Outcome = TDownloadOutcome::Stopped;
    return true;
  }
  if (glb.ErrorText.isEmpty() && shapeOk) return false;
  if (glb.ErrorText.isEmpty()) glb.ErrorText = WrongShape(command, answer);
  result.Outcome = failure;
  result.Message = glb.ErrorText + StrError(Err::Interrupted);
  result.MessageIsError = true;
  return true;
}

// Values that were stored as asterisks, one line each ("Record 3, column CO: the value
// does not fit in its column").
void NoteOverflows(const TDbfTable &table, TDownloadResult &result) {
  for (const TDbfOverflow &o : table.Overflows())
    result.Overflows << "Record " + QByteArray::number(o.Record) + ", column " + o.Column +
                            ": the value does not fit in its column (stored as *)";
}

// An identity line the program accepts: "QMR", "TQ" or "WOL" first, blanks aside.
bool IsIdentityLine(const QByteArray &answer) {
  const QByteArray id = UpperFold(RemoveSpaces(answer));
  return id.startsWith("QMR") || id.startsWith("TQ") || id.startsWith("WOL");
}

// After a whole download, still inside its exchange: the identity line, the serial number
// and the names of the fuels the records use. None of them decides anything: an answer
// that does not come, or comes in another shape, leaves its field empty and ends the
// reading there (the line may be out of step).
TTableManifest ReadInstrumentFacts(TGlb &glb, const QSet<int> &fuelIds) {
  TTableManifest m;
  const auto usable = [&glb](bool shapeOk) { return !Stopped(glb) && !AnswerMissing(glb) && shapeOk; };
  QByteArray answer = Exchange(glb, Cmd::kIdentity);
  if (!usable(IsIdentityLine(answer))) return m;
  m.Identity = FromCp1252(TrimSpaces(answer));
  answer = Exchange(glb, Cmd::Read(OptionsWire::kSerial));
  if (!usable(MP::IsDigitsField(answer) && answer.size() <= OptionsWire::kMaxSerialAnswerDigits)) return m;
  m.Serial = FromCp1252(NumberToSerial(IntToStrZero(ParseInt(answer), OptionsWire::kSerialDigits)));
  if (fuelIds.isEmpty()) return m;
  answer = Exchange(glb, Cmd::Read(FuelWire::kCount));
  const QByteArray countField = answer.split(';').first();
  if (!usable(MP::IsDigitsField(countField) && countField.toInt() <= FuelWire::kMaxRecordNumber)) return m;
  const int count = countField.toInt();
  for (int k = 1; k <= count && m.Fuels.size() < fuelIds.size(); ++k) {
    answer = Exchange(glb, FuelReadCommand(k));
    const QByteArrayList fields = answer.split(';');
    if (!usable(fields.size() >= 3 && MP::IsDigitsField(fields[0]) && MP::IsDigitsField(fields[1]))) break;
    const TFuelRecord fuel = DecodeFuelRecord(answer);
    if (fuelIds.contains(fuel.ID)) m.Fuels.insert(fuel.ID, FromCp1252(TrimSpaces(fuel.Description)));
  }
  return m;
}

// The fuel IDs the table's records use.
QSet<int> UsedFuels(TDbfTable &table) {
  QSet<int> ids;
  const int keep = table.RecNo();
  TDbfField &fuel = table.FieldByName("FUELID");
  for (table.First(); !table.Eof(); table.Next())
    if (!fuel.IsNull()) ids.insert(int(fuel.AsInteger()));
  table.MoveTo(keep);
  return ids;
}

// The facts go beside the working table and the target; a download that could not read
// them removes the old ones there.
void KeepFacts(TGlb &glb, TDbfTable &table, bool measurement, const TDownloadOptions &options,
               TDownloadResult &result) {
  if (!options.ReadFacts) return;
  TTableManifest facts;
  if (result.Outcome == TDownloadOutcome::Done && !Stopped(glb))
    facts = ReadInstrumentFacts(glb, measurement ? UsedFuels(table) : QSet<int>());
  QByteArray error = WriteManifest(table.Path(), facts);
  if (!options.Target.isEmpty() && result.TargetError.isEmpty() &&
      options.Target.endsWith(".dbf", Qt::CaseInsensitive))
    error = WriteManifest(options.Target, facts);
  if (result.TargetError.isEmpty()) result.TargetError = error;
}

void MeasurementDownload(TGlb &glb, TDataTables &tables, int index, int count,
                         const TDownloadOptions &options, TDownloadResult &result) {
  TDbfTable &table = tables.Measurement;
  // A missing template leaves the previous working file to be emptied and used.
  table.OpenFromTemplate(ProgramFile(options.ProgramFolder, DataFiles::kMeasurementTemplate));
  if (options.ReadFacts) WriteManifest(table.Path(), {}); // the last download's facts go
  tables.LastKind = MP::kKindContinuous;
  result.Expected = count;
  glb.BeginTransfer("Data Table", int(std::min<qint64>(qint64(count) + 2, INT_MAX)));

  const QByteArray select = MP::SelectEntry(index);
  Exchange(glb, select);
  for (int k = 0; k < count; ++k) {
    glb.StepProgress(k);
    const QByteArray command = MP::ReadLine(k);
    const QByteArray line = Exchange(glb, command);
    if (LineFailed(glb, command, line, MP::IsRecordLine(line), TDownloadOutcome::Interrupted, result)) break;
    table.Append();
    FillMeasurementRecord(table, line);
    table.Post();
    ++result.Records;
    if (options.Progress) options.Progress(result.Records, count);
  }
  if (!Stopped(glb)) Exchange(glb, MP::EndEntry());
  table.Flush();
  NoteOverflows(table, result);
  FinishTarget(table, options.Target, result);
  KeepFacts(glb, table, true, options, result);
}

// Flow values and the gas temperature are read as the instrument writes them, whatever
// the user's locale ("." or ","); an empty field stores no value, anything else that is not
// a number stops the download with the conversion error.
void SetFlowNumber(TDbfField &field, const QByteArray &text) {
  if (TrimSpaces(text).isEmpty()) {
    field.Clear();
    return;
  }
  bool ok = false;
  const double value = QByteArray(text.trimmed()).replace(',', '.').toDouble(&ok);
  if (!ok || !std::isfinite(value) || !MP::IsValueField(text))
    throw ProgramError("'" + text + "' is not a valid floating point value (column " + field.FieldName() + ")");
  field.SetAsFloat(value);
}

void FlowDownload(TGlb &glb, TDataTables &tables, int index, const TDownloadOptions &options,
                  TDownloadResult &result) {
  TDbfTable &table = tables.Flow;
  table.OpenFromTemplate(ProgramFile(options.ProgramFolder, DataFiles::kFlowTemplate));
  if (options.ReadFacts) WriteManifest(table.Path(), {}); // the last download's facts go
  tables.LastKind = MP::kKindFlow;
  glb.BeginTransfer("Flow data", 7);
  Exchange(glb, MP::SelectEntry(index));
  glb.StepProgress(0);
  const QByteArray headerCommand = MP::ReadLine(MP::kFlowHeaderLine);
  const QByteArray header = Exchange(glb, headerCommand);
  if (LineFailed(glb, headerCommand, header, MP::IsFlowHeader(header), TDownloadOutcome::NoHeader, result)) {
    // The working file stays a fresh, empty copy of the template; the table is closed.
    table.Close();
    return;
  }

  table.Append();
  int position = 1;
  table.FieldByName("TIME").SetAsText(RecordTimeText(Field(header, position)));
  const int count = ParseInt(Field(header, position));
  result.Expected = std::clamp(count, 1, kFlowValueColumns);
  table.FieldByName("COUNT").SetAsInteger(count);
  SetFlowNumber(table.FieldByName("TG"), Field(header, position));
  table.FieldByName("AVERAGE").SetAsFloat(ParseFloat(Field(header, position)));

  // At least one value is taken from the first line, even for a count of 0.
  int remaining = count;
  int column = 1;
  for (int line = 1; line <= MP::kFlowDataLines; ++line) {
    const QByteArray command = MP::ReadLine(line);
    const QByteArray data = Exchange(glb, command);
    if (LineFailed(glb, command, data, MP::IsFlowValues(data), TDownloadOutcome::Interrupted, result)) break;
    glb.StepProgress(line);
    int at = 1;
    for (int taken = 0; taken < MP::kFlowValuesPerLine; ++taken) {
      SetFlowNumber(table.FieldByName(FlowValueColumn(column)), Field(data, at));
      ++column;
      --remaining;
      ++result.Records;
      if (remaining <= 0 || column > kFlowValueColumns) break;
    }
    if (options.Progress) options.Progress(line, MP::kFlowDataLines);
    if (remaining <= 0 || column > kFlowValueColumns) break;
  }
  table.Post();
  if (!Stopped(glb)) Exchange(glb, MP::EndEntry());
  table.Flush();
  NoteOverflows(table, result);
  FinishTarget(table, options.Target, result);
  KeepFacts(glb, table, false, options, result);
}
} // namespace

QDateTime ParseShortStamp(const QByteArray &text) {
  const int year = 2000 + StampPart(text, 0);
  const int month = std::clamp(StampPart(text, 2), 1, 12);
  const int day = std::clamp(StampPart(text, 4), 1, 31);
  const int hour = std::min(StampPart(text, 6), 23);
  const int minute = std::min(StampPart(text, 8), 59);
  const int second = std::min(StampPart(text, 10), 59);
  const QDate date(year, month, day);
  if (!date.isValid())
    throw ProgramError("Invalid date: " + IntToStrZero(year, 4) + "-" + IntToStrZero(month, 2) + "-" +
                       IntToStrZero(day, 2));
  return QDateTime(date, QTime(hour, minute, second), Qt::LocalTime);
}

TDirEntry ParseDirectoryAnswer(const QByteArray &answer) {
  int position = 1;
  TDirEntry entry;
  entry.Kind = ParseInt(Field(answer, position));
  entry.Records = ParseInt(Field(answer, position));
  entry.Stamp = ParseShortStamp(Field(answer, position));
  return entry;
}

QByteArray KindCaption(int kind) {
  if (kind == MP::kKindContinuous) return StrTable(Label::Continuous);
  if (kind == MP::kKindFlow) return StrTable(Label::Flow);
  return {};
}

int KindIcon(int kind) { return kind == MP::kKindFlow ? 1 : 0; }

int ListedRecords(const TDirEntry &entry) { return entry.Kind == MP::kKindFlow ? 1 : entry.Records; }

QByteArray RecordTimeText(const QByteArray &stamp) {
  auto part = [&stamp](int from) { return stamp.mid(from, 2); };
  return "20" + part(0) + "-" + part(2) + "-" + part(4) + " " + part(6) + ":" + part(8) + ":" + part(10);
}

void FillMeasurementRecord(TDbfTable &table, const QByteArray &line) {
  // Wire order; note TR before TG and O2REF before CO2MAX.
  static const char *const kFloatColumns[] = {"TR",  "TG",  "O2",    "CO",    "NO",     "P",  "CO2", "SO2",
                                              "NO2", "NOX", nullptr, "O2REF", "CO2MAX", "A2", "B",   "HC"};
  // Fields are taken one after the other; missing ones read as empty.
  const QByteArrayList fields = line.split(';');
  const auto field = [&fields](qsizetype k) { return k < fields.size() ? fields[k] : QByteArray(); };
  table.FieldByName("TIME").SetAsText(RecordTimeText(field(0)));
  qsizetype k = 1;
  for (const char *column : kFloatColumns) {
    if (!column)
      table.FieldByName("FUELID").SetAsInteger(ParseInt(field(k++)));
    else
      table.FieldByName(column).SetAsFloat(ParseFloat(field(k++)));
  }
}

TDataTables::TDataTables()
    : Measurement(MeasurementColumns(), 3), OlderMeasurement(OlderMeasurementColumns(), 4),
      Flow(FlowColumns(), 3) {}

void TDataTables::CloseAll() {
  QByteArray error;
  for (TDbfTable *table : {&Measurement, &OlderMeasurement, &Flow}) {
    try {
      table->Close();
    } catch (const ProgramError &e) {
      if (error.isEmpty()) error = e.Message();
    }
  }
  if (!error.isEmpty()) throw ProgramError(error);
}

QString WorkingFolder(const QString &programFolder) {
  const auto usable = [](const QString &folder) {
    if (!QDir().mkpath(folder)) return false;
    // Whether files can really be made there (permissions, read-only mounts).
    QTemporaryFile probe(folder + "/probe_XXXXXX");
    return probe.open();
  };
  const QString own = ProgramFile(programFolder, DataFiles::kWorkFolder);
  if (!IsInstalledProgramFolder(programFolder) && usable(own)) return own + '/';
  const QString user = UserDataFolder() + DataFiles::kWorkFolder;
  if (usable(user)) return user + '/';
  throw ProgramError("Cannot create the working folder " + QDir::toNativeSeparators(own).toLocal8Bit());
}

TTransferOutcome ReadDirectory(TGlb &glb, const std::function<void(int)> &listStarts,
                               const std::function<void(int, const TDirEntry &)> &entryRead) {
  TTransferPlan plan;
  plan.Caption = "Files";
  plan.GaugeSteps = 10;
  plan.StepPerBlock = false;
  plan.EndExchange = true;
  // The size decides how many entries are read; an empty memory ends without "W904".
  TTransferBlock size = ReadBlock(Cmd::Read(MP::kDirectorySize), [&](const QByteArray &answer) {
    int position = 1;
    const int count = std::clamp(ParseInt(Field(answer, position)), 0, kMaxEntries);
    listStarts(count);
    if (count == 0) plan.EndExchange = false;
    for (int i = 0; i < count; ++i) {
      TTransferBlock line = ReadBlock(MP::DirectoryEntry(i), [&entryRead, i](const QByteArray &entry) {
        entryRead(i, ParseDirectoryAnswer(entry)); // an impossible stamp throws
      });
      line.Check = MP::IsDirectoryEntry;
      plan.Blocks << line;
    }
  });
  size.Check = MP::IsDirectorySize;
  plan.Blocks << size;
  return RunPlan(glb, plan).Outcome;
}

TDownloadResult DownloadEntry(TGlb &glb, TDataTables &tables, int index, const TDownloadOptions &options) {
  tables.CloseAll();
  const QString work =
      options.WorkFolder.isEmpty() ? WorkingFolder(options.ProgramFolder) : options.WorkFolder + '/';
  tables.Measurement.SetFolder(work);
  tables.Measurement.SetFileName(DataFiles::kMeasurementWork);
  tables.Flow.SetFolder(work);
  tables.Flow.SetFileName(DataFiles::kFlowWork);
  tables.LastKind = 0;

  TDownloadResult result;
  glb.ErrorText.clear();
  TTransferBracket bracket(glb, "Meas.data", 10);
  OpenServiceExchange(glb);
  glb.StepProgress(1);
  const QByteArray command = MP::DirectoryEntry(index);
  const QByteArray answer = Exchange(glb, command);
  if (Stopped(glb)) {
    result.Outcome = TDownloadOutcome::Stopped;
    return result;
  }
  if (AnswerMissing(glb) || !MP::IsDirectoryEntry(answer)) {
    if (!AnswerMissing(glb)) glb.ErrorText = WrongShape(command, answer);
    result.Outcome = TDownloadOutcome::NoAnswer;
    result.Message = glb.ErrorText;
    return result;
  }
  int position = 1;
  result.Kind = ParseInt(Field(answer, position));
  const int count = ParseInt(Field(answer, position));
  if (result.Kind == MP::kKindContinuous)
    MeasurementDownload(glb, tables, index, count, options, result);
  else if (result.Kind == MP::kKindFlow)
    FlowDownload(glb, tables, index, options, result);
  else
    result.Outcome = TDownloadOutcome::UnknownKind;
  return result;
}

QByteArray StoppedText(const TDownloadResult &result, const QString &file) {
  const QByteArray unit = result.Kind == MP::kKindFlow ? " values" : " records";
  return "Download stopped after " + QByteArray::number(result.Records) + " of " +
         QByteArray::number(result.Expected) + unit + "; " + QDir::toNativeSeparators(file).toLocal8Bit() +
         " holds the " + QByteArray::number(result.Records) + " received";
}

QByteArray InterruptedText(const TDownloadResult &result, const QString &file) {
  const QByteArray unit = result.Kind == MP::kKindFlow ? " values" : " records";
  return "Transmission interrupted after " + QByteArray::number(result.Records) + " of " +
         QByteArray::number(result.Expected) + unit + "; " + QDir::toNativeSeparators(file).toLocal8Bit() +
         " holds the " + QByteArray::number(result.Records) + " received";
}

TTransferOutcome ClearMemory(TGlb &glb) {
  glb.ErrorText.clear();
  OpenServiceExchange(glb);
  Exchange(glb, Cmd::kClearMemory);
  if (Stopped(glb) || AnswerMissing(glb)) return TTransferOutcome::NoAnswer;
  return TTransferOutcome::Done;
}

QStringList SaveTargetNames(const QString &name, int selected) {
  if (selected < 2) return {name};
  // The number goes before the extension; a name without ".dbf" keeps all its characters.
  const QString stem = name.endsWith(".dbf", Qt::CaseInsensitive) ? name.chopped(4) : name;
  QStringList names;
  for (int k = 1; k <= selected; ++k) names << stem + QString::fromLatin1(IntToStrZero(k, 2)) + ".dbf";
  return names;
}

QByteArray ExportCsv(TDbfTable &table, const QString &path, char decimalSeparator) {
  const auto quoted = [](const QByteArray &text) {
    if (!text.contains(';') && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
      return text;
    return '"' + QByteArray(text).replace("\"", "\"\"") + '"';
  };
  QByteArray csv;
  for (int i = 0; i < table.FieldCount(); ++i) {
    const TDbfField &field = table.Fields(i);
    const QByteArray unit = ColumnUnit(field.FieldName());
    csv += (i ? ";" : "") + field.FieldName() + (unit.isEmpty() ? QByteArray() : " [" + unit + "]");
  }
  csv += "\r\n";
  const int keep = table.RecNo();
  for (table.First(); !table.Eof(); table.Next()) {
    for (int i = 0; i < table.FieldCount(); ++i) {
      const TDbfField &field = table.Fields(i);
      QByteArray text =
          field.Family() == TDbfFamily::Text ? FromCp1252(field.AsText()).toUtf8() : field.AsText();
      if (field.Family() == TDbfFamily::Float) text.replace('.', decimalSeparator);
      csv += (i ? ";" : "") + quoted(text);
    }
    csv += "\r\n";
  }
  table.MoveTo(keep);
  // A byte-order mark first: spreadsheet programs then read the file as UTF-8 ("°C").
  return WriteFileChecked("\xEF\xBB\xBF" + csv, path, {});
}
