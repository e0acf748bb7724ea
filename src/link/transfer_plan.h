#pragma once
// Table transfers described as data. A plan names the bracket's caption and gauge, the
// blocks of the exchange (command, whether its answer decides, the shape the answer must
// have, how it is taken into the model) and whether the exchange ends with "W904". One
// runner, RunPlan, does the bracket, the service login, the gauge, Abort and the ending,
// so every table behaves the same on the wire; the tables differ only in their plans.
#include "link/glb.h"
#include <QByteArrayList>
#include <QList>
#include <functional>

enum class TTransferOutcome {
  Done,        // every decisive answer came
  NoAnswer,    // a decisive answer did not come: ErrorText says so
  LoginFailed, // the service login went unanswered (plans that test it)
  WrongAnswer, // an answer came but not in its shape: ErrorText names the command
  Stopped,     // stopped from outside (window closed, one-step initialize cancelled)
};

struct TTransferBlock {
  QByteArray Command;   // without CR
  bool Decisive = true; // a missing answer ends the transfer
  bool Step = true;     // the gauge advances before it (closing writes of a page do not)
  // The shape the answer must have; an answer that came in another shape is never applied
  // and ends the transfer (the line is out of step, later answers would be misread).
  std::function<bool(const QByteArray &answer)> Check;
  // Takes the answer into the model. A missing answer of a block that is not decisive is
  // applied as what arrived (usually nothing); its command is listed in Missing.
  std::function<void(const QByteArray &answer)> Apply;
  // Blocks that run next, decided by this block's answer (a count read first decides how
  // many records follow); called after Apply, with whether the answer was missing. The plan
  // may be copied before it runs, so blocks are added this way rather than by an Apply
  // holding on to the plan.
  std::function<QList<TTransferBlock>(const QByteArray &answer, bool missing)> Follow;
};

// How a missing decisive answer is recognised.
enum class TMissingTest {
  TickCounter, // the read timed out (most tables)
  ErrorText,   // any read failure since the transfer began, the login included
};

struct TTransferPlan {
  QByteArray Caption;
  int GaugeSteps = 0;
  // Blocks in order; a block's Follow may add further blocks behind the present ones.
  // Closing writes are ordinary blocks that are not decisive.
  QList<TTransferBlock> Blocks;
  bool StepPerBlock = true;   // the gauge advances before each block
  bool EndExchange = false;   // "W904" after the last block, no answer read
  bool LoginDecisive = false; // a failed service login ends the transfer (LoginFailed)
  TMissingTest Missing = TMissingTest::TickCounter;
  // Runs right after the service login succeeded (before the first block).
  std::function<void()> AfterLogin;
  // Runs when a decisive answer failed, still inside the bracket (the caption still says
  // what failed); windows show their message here. Not called when stopped from outside.
  std::function<void(TTransferOutcome)> OnFailure;
};

struct TTransferResult {
  TTransferOutcome Outcome = TTransferOutcome::Done;
  QByteArray Command;     // the command whose answer ended the transfer
  QByteArrayList Missing; // commands of non-decisive blocks whose answers did not come

  bool Failed() const { return Outcome != TTransferOutcome::Done; }
  // Done and every answer came: what the command line requires before it writes a file.
  bool Complete() const { return Outcome == TTransferOutcome::Done && Missing.isEmpty(); }
  // What went wrong, naming the command ("No answer from Instrument (R136)"); empty when
  // the transfer is complete.
  QByteArray Problem(const TGlb &glb) const;
};

// Runs a plan; blocks' Follow may add blocks to it while it runs.
TTransferResult RunPlan(TGlb &glb, TTransferPlan &plan);

// A block that reads a parameter and applies its answer.
TTransferBlock ReadBlock(const QByteArray &command, std::function<void(const QByteArray &)> apply,
                         bool decisive = true);
// A block that writes and does not look at the answer.
TTransferBlock WriteBlock(const QByteArray &command, bool decisive = false);

// Answer shapes.
bool IsDigits(const QByteArray &answer, int count);
bool IsHexDigits(const QByteArray &answer, int count);

// Drain, ServiceLogin, Drain: opens the service exchange of a transfer.
void OpenServiceExchange(TGlb &glb);
// One block: sends the command (CR added) and reads its answer line.
QByteArray Exchange(TGlb &glb, const QByteArray &command);
// The answer just read did not come within its time-out.
inline bool AnswerMissing(const TGlb &glb) { return glb.TickCounter == 0; }
