#pragma once
// The pieces every table transfer is made of. A transfer procedure of a table model runs
// inside a TTransferBracket, updates the model answer by answer (so values already read
// stay when a later answer fails) and returns its outcome; the window applies it.
#include "link/glb.h"

enum class TTransferOutcome {
  Done,        // every decisive answer came
  NoAnswer,    // a decisive answer did not come: ErrorText says so
  LoginFailed, // the service login went unanswered (tables that test it)
};

// Drain, ServiceLogin, Drain: opens the service exchange of a transfer.
void OpenServiceExchange(TGlb &glb);
// One block: sends the command (CR added) and reads its answer line.
QByteArray Exchange(TGlb &glb, const QByteArray &command);
// The answer just read did not come within its time-out.
inline bool AnswerMissing(const TGlb &glb) { return glb.TickCounter == 0; }
