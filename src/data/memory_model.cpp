#include "data/memory_model.h"
#include "common/messages.h"
#include "common/program_error.h"
#include "common/text_helpers.h"
#include "common/win1252.h"
#include "data/checked_copy.h"
#include "data/data_schemas.h"
#include "data/memory_protocol.h"
#include "link/program_folder.h"
#include "link/settings.h"
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>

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
  table.Close();
  result.TargetError = CopyFileChecked(table.Path(), target);
  table.Open();
}

void MeasurementDownload(TGlb &glb, TDataTables &tables, int index, int count,
                         const TDownloadOptions &options, TDownloadResult &result) {
  TDbfTable &table = tables.Measurement;
  // A missing template leaves the previous working file to be emptied and used.
  CopyFileChecked(ProgramFile(options.ProgramFolder, DataFiles::kMeasurementTemplate), table.Path());
  table.Exclusive = true;
  table.Open();
  table.EmptyTable();
  tables.LastKind = MP::kKindContinuous;
  glb.BeginTransfer("Data Table", int(std::min<qint64>(qint64(count) + 2, INT_MAX)));

  Exchange(glb, MP::SelectEntry(index));
  for (int k = 0; k < count; ++k) {
    glb.StepProgress(k);
    const QByteArray line = Exchange(glb, MP::ReadLine(k));
    if (Stopped(glb)) {
      result.Outcome = TDownloadOutcome::Stopped;
      break;
    }
    if (!glb.ErrorText.isEmpty()) {
      result.Outcome = TDownloadOutcome::Interrupted;
      result.Message = glb.ErrorText + StrError(Err::Interrupted);
      result.MessageIsError = true;
      break;
    }
    table.Append();
    FillMeasurementRecord(table, line);
    table.Post();
    ++result.Records;
    if (options.Progress) options.Progress(result.Records, count);
  }
  Exchange(glb, MP::EndEntry());
  table.Flush();
  FinishTarget(table, options.Target, result);
}

// Flow values and the gas temperature are read as the instrument writes them, whatever
// the user's locale (a "." never stops the download); an empty field stores no value.
void SetFlowNumber(TDbfField &field, const QByteArray &text) {
  if (TrimSpaces(text).isEmpty())
    field.Clear();
  else
    field.SetAsFloat(ParseFloat(text));
}

void FlowDownload(TGlb &glb, TDataTables &tables, int index, const TDownloadOptions &options,
                  TDownloadResult &result) {
  TDbfTable &table = tables.Flow;
  CopyFileChecked(ProgramFile(options.ProgramFolder, DataFiles::kFlowTemplate), table.Path());
  tables.LastKind = MP::kKindFlow;
  glb.BeginTransfer("Flow data", 7);
  Exchange(glb, MP::SelectEntry(index));
  glb.StepProgress(0);
  const QByteArray header = Exchange(glb, MP::ReadLine(MP::kFlowHeaderLine));
  if (Stopped(glb)) {
    result.Outcome = TDownloadOutcome::Stopped;
    return;
  }
  if (!glb.ErrorText.isEmpty()) {
    result.Outcome = TDownloadOutcome::NoHeader;
    result.Message = glb.ErrorText + StrError(Err::Interrupted);
    result.MessageIsError = true;
    return;
  }

  table.Exclusive = true;
  table.Open();
  table.EmptyTable();
  table.Append();
  int position = 1;
  table.FieldByName("TIME").SetAsText(RecordTimeText(Field(header, position)));
  const int count = ParseInt(Field(header, position));
  table.FieldByName("COUNT").SetAsInteger(count);
  SetFlowNumber(table.FieldByName("TG"), Field(header, position));
  table.FieldByName("AVERAGE").SetAsFloat(ParseFloat(Field(header, position)));

  // At least one value is taken from the first line, even for a count of 0.
  int remaining = count;
  int column = 1;
  for (int line = 1; line <= MP::kFlowDataLines; ++line) {
    const QByteArray data = Exchange(glb, MP::ReadLine(line));
    if (Stopped(glb)) {
      result.Outcome = TDownloadOutcome::Stopped;
      break;
    }
    if (!glb.ErrorText.isEmpty()) {
      result.Outcome = TDownloadOutcome::Interrupted;
      result.Message = glb.ErrorText + StrError(Err::Interrupted);
      result.MessageIsError = true;
      break;
    }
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
  Exchange(glb, MP::EndEntry());
  table.Flush();
  FinishTarget(table, options.Target, result);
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
  plan.Blocks << ReadBlock(Cmd::Read(MP::kDirectorySize), [&](const QByteArray &answer) {
    int position = 1;
    const int count = std::clamp(ParseInt(Field(answer, position)), 0, kMaxEntries);
    listStarts(count);
    if (count == 0) plan.EndExchange = false;
    for (int i = 0; i < count; ++i)
      plan.Blocks << ReadBlock(MP::DirectoryEntry(i), [&entryRead, i](const QByteArray &entry) {
        entryRead(i, ParseDirectoryAnswer(entry)); // an impossible stamp throws
      });
  });
  return RunPlan(glb, plan).Outcome;
}

TDownloadResult DownloadEntry(TGlb &glb, TDataTables &tables, int index, const TDownloadOptions &options) {
  tables.CloseAll();
  const QString work = WorkingFolder(options.ProgramFolder);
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
  const QByteArray answer = Exchange(glb, MP::DirectoryEntry(index));
  if (Stopped(glb)) {
    result.Outcome = TDownloadOutcome::Stopped;
    return result;
  }
  if (AnswerMissing(glb)) {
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

TTransferOutcome ClearMemory(TGlb &glb) {
  glb.ErrorText.clear();
  OpenServiceExchange(glb);
  Exchange(glb, Cmd::kClearMemory);
  if (Stopped(glb) || AnswerMissing(glb)) return TTransferOutcome::NoAnswer;
  return TTransferOutcome::Done;
}

QStringList SaveTargetNames(const QString &name, int selected) {
  if (selected < 2) return {name};
  QStringList names;
  for (int k = 1; k <= selected; ++k)
    names << name.chopped(std::min<qsizetype>(4, name.size())) + QString::fromLatin1(IntToStrZero(k, 2)) +
                 ".dbf";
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
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit())
    return TrimSpaces(StrError(Err::WriteError)) + ": " + QDir::toNativeSeparators(path).toLocal8Bit();
  return {};
}
