#include "tables/fuel_model.h"
#include "common/regular_file.h"
#include "common/text_helpers.h"
#include "link/command_set.h"
#include "tables/fuel_protocol.h"
#include <QDir>
#include <algorithm>
#include <memory>
#include <numeric>

using namespace FuelWire;

namespace {
const QByteArray kCaption = "Fuel table";
constexpr int kReadGaugeSteps = 10;

int ToInt16(int value) { return Clamp(value, -32768, 32767); }

// Bytes that do not occur in a text file: NUL and the control bytes other than tab and
// the line ends.
bool IsBinaryByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7F;
}

// The order the moves leave: by N, rows of equal N in their present order. Returns the
// new place of the row that was at `row`.
int SortByNumber(TFuelTable &table, int row) {
  QList<int> order(table.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&table](int a, int b) { return table[a].N < table[b].N; });
  TFuelTable sorted;
  sorted.reserve(table.size());
  for (int index : order) sorted << table[index];
  table = sorted;
  return int(order.indexOf(row));
}
} // namespace

// --- Record forms -------------------------------------------------------------------------

TFuelRecord DecodeFuelRecord(const QByteArray &line) {
  int position = 1;
  const auto next = [&] { return NextField(line, position); };
  TFuelRecord fuel;
  fuel.N = ToInt16(ParseInt(next()));
  fuel.ID = ParseInt(next());
  fuel.Description = CutDescription(next());
  fuel.Co2Max = ParseFloat(next());
  fuel.A2 = ParseFloat(next());
  fuel.B = ParseFloat(next());
  fuel.RefO2 = ParseFloat(next());
  fuel.Vatr = ParseFloat(next());
  fuel.Vaf = ParseFloat(next());
  fuel.HU = ParseFloat(next());
  fuel.Special = ToInt16(ParseInt(next()));
  return fuel;
}

QByteArray FuelFieldText(const TFuelRecord &fuel, int field) {
  switch (field) {
  case 1: return IntToStrWidth(fuel.N, 0);
  case 2: return IntToStrWidth(fuel.ID, 0);
  case 3: return fuel.Description;
  case 4: return FloatToStrFixed(fuel.Co2Max, 0, 1);
  case 5: return FloatToStrFixed(fuel.A2, 0, 2);
  case 6: return FloatToStrFixed(fuel.B, 0, 3);
  case 7: return FloatToStrFixed(fuel.RefO2, 0, 1);
  case 8: return FloatToStrFixed(fuel.Vatr, 0, 2);
  case 9: return FloatToStrFixed(fuel.Vaf, 0, 2);
  case 10: return FloatToStrFixed(fuel.HU, 0, 2);
  case 11: return IntToStrWidth(fuel.Special, 0);
  }
  return {};
}

QByteArray FuelFileLine(const TFuelRecord &fuel) {
  QByteArrayList fields;
  for (int k = 1; k <= kFieldCount; ++k) fields << FuelFieldText(fuel, k);
  return fields.join(';');
}

QByteArray FuelWriteCommand(int position, const TFuelRecord &fuel) {
  QByteArray data = QByteArray::number(position) + ';';
  for (int k = 2; k <= kFieldCount; ++k) data += FuelFieldText(fuel, k) + ';';
  return Cmd::Write(kRecord, data);
}

QByteArray FuelCountCommand(int count) { return Cmd::Write(kCount, QByteArray::number(count) + kCountTail); }

QByteArray FuelReadCommand(int number) { return Cmd::Read(kRecord, IntToStrZero(number, kRecordDigits)); }

QByteArray CutDescription(const QByteArray &text) { return text.left(kDescriptionMax); }

bool IsAcceptableDescription(const QByteArray &text) {
  return text.size() <= kDescriptionMax && !text.contains(';') && !text.contains('\r') &&
         !text.contains('\n');
}

// --- Editing rules ----------------------------------------------------------------------------

int DropStandardFuel(TFuelTable &table, const TFuelRecord &fuel) {
  const int last = table.isEmpty() ? 0 : table.last().N;
  TFuelRecord copy = fuel;
  copy.N = ToInt16(last + 1);
  table << copy;
  return int(table.size()) - 1;
}

