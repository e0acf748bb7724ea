#pragma once
// Firmware upload through the instrument's bootloader: reading and checking the HEX file,
// merging the BIN file, and the exchange with the bootloader (handshake at 9600 baud,
// records at 57600). The port is back at 9600 baud on every way out of the exchange.
#include "firmware/hex_records.h"
#include <QByteArrayList>
#include <QString>
#include <functional>

class TGlb;

// Where the upload reports to: the log lines, the emptying of the log, and the progress
// of the record phase. Any of them may be left empty.
struct TUploadSink {
  std::function<void()> ClearLog;
  std::function<void(const QByteArray &line)> Log;
  // The message that ends an upload without success; it goes to Log when this is empty.
  std::function<void(const QByteArray &line)> Failure;
  // Records sent of all records (blank lines not counted) and the seconds the rest needs
  // on the wire.
  std::function<void(int sent, int total, double secondsLeft)> Progress;
};

enum class TUploadOutcome {
  Done,      // every record sent and both final bytes received
  Refused,   // another transfer is running: nothing was done
  FileError, // the HEX or BIN file cannot be used: nothing was sent
  Failed,    // a step of the exchange failed; its message is in the log
  Stopped,   // stopped from outside (Abort) during the exchange
};

enum class TUploadWay {
  Load,      // asks the running firmware to start its bootloader ("W901")
  Bootstrap, // a bootloader started by hand on the instrument
};

// The record list of an upload: the HEX file's lines with its end record replaced by the
// BIN records and a new end record. On failure Error holds the message (also logged).
struct TUploadFiles {
  enum TProblem { None, HexUnreadable, HexBad, BinMissing, BinUnreadable, BinBad };
  TFirmwareNames Names;
  QByteArrayList Records;
  QByteArray Error;
  TProblem Problem = None;
};
TUploadFiles PrepareUpload(const QString &hexPath, const TUploadSink &sink);

// The exchange with a bootloader that waits for "Z". Refused while Busy is set.
TUploadOutcome RunBootloaderExchange(TGlb &glb, const QByteArrayList &records, const TUploadSink &sink);

// The whole upload: files read and checked first, then (Load) "W901" to the running
// firmware, then the exchange. Files is filled with what was read.
TUploadOutcome UploadFirmware(TGlb &glb, const QString &hexPath, TUploadWay way, const TUploadSink &sink,
                              TUploadFiles *files = nullptr);

// How many bytes the record phase keeps ahead of the wire at most: enough that the line
// never idles, little enough that the bytes still queued when the last record is handed
// over have left well inside the wait for the instrument's final bytes.
inline constexpr int kRecordLeadBytes = 1024;
