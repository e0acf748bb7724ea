#pragma once
// The instrument's data memory: the directory of stored entries, the download of one
// entry (a continuous measurement into the measurement table, a flow measurement into the
// flow table), storing a download under a file of the user's, and clearing the memory.
// The procedures return what happened; the caller tells the user.
#include "data/dbase_table.h"
#include "link/transfer_plan.h"
#include <QDateTime>
#include <QList>
#include <functional>

struct TDirEntry {
  int Kind = 0;
  int Records = 0;
  QDateTime Stamp;
};

// The directory stamp YYMMDDhhmmss with the instrument's corrections (month and day into
// 1..12 / 1..31, hour at most 23, minute and second at most 59). Throws ProgramError for
// a date that still cannot exist (30 February).
QDateTime ParseShortStamp(const QByteArray &text);
// A directory answer "kind;records;stamp": throws like ParseShortStamp.
TDirEntry ParseDirectoryAnswer(const QByteArray &answer);
// The list caption of a kind ("Continues Measuremet.", "Flow ", or empty) and its icon.
QByteArray KindCaption(int kind);
int KindIcon(int kind);
// What the "Records" column counts: a flow entry always 1.
int ListedRecords(const TDirEntry &entry);

// "20YY-MM-DD hh:mm:ss" from a record stamp YYMMDDhhmmss; the digits are not checked,
// characters after the twelfth are dropped, missing ones give empty pieces.
QByteArray RecordTimeText(const QByteArray &stamp);
// Fills the record being appended from one record line ("R314" answer).
void FillMeasurementRecord(TDbfTable &table, const QByteArray &line);

// The three table objects of the memory window and their working files.
class TDataTables {
public:
  TDataTables();
  TDbfTable Measurement;      // current schema
  TDbfTable OlderMeasurement; // no "HC" column
  TDbfTable Flow;
  int LastKind = 0;

  void CloseAll();
};

// The folder of the working tables: "daten" below the program folder, created when it is
// missing; when the program folder cannot be written, "daten" in the user's own data
// folder. Throws ProgramError when neither can be made.
QString WorkingFolder(const QString &programFolder);

// --- Transfers ----------------------------------------------------------------------------
// Reads the directory. listStarts(n) runs once the size has arrived (the caller empties its
// list there; n = 0 means the memory is empty and nothing more is sent), entryRead once per
// entry. NoAnswer when "R311" or an "R312" did not come (ErrorText says so), Stopped when
// the transfer was stopped from outside. Throws ProgramError for an impossible stamp (the
// transfer is closed on the way out).
TTransferOutcome ReadDirectory(TGlb &glb, const std::function<void(int count)> &listStarts,
                               const std::function<void(int index, const TDirEntry &entry)> &entryRead);

enum class TDownloadOutcome {
  Done,        // every record or value line arrived
  NoAnswer,    // the directory answer did not come: nothing was downloaded
  Interrupted, // a line did not come: the records so far are kept
  NoHeader,    // the flow header did not come: the flow table stays closed
  UnknownKind, // neither a continuous nor a flow measurement: nothing downloaded
  Stopped,     // stopped from outside (window closed, program quit)
};

struct TDownloadResult {
  TDownloadOutcome Outcome = TDownloadOutcome::Done;
  int Kind = 0;
  int Records = 0;    // measurement records (or flow values) stored
  int Expected = 0;   // records (or flow values) the entry announced
  QByteArray Message; // what the user is told (empty: nothing to say)
  bool MessageIsError = false;
  QByteArray TargetError; // the target file could not be written (names the file)
  // Values that did not fit in their columns ("Record 3, column CO: ..."); the file holds
  // asterisks there.
  QByteArrayList Overflows;
  bool Complete() const {
    return Outcome == TDownloadOutcome::Done && TargetError.isEmpty() && Overflows.isEmpty();
  }
};

struct TDownloadOptions {
  QString ProgramFolder;                             // where "default" lies
  QString WorkFolder;                                // the working tables' folder; empty: "daten"
  QString Target;                                    // copy of the result, or empty
  std::function<void(int done, int total)> Progress; // after each record
  // After the records: the instrument's identity line, serial number and the names of the
  // fuels the records use, kept beside the working table and a .dbf target (table_manifest.h)
  // for the report. Off: the exchange holds the entry's commands only.
  bool ReadFacts = false;
};

// Downloads entry index (0-based) into the working table of its kind, inside one transfer
// ("Meas.data"); on a target, writes the working table there (with the records received so
// far when the download was interrupted or stopped). The working table is held locked from
// before the template is copied into it until it is closed, so a second download (another
// program sharing the folder) is refused instead of mixing its records into this one; the
// target is written from this download's own table. Every answer is checked for its shape
// first; a wrong one ends the download like a missing one ("Error in Data! R3140004: ...").
// The working table stays open afterwards (a flow table whose header did not come stays
// closed). Throws ProgramError when a working file cannot be prepared or a flow value is
// not a number (the transfer is closed).
TDownloadResult DownloadEntry(TGlb &glb, TDataTables &tables, int index, const TDownloadOptions &options);

// What the user is told about a download that ended early, naming the file that holds the
// records received: "Download stopped after 5 of 10 records; FILE holds the 5 received"
// (stopped from outside) and "Transmission interrupted after ..." (the line failed).
QByteArray StoppedText(const TDownloadResult &result, const QString &file);
QByteArray InterruptedText(const TDownloadResult &result, const QString &file);

// Erases the instrument's data memory: Drain, ServiceLogin, Drain, "P7402663" and its
// answer (not examined); no bracket, no "W904". NoAnswer when no answer came.
TTransferOutcome ClearMemory(TGlb &glb);

// --- Files ----------------------------------------------------------------------------------
// Target names of a save: one selected entry keeps the name; more get 01, 02, ... before
// the extension ".dbf" (added when the name has none).
QStringList SaveTargetNames(const QString &name, int selected);

// The table as CSV: UTF-8 with a byte-order mark, ";" between fields, a header row with column names and units
// ("TG [°C]"), numbers with the chosen decimal separator, nulls empty. Written through a
// temporary file; returns an error text naming the file, empty on success.
QByteArray ExportCsv(TDbfTable &table, const QString &path, char decimalSeparator);