void RenumberFuels(TFuelTable &table) {
  for (int i = 0; i < table.size(); ++i) table[i].N = ToInt16(i + 1);
}

void DeleteFuel(TFuelTable &table, int row) {
  if (row < 0 || row >= table.size()) return;
  table.removeAt(row);
  RenumberFuels(table);
}

int MoveFuelUp(TFuelTable &table, int row) {
  if (row < 0 || row >= table.size() || table[row].N <= 1) return row;
  // The first row has no neighbour above: its number would be exchanged with itself.
  if (row == 0) return row;
  --table[row].N;
  ++table[row - 1].N;
  return SortByNumber(table, row);
}

int MoveFuelDown(TFuelTable &table, int row) {
  if (row < 0 || row >= table.size() || table[row].N >= table.size()) return row;
  if (row == table.size() - 1) return row;
  ++table[row].N;
  --table[row + 1].N;
  return SortByNumber(table, row);
}

int AddFuel(TFuelTable &table, TFuelRecord fuel) {
  fuel.N = ToInt16(int(table.size()) + 1);
  table << fuel;
  return int(table.size()) - 1;
}

// --- Files ------------------------------------------------------------------------------------

bool ParseFuelText(const QByteArray &bytes, TFuelTable &table) {
  table.clear();
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    const QByteArray line = bytes.mid(start, end - start);
    if (std::any_of(line.begin(), line.end(), IsBinaryByte) || table.size() >= kMaxFuelFileRows) return false;
    table << DecodeFuelRecord(line);
    // One line end: CR LF, LF or CR.
    if (end < bytes.size() && bytes[end] == '\r') ++end;
    if (end < bytes.size() && bytes[end] == '\n') ++end;
    start = end;
  }
  return true;
}

bool ReadFuelFile(const QString &path, TFuelTable &table, TFileReport *report) {
  TFileReport ignored;
  TFileReport &r = report ? *report : ignored;
  r = {};
  QByteArray bytes; // a FIFO, folder or device is refused rather than read
  if (!ReadRegularFile(path, kMaxFuelFileSize, bytes, &r.Error) || !TableTextToCp1252(bytes, &r.Error))
    return false;
  if (!ParseFuelText(bytes, table)) {
    r.Error = table.size() >= kMaxFuelFileRows
                  ? QString("more than %1 fuels").arg(kMaxFuelFileRows)
                  : QString("line %1: not a text line (control characters)").arg(table.size() + 1);
    return false;
  }
  // A record is a line that starts with its number; a line of prose decodes as an empty fuel.
  for (qsizetype start = 0; start < bytes.size();) {
    qsizetype end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    const QByteArray number = bytes.mid(start, end - start).split(';').first().trimmed();
    bool ok = false;
    number.toInt(&ok);
    if (ok && !number.startsWith('+')) ++r.Records;
    start = end + 1;
  }
  return true;
}

QByteArray FuelFileText(const TFuelTable &table) {
  QByteArray text;
  for (const TFuelRecord &fuel : table) text += FuelFileLine(fuel) + "\r\n";
  return text;
}

bool WriteFuelFile(const QString &path, const TFuelTable &table, QString *why) {
  return WriteWholeFile(path, FuelFileText(table), why);
}

// --- Fuel files of the program folder --------------------------------------------------------

QString PredefinedFuelFile(const QByteArray &languageName) {
  return UpperFold(languageName) == "GERMAN" ? "Default\\default_fuel_Deu.ftb" : "Default\\default_fuel.ftb";
}

