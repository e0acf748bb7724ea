#pragma once
// The boundary of every window handler: an unexpected error from the core is shown in an
// error box and never crosses the event loop.
#include "common/program_error.h"
#include "common/user_dialogs.h"
#include <QLoggingCategory>
#include <exception>

template <class F> void Guarded(F &&handler) {
  try {
    handler();
  } catch (const ProgramError &e) {
    ShowError(e.Message());
  } catch (const std::exception &e) {
    ShowError(QByteArray(e.what()));
  }
}
