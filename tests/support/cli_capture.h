/*
 * Routes what CliMain prints into two in-memory streams while the object lives, so a test can read
 * stdout and stderr back as bytes. Out and Err flush first, because open_memstream updates its
 * buffer pointer and size only on a flush or close.
 */
#pragma once
// Captures what an in-process CliMain prints on stdout and stderr.
#include "cli/cli.h"
#include <QByteArray>
#include <cstdio>
#include <cstdlib>

class TCliCapture {
public:
  TCliCapture() {
    out_ = ::open_memstream(&outBuffer_, &outSize_);
    err_ = ::open_memstream(&errBuffer_, &errSize_);
    CliSetStreams(out_, err_);
  }
  // The program is detached from the streams before they are closed. The buffers are freed only
  // after fclose, because open_memstream allocates them and may still move them until then.
  ~TCliCapture() {
    CliSetStreams(nullptr, nullptr);
    std::fclose(out_);
    std::fclose(err_);
    std::free(outBuffer_);
    std::free(errBuffer_);
  }
  TCliCapture(const TCliCapture &) = delete;
  TCliCapture &operator=(const TCliCapture &) = delete;

  QByteArray Out() {
    std::fflush(out_);
    return QByteArray(outBuffer_, qsizetype(outSize_));
  }
  QByteArray Err() {
    std::fflush(err_);
    return QByteArray(errBuffer_, qsizetype(errSize_));
  }

private:
  FILE *out_ = nullptr;
  FILE *err_ = nullptr;
  char *outBuffer_ = nullptr;
  char *errBuffer_ = nullptr;
  size_t outSize_ = 0;
  size_t errSize_ = 0;
};