QStringList CountryTableNames(const QString &folder) {
  const QStringList files = QDir(folder).entryList({"*.ftb"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  QStringList names;
  for (const QString &file : files) {
    const QByteArray folded = UpperFold(file.toLocal8Bit());
    if (folded == "ALL_FUEL.FTB" || folded == "DEFAULT_FUEL.FTB" || folded == "DEFAULT_FUEL_DEU.FTB")
      continue;
    const QString name = file.section('.', 0, 0);
    if (!names.contains(name, Qt::CaseSensitive)) names << name;
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return names;
}

QString &DefaultFuelName() {
  static QString name;
  return name;
}

// --- Transfers ----------------------------------------------------------------------------------

namespace {
// "R401" + kk and, once it was answered, the next record up to the count.
TTransferBlock RecordBlock(TFuelTable &table, int k, int count,
                           const std::function<void()> &onRecordMissing) {
  TTransferBlock block = ReadBlock(FuelReadCommand(k), {}, false);
  block.Check = [](const QByteArray &answer) { return IsRecordAnswer(answer); };
  block.Follow = [&table, k, count, onRecordMissing](const QByteArray &answer, bool missing) {
    QList<TTransferBlock> next;
    if (missing) {
      if (onRecordMissing) onRecordMissing();
      return next;
    }
    table << DecodeFuelRecord(answer);
    if (k < count) next << RecordBlock(table, k + 1, count, onRecordMissing);
    return next;
  };
  return block;
}

int FuelCount(const QByteArray &answer) {
  int position = 1;
  return ParseInt(NextField(answer, position));
}
} // namespace

TTransferPlan ReadFuelPlan(TGlb &glb, TFuelTable &table, std::function<void()> onRecordMissing) {
  table.clear();
  TTransferPlan plan;
  plan.Caption = kCaption;
  plan.GaugeSteps = kReadGaugeSteps;
  plan.EndExchange = true;
  // The records are chained: each answered "R401" adds the next one, so the first
  // unanswered one ends the reading and the exchange still closes with "W904".
  TTransferBlock countBlock = ReadBlock(Cmd::Read(kCount), {});
  countBlock.Follow = [&glb, &table, onRecordMissing](const QByteArray &answer, bool) {
    const int count = FuelCount(answer);
    // The gauge counts the records from here on.
    glb.BeginTransfer(kCaption, count);
    QList<TTransferBlock> next;
    if (count > 0) next << RecordBlock(table, 1, count, onRecordMissing);
    return next;
  };
  // More fuels than "R401" + two digits can name is no count of this instrument.
  countBlock.Check = [](const QByteArray &answer) {
    const int count = FuelCount(answer);
    return IsCountAnswer(answer) && count >= 0 && count <= kMaxRecordNumber;
  };
  plan.Blocks << countBlock;
  return plan;
}

TTransferResult ReadFuelTable(TGlb &glb, TFuelTable &table, std::function<void()> onRecordMissing) {
  TTransferPlan plan = ReadFuelPlan(glb, table, std::move(onRecordMissing));
  TTransferResult result = RunPlan(glb, plan);
  return result;
}

TTransferPlan SendFuelPlan(const TFuelTable &table) {
  TTransferPlan plan;
  plan.Caption = kCaption;
  plan.GaugeSteps = int(table.size()) + 2;
  plan.EndExchange = true;
  // An unanswered record ends the records; the count still follows, numbered by it.
  plan.EveryAnswerDecides = true;
  int position = 0;
  for (const TFuelRecord &fuel : table) {
    ++position;
    // Rows beyond the 30th advance the gauge and send nothing.
    if (position > kMaxSent) {
      plan.Blocks << GaugeBlock();
      continue;
    }
    TTransferBlock block = WriteBlock(FuelWriteCommand(position, fuel));
    block.Name = Cmd::Write(kRecord, QByteArray::number(position));
    plan.Blocks << block;
  }
  plan.Closing = [](int sent, bool missing) {
    TTransferBlock count = WriteBlock(FuelCountCommand(sent));
    count.Step = false;
    // After an unanswered record the instrument refuses the table with its gap; that answer
    // tells nothing the missing record has not told.
    if (missing) count.Check = {};
    return QList<TTransferBlock> {count};
  };
  return plan;
}

TTransferResult SendFuelTable(TGlb &glb, const TFuelTable &table) {
  TTransferPlan plan = SendFuelPlan(table);
  return RunPlan(glb, plan);
}
