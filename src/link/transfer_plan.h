#pragma once
// Table transfers described as data. A plan names the bracket's caption and gauge, the
// blocks of the exchange (command, whether its answer decides, the shape the answer must
// have, how it is taken into the model) and whether the exchange ends with "W904". One
// runner, RunPlan, does the bracket, the service login, the gauge, Abort and the ending,
// so every table behaves the same on the wire; the tables differ only in their plans.
#include "link/glb.h"
#include "tables/answer_shapes.h"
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
  QByteArray Command;   // without CR; empty: the block only advances the gauge
  QByteArray Name;      // how Missing names the command (empty: the command itself)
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
  // A missing answer of any block ends the blocks; a block that is not decisive is listed
  // in Missing and the closing blocks still follow.
  bool EveryAnswerDecides = false;
  // Blocks that run after the others however they ended, also after a missing answer, but
  // not when the transfer was stopped, the login decided against it or an answer came in
  // another shape; given how many commands of the blocks went out (the unanswered one
  // counted) and whether an answer was missing. "W904" follows them.
  std::function<QList<TTransferBlock>(int sent, bool missing)> Closing;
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

// "Error in Data! R142: \"#~   0...\"": an answer came in another shape than its command's.
QByteArray WrongAnswerText(const QByteArray &command, const QByteArray &answer);
// What failed on the link, without padding blanks: "Line lost" once the line hung up,
// else ErrorText ("No answer from Instrument" when it is empty).
QByteArray LinkProblem(const TGlb &glb);

// Runs a plan; blocks' Follow may add blocks to it while it runs.
TTransferResult RunPlan(TGlb &glb, TTransferPlan &plan);

// A block that reads a parameter and applies its answer.
TTransferBlock ReadBlock(const QByteArray &command, std::function<void(const QByteArray &)> apply,
                         bool decisive = true);
// A block that writes; the instrument acknowledges a write it took with "OK".
TTransferBlock WriteBlock(const QByteArray &command, bool decisive = false);
// A block that sends nothing and only advances the gauge.
TTransferBlock GaugeBlock();

// Drain, ServiceLogin, Drain: opens the service exchange of a transfer. False when the
// login went unanswered (with LoginDecides set nothing more goes out then).
bool OpenServiceExchange(TGlb &glb);
// One block: sends the command (CR added) and reads its answer line.
QByteArray Exchange(TGlb &glb, const QByteArray &command);
// The answer just read did not come within its time-out.
inline bool AnswerMissing(const TGlb &glb) { return glb.TickCounter == 0; }
