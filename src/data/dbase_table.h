#pragma once
// A small dBase table component: dBase III PLUS (level 3) and dBase IV (level 4) files
// without memo and index files. Its users declare the columns they need (name, value
// family, display format); opening a file binds them by name. The whole file is read on
// open (after the header has been checked against the file size, so a corrupt count never
// decides an allocation); appended records are written to the file by Flush or Close.
#include "data/dbase_field.h"
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// A column of a file to be created (templates, tests).
struct TDbfColumnSpec {
  QByteArray Name;
  char Type = 'N';
  int Width = 10;
  int Decimals = 0;
};

// Writes an empty table file (no records); the header date is Now(). Throws ProgramError.
void CreateDbfFile(const QString &path, int level, const QList<TDbfColumnSpec> &columns);

enum class TDbfState { Closed, Browse, Append };

// A value that did not fit in its column (stored as asterisks): the record counted from 1
// in file order, and the column.
struct TDbfOverflow {
  int Record = 0;
  QByteArray Column;
};

class TDbfTable {
public:
  explicit TDbfTable(QList<TDbfColumn> columns = {}, int level = 3);
  ~TDbfTable();
  TDbfTable(const TDbfTable &) = delete;
  TDbfTable &operator=(const TDbfTable &) = delete;

  // Largest file the component reads (the instrument's memory fills a few hundred kB).
  static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

  void SetFolder(const QString &folder);
  // A name with a folder part sets the folder as well.
  void SetFileName(const QString &name);
  QString Folder() const { return folder_; }
  QString FileName() const { return fileName_; }
  QString Path() const { return folder_ + fileName_; }
  int Level() const { return level_; }
  void SetLevel(int level) { level_ = level; }
  bool Exclusive = false;

  // Opens the file and binds the declared columns; throws ProgramError naming the file
  // or the column, and stays closed then.
  void Open();
  // Opens the file as a working table: exclusively (created when missing), then fills it
  // with the template's bytes under that lock and empties it. A template that cannot be read
  // leaves the file's own columns. Throws like Open; "in use" when another program holds it.
  void OpenFromTemplate(const QString &templatePath);
  // Writes the table as it stands to target (atomically, keeping the file's date), from
  // this open table rather than from its path. Empty on success, else a message naming the
  // file.
  QByteArray SaveCopy(const QString &target);
  // Writes what is pending and closes; throws ProgramError when the writing fails (the
  // table is closed all the same).
  void Close();
  bool Active() const { return state_ != TDbfState::Closed; }
  TDbfState State() const { return state_; }

  void EmptyTable();
  void Append();
  void Post();
  void Cancel();
  // Writes the appended records and the header to the file now.
  void Flush();

  TDbfField &FieldByName(const QByteArray &name);
  TDbfField &Fields(int index);
  int FieldCount() const { return int(fields_.size()); }
  const QList<TDbfColumn> &Declared() const { return declared_; }
  const QList<TDbfFileColumn> &FileColumns() const { return fileColumns_; }

  // Browsing over the live records in file order.
  int RecordCount() const { return int(live_.size()); }
  int RecNo() const { return current_; } // 0-based among the live records
  void First() { current_ = 0; }
  void Next();
  void Prior();
  bool Eof() const { return current_ >= RecordCount(); }
  void MoveTo(int liveIndex);

  // Values stored as asterisks since the table was opened or emptied.
  const QList<TDbfOverflow> &Overflows() const { return overflows_; }

  // Changes to the open state or the records (grids listen to refresh themselves).
  void SetChangeHook(std::function<void()> hook) { changeHook_ = std::move(hook); }

private:
  friend class TDbfField;
  QByteArray CurrentRecord() const;
  char *EditRecord();
  void RequireOpen(const char *operation) const;
  [[noreturn]] void Fail(const QByteArray &what) const;
  void OpenLocked(const QString &templatePath, bool fresh);
  void NoteOverflow(const QByteArray &column);
  void ReadFile();
  void BindColumns();
  void StampHeader();
  void WritePending();
  void Changed() {
    if (changeHook_) changeHook_();
  }

  QList<TDbfColumn> declared_;
  int level_;
  QString folder_;
  QString fileName_;

  struct TOpenFile;
  std::unique_ptr<TOpenFile> file_;
  TDbfState state_ = TDbfState::Closed;
  QList<TDbfFileColumn> fileColumns_;
  std::vector<std::unique_ptr<TDbfField>> fields_;
  QByteArray header_;  // header and descriptors as in the file
  QByteArray records_; // every record, deleted ones included
  int recordLength_ = 0;
  int flushedRecords_ = 0; // records already in the file
  bool headerDirty_ = false;
  QList<int> live_;   // record numbers of the live records
  int current_ = 0;   // among the live records
  QByteArray buffer_; // the record being appended
  int appending_ = 0; // its number counted from 1
  QList<TDbfOverflow> overflows_;
  std::function<void()> changeHook_;
};
