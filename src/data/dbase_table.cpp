/*
 * Reads a whole dBase III table into memory when opened and writes back only what changed. Opening
 * takes the file and a non-blocking flock, may overwrite the file with a template, and then parses
 * the header in ReadFile and binds the declared columns in BindColumns. Records stay as raw bytes
 * in records_, and live_ maps the cursor's live index to the physical record, skipping those
 * marked deleted. A new record is built in buffer_ between Append and Post and then appended to
 * records_. WritePending writes the records past flushedRecords_ plus the header, and Close does
 * so before releasing the file and its lock.
 */
#include "data/dbase_table.h"
#include "common/clock.h"
#include "common/program_error.h"
#include "data/checked_copy.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <cstring>
#include <sys/file.h>

Q_LOGGING_CATEGORY(lcDbase, "vantor.dbase")

namespace {
constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr char kVersion = 0x03; // dBase III PLUS / IV, no memo file
constexpr char kDescriptorEnd = 0x0D;
constexpr char kEndOfFile = 0x1A;
constexpr char kLive = ' ';
constexpr char kDeleted = '*';
constexpr uint8_t kLevel4Driver = 0x57; // Windows ANSI (code page 1252)

// All header numbers are little-endian.
uint32_t Get32(const QByteArray &b, int at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Get16(const QByteArray &b, int at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
void Put32(QByteArray &b, int at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void Put16(QByteArray &b, int at, uint16_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char(v >> 8);
}

void PutDate(QByteArray &header) {
  const QDate today = Now().date();
  // The year is one byte counted from 1900; clamping stops years outside 1900..2155 from wrapping.
  header[1] = char(std::clamp(today.year() - 1900, 0, 255));
  header[2] = char(today.month());
  header[3] = char(today.day());
}

QByteArray FileText(const QString &path) { return QDir::toNativeSeparators(path).toLocal8Bit(); }

QByteArray BuildHeader(int level, const QList<TDbfColumnSpec> &columns, const QString &path) {
  // The record length starts at 1 for the status byte. For C(20) plus N(8,1), the record is 29
  // bytes and the header is 32+64+1 = 97 bytes.
  int recordLength = 1;
  for (const TDbfColumnSpec &c : columns) recordLength += c.Width;
  const int headerLength = kHeaderSize + kDescriptorSize * int(columns.size()) + 1;
  // Both lengths go into 16-bit header fields.
  if (columns.isEmpty() || recordLength > 65535 || headerLength > 65535)
    throw ProgramError("Cannot create " + FileText(path) + ": no columns or records too long");
  QByteArray header(headerLength, '\0');
  header[0] = kVersion;
  PutDate(header);
  Put16(header, 8, uint16_t(headerLength));
  Put16(header, 10, uint16_t(recordLength));
  // ReadFile treats a nonzero byte 29 as level 4 and zero as level 3.
  header[29] = char(level >= 4 ? kLevel4Driver : 0);
  for (int i = 0; i < columns.size(); ++i) {
    const TDbfColumnSpec &c = columns[i];
    // Names fit the 11-byte zero-filled name field. Decimals need room for at least one digit and
    // the point: N(4,2) passes, and N(3,2) is rejected.
    if (c.Name.isEmpty() || c.Name.size() > 10 || c.Width < 1 || c.Width > 254 || c.Decimals < 0 ||
        c.Decimals > 15 || (c.Decimals > 0 && c.Decimals + 2 > c.Width) || (c.Type != 'C' && c.Type != 'N'))
      throw ProgramError("Cannot create " + FileText(path) + ": column " + c.Name + " is not valid");
    const int at = kHeaderSize + kDescriptorSize * i;
    const QByteArray name = c.Name.toUpper();
    memcpy(header.data() + at, name.constData(), size_t(name.size()));
    header[at + 11] = c.Type;
    header[at + 16] = char(c.Width);
    // C columns get 0 here because ReadFile reads a C column's decimals byte as the high byte of
    // its width.
    header[at + 17] = char(c.Type == 'N' ? c.Decimals : 0);
  }
  header[headerLength - 1] = kDescriptorEnd;
  return header;
}
} // namespace

void CreateDbfFile(const QString &path, int level, const QList<TDbfColumnSpec> &columns) {
  QByteArray bytes = BuildHeader(level, columns, path);
  bytes += kEndOfFile;
  // QSaveFile writes a temporary file and renames it on commit, so a failed write leaves an
  // existing file at the path as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw ProgramError("Cannot write " + FileText(path) + ": " + file.errorString().toLocal8Bit());
}

// The open file with its advisory lock (exclusive, or shared so that an exclusive holder
// keeps us out and we keep an exclusive opener out).
struct TDbfTable::TOpenFile {
  QFile File;
  bool Writable = false;
};

TDbfTable::TDbfTable(QList<TDbfColumn> columns, int level) : declared_(std::move(columns)), level_(level) {}

// The destructor must not throw, so a failed final write in Close is only logged.
TDbfTable::~TDbfTable() {
  try {
    Close();
  } catch (const ProgramError &e) {
    qCWarning(lcDbase) << e.Message();
  }
}

void TDbfTable::SetFolder(const QString &folder) {
  folder_ = folder;
  if (!folder_.isEmpty() && !folder_.endsWith('/')) folder_ += '/';
}

void TDbfTable::SetFileName(const QString &name) {
  // Backslashes become "/", and the part up to the last slash becomes the folder:
  // "default\\default_m.dbf" gives folder "default/" and name "default_m.dbf". A bare name leaves
  // the folder unchanged.
  const QString normal = QDir::fromNativeSeparators(name);
  const qsizetype slash = normal.lastIndexOf('/');
  if (slash >= 0) {
    SetFolder(normal.left(slash + 1));
    fileName_ = normal.mid(slash + 1);
  } else {
    fileName_ = normal;
  }
}

void TDbfTable::Fail(const QByteArray &what) const { throw ProgramError(FileText(Path()) + ": " + what); }

void TDbfTable::RequireOpen(const char *operation) const {
  if (state_ == TDbfState::Closed) throw ProgramError(QByteArray(operation) + ": the table is not open");
}

void TDbfTable::Open() { OpenLocked({}, false); }

void TDbfTable::OpenFromTemplate(const QString &templatePath) { OpenLocked(templatePath, true); }

void TDbfTable::OpenLocked(const QString &templatePath, bool fresh) {
  // An already open table is left as it is, and no template is applied.
  if (Active()) return;
  auto open = std::make_unique<TOpenFile>();
  open->File.setFileName(Path());
  // A working file may be new; any other file must exist (opening never creates one).
  const QIODevice::OpenMode existing = fresh ? QIODevice::OpenMode() : QIODevice::ExistingOnly;
  // The file is opened read-write if possible. Otherwise it falls back to read-only, except when
  // Exclusive is set or the open is fresh.
  if (open->File.open(QIODevice::ReadWrite | existing)) {
    open->Writable = true;
  } else if (!fresh && !QFileInfo::exists(Path()) && !QFileInfo(Path()).isSymLink()) {
    Fail("the file does not exist");
  } else if (Exclusive || fresh || !open->File.open(QIODevice::ReadOnly | QIODevice::ExistingOnly)) {
    Fail("cannot open the file (" + open->File.errorString().toLocal8Bit() + ")");
  }
  // LOCK_NB makes a held lock fail at once instead of waiting. A fresh open locks exclusively
  // because it rewrites the file.
  if (::flock(open->File.handle(), (Exclusive || fresh ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
    Fail("the file is in use by another program or table");
  if (fresh) {
    // The template goes into the file under our lock: nobody can swap the file between
    // the copy and the reading. Without a template the file keeps its columns and is
    // emptied below.
    QFile source(templatePath);
    if (!templatePath.isEmpty() && QFileInfo(templatePath).isFile() && source.open(QIODevice::ReadOnly)) {
      // Reading one byte past the limit detects an oversized template without reading all of it.
      const QByteArray bytes = source.read(kMaxFileSize + 1);
      QFile &f = open->File;
      if (bytes.size() > kMaxFileSize) Fail("the template " + FileText(templatePath) + " is too large");
      if (!f.resize(0) || !f.seek(0) || f.write(bytes) != bytes.size() || !f.flush())
        Fail("write error (" + f.errorString().toLocal8Bit() + ")");
      // ReadFile reads the header from the current position, so the position must return to the
      // start after the copy.
      f.seek(0);
    }
  }
  file_ = std::move(open);
  try {
    ReadFile();
    BindColumns();
  } catch (...) {
    file_.reset();
    fields_.clear();
    fileColumns_.clear();
    header_.clear();
    records_.clear();
    live_.clear();
    throw;
  }
  state_ = TDbfState::Browse;
  current_ = 0;
  overflows_.clear();
  Changed();
  // EmptyTable runs after state_ is Browse because it requires an open table.
  if (fresh) EmptyTable();
}

QByteArray TDbfTable::SaveCopy(const QString &target) {
  RequireOpen("SaveCopy");
  // Post only marks the header dirty. WritePending puts the current record count into header_
  // before it is copied, so the copy does not claim fewer records.
  WritePending();
  QByteArray bytes = header_ + records_;
  bytes += kEndOfFile;
  const QDateTime date = file_->File.fileTime(QFileDevice::FileModificationTime);
  return WriteFileChecked(bytes, target, date);
}

void TDbfTable::ReadFile() {
  QFile &f = file_->File;
  const qint64 size = f.size();
  if (size < kHeaderSize + 1) Fail("not a dBase table (the file is too short)");
  if (size > kMaxFileSize) Fail("the file is too large for a measurement table");
  const QByteArray head = f.read(kHeaderSize);
  if (head.size() != kHeaderSize) Fail("read error");
  if (head[0] != kVersion) Fail("not a dBase table (or one with a memo file)");
  const int headerLength = Get16(head, 8);
  const int recordLength = Get16(head, 10);
  const uint32_t count = Get32(head, 4);
  if (headerLength < kHeaderSize + kDescriptorSize + 1 || headerLength > size || recordLength < 2)
    Fail("not a dBase table (header sizes)");
  // The header promises count records; check them against the file before reading.
  if (qint64(count) * recordLength > size - headerLength)
    Fail("the file is truncated or corrupt (" + QByteArray::number(count) + " records do not fit in " +
         QByteArray::number(size) + " bytes)");
  // The header is re-read from the start at its declared length, with its descriptors.
  f.seek(0);
  const QByteArray header = f.read(headerLength);
  if (header.size() != headerLength) Fail("read error");

  QList<TDbfFileColumn> columns;
  int offset = 1;
  int at = kHeaderSize;
  // The scan stops at the terminator or when another 32-byte descriptor would not fit in the
  // header.
  for (; at + kDescriptorSize <= headerLength && header[at] != kDescriptorEnd; at += kDescriptorSize) {
    TDbfFileColumn c;
    const QByteArray raw = header.mid(at, 11);
    const qsizetype zero = raw.indexOf('\0');
    // A name fills up to 11 bytes and ends at the first zero. It is upper-cased so BindColumns can
    // compare it with an upper-cased declared name.
    c.Name = (zero < 0 ? raw : raw.left(zero)).trimmed().toUpper();
    c.Type = header[at + 11];
    c.Width = uint8_t(header[at + 16]);
    c.Decimals = uint8_t(header[at + 17]);
    // A C column's width byte of 44 with a decimals byte of 1 gives a width of 300.
    if (c.Type == 'C') c.Width += 256 * c.Decimals, c.Decimals = 0; // long character columns
    if (c.Name.isEmpty() || c.Width < 1 || !QByteArray("CNFDL").contains(c.Type))
      Fail("column " + QByteArray::number(columns.size() + 1) + " is not a supported dBase column");
    c.Offset = offset;
    offset += c.Width;
    columns.append(c);
  }
  // The loop must have stopped at a 0x0D inside the header, not at its end.
  if (columns.isEmpty() || at >= headerLength || header[at] != kDescriptorEnd)
    Fail("not a dBase table (column descriptors)");
  // The status byte plus all column widths must equal the record length from the header.
  if (offset != recordLength) Fail("the file is corrupt (record length does not match the columns)");

  const QByteArray records = f.read(qint64(count) * recordLength);
  if (records.size() != qint64(count) * recordLength) Fail("read error");
  header_ = header;
  records_ = records;
  recordLength_ = recordLength;
  flushedRecords_ = int(count);
  headerDirty_ = false;
  fileColumns_ = columns;
  level_ = header[29] != 0 ? 4 : 3;
  live_.clear();
  // live_ holds the physical indexes of records not marked deleted. If record 1 of 0, 1 and 2 is
  // deleted, live_ is {0, 2}.
  for (int i = 0; i < int(count); ++i)
    if (records_[qsizetype(i) * recordLength] != kDeleted) live_.append(i);
}

void TDbfTable::BindColumns() {
  fields_.clear();
  for (const TDbfColumn &declared : declared_) {
    // Matching is case-insensitive because both sides are upper case. File columns that are not
    // declared are ignored.
    const QByteArray name = declared.Name.toUpper();
    const auto found = std::find_if(fileColumns_.begin(), fileColumns_.end(),
                                    [&name](const TDbfFileColumn &c) { return c.Name == name; });
    if (found == fileColumns_.end()) Fail("column " + declared.Name + " not found");
    // A declared Float bound to N(4,0) fails here, so later reads never meet a slot of an
    // unexpected family.
    if (FamilyOf(*found) != declared.Family)
      Fail("column " + declared.Name + " is " + FamilyName(FamilyOf(*found)) + ", not " +
           FamilyName(declared.Family));
    fields_.push_back(std::make_unique<TDbfField>(this, declared, *found));
  }
}

void TDbfTable::Close() {
  if (!Active()) return;
  QByteArray error;
  try {
    // A record still being appended is dropped, not posted.
    if (state_ == TDbfState::Append) Cancel();
    WritePending();
  } catch (const ProgramError &e) {
    error = e.Message();
  }
  // The file and its lock are released even when the final write failed, and the error is raised
  // only after the table is fully closed.
  file_.reset();
  state_ = TDbfState::Closed;
  fields_.clear();
  records_.clear();
  live_.clear();
  current_ = 0;
  Changed();
  if (!error.isEmpty()) throw ProgramError(error);
}

// The count and today's date go into the header when it is written (Flush, Close), so a
// long run of Posts reads the clock once.
void TDbfTable::StampHeader() { headerDirty_ = true; }

void TDbfTable::WritePending() {
  // Nothing is written when the header is clean and every record in memory is already in the file.
  if (!file_ || (!headerDirty_ && flushedRecords_ * qint64(recordLength_) == records_.size())) return;
  if (!file_->Writable) Fail("the file is read-only");
  Put32(header_, 4, uint32_t(records_.size() / recordLength_));
  PutDate(header_);
  QFile &f = file_->File;
  // Only unwritten records go out: with 29-byte records and 10 already flushed, writing starts at
  // byte 290 after the header, followed by the end marker and then the rewritten header.
  const qint64 from = qint64(flushedRecords_) * recordLength_;
  QByteArray tail = records_.mid(from);
  tail += kEndOfFile;
  const qint64 at = header_.size() + from;
  if (!f.seek(at) || f.write(tail) != tail.size() || !f.seek(0) || f.write(header_) != header_.size() ||
      !f.flush())
    Fail("write error (" + f.errorString().toLocal8Bit() + ")");
  flushedRecords_ = int(records_.size() / recordLength_);
  headerDirty_ = false;
}

void TDbfTable::Flush() {
  RequireOpen("Flush");
  WritePending();
}

void TDbfTable::EmptyTable() {
  RequireOpen("EmptyTable");
  if (!file_->Writable) Fail("the file is read-only");
  if (state_ == TDbfState::Append) Cancel();
  records_.clear();
  live_.clear();
  overflows_.clear();
  current_ = 0;
  flushedRecords_ = 0;
  Put32(header_, 4, 0);
  PutDate(header_);
  QFile &f = file_->File;
  // The file is cut to the header and then given the end marker, so the records on disk are gone
  // before the header claims zero.
  if (!f.resize(header_.size()) || !f.seek(0) || f.write(header_) != header_.size() ||
      f.write(QByteArray(1, kEndOfFile)) != 1 || !f.flush())
    Fail("write error (" + f.errorString().toLocal8Bit() + ")");
  headerDirty_ = false;
  Changed();
}

void TDbfTable::Append() {
  RequireOpen("Append");
  // An all-blank buffer makes every column null until a setter fills it.
  buffer_ = QByteArray(recordLength_, ' ');
  buffer_[0] = kLive;
  // appending_ is the 1-based physical number of the record being built: with 5 records stored, it
  // is 6. NoteOverflow uses it to tag overflows.
  appending_ = int(records_.size() / recordLength_) + 1;
  state_ = TDbfState::Append;
}

void TDbfTable::Post() {
  if (state_ != TDbfState::Append) throw ProgramError("Post: the table is not appending");
  if (!file_->Writable) Fail("the file is read-only");
  // The cap keeps record indexes and their byte offsets within int range.
  if (records_.size() / recordLength_ >= 0x7FFFFFFF / 2) Fail("too many records");
  // The new record is physically last, so it also becomes the last live record and the cursor
  // moves onto it.
  live_.append(int(records_.size() / recordLength_));
  records_ += buffer_;
  buffer_.clear();
  state_ = TDbfState::Browse;
  current_ = int(live_.size()) - 1;
  StampHeader();
  Changed();
}

void TDbfTable::Cancel() {
  if (state_ == TDbfState::Append) state_ = TDbfState::Browse;
  buffer_.clear();
}

TDbfField &TDbfTable::FieldByName(const QByteArray &name) {
  RequireOpen("FieldByName");
  for (auto &field : fields_)
    if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) return *field;
  throw ProgramError("Field '" + name + "' not found");
}

TDbfField &TDbfTable::Fields(int index) {
  RequireOpen("Fields");
  if (index < 0 || index >= FieldCount()) throw ProgramError("Field index out of range");
  return *fields_[size_t(index)];
}

void TDbfTable::Next() {
  // The cursor can reach RecordCount, one past the last record, where CurrentRecord gives a blank
  // record whose columns all read as null.
  if (current_ < RecordCount()) ++current_;
}

void TDbfTable::Prior() {
  if (current_ > 0) --current_;
}

void TDbfTable::MoveTo(int liveIndex) { current_ = std::clamp(liveIndex, 0, RecordCount()); }

QByteArray TDbfTable::CurrentRecord() const {
  // While appending, fields read the record being built, so a value can be read back before Post.
  if (state_ == TDbfState::Append) return buffer_;
  if (state_ == TDbfState::Closed || current_ < 0 || current_ >= RecordCount())
    return QByteArray(recordLength_, ' '); // no record: every column reads as null
  // The cursor is a live index; live_ turns it into the physical record to slice.
  return records_.mid(qsizetype(live_[current_]) * recordLength_, recordLength_);
}

char *TDbfTable::EditRecord() {
  if (state_ != TDbfState::Append) throw ProgramError("The table is not appending a record");
  return buffer_.data();
}

void TDbfTable::NoteOverflow(const QByteArray &column) {
  // The same column of the same record is told once (a value set twice).
  for (const TDbfOverflow &o : overflows_)
    if (o.Record == appending_ && o.Column == column) return;
  // overflows_ is cleared only when the table is opened or emptied, so it collects the overflows
  // of every record posted in between.
  overflows_.append({appending_, column});
}
