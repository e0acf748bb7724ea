/*
 * Runs table transfers described by a TTransferPlan over the instrument link, and turns their
 * outcome into a result and message text. RunPlan hands the plan to TPlanRunner. The runner opens
 * a bracket with the plan's caption and gauge and logs in to the service exchange. It then sends
 * each block's command in order and checks, applies and follows its answer. Blocks added by Follow
 * are reached by the same index loop; the Closing blocks and the optional end-of-exchange command
 * come after them. The other functions build common block kinds and phrase problems from a result
 * and the link's state.
 */
#include "link/transfer_plan.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include "link/command_set.h"

// Drain runs on both sides of the login, the same order TPlanRunner::Login keeps.
bool OpenServiceExchange(TGlb &glb) {
  glb.Drain();
  const bool answered = glb.ServiceLogin();
  glb.Drain();
  return answered;
}

QByteArray Exchange(TGlb &glb, const QByteArray &command) {
  glb.SendCommand(Cmd::Line(command));
  return glb.ReadAnswer();
}

TTransferBlock ReadBlock(const QByteArray &command, std::function<void(const QByteArray &)> apply,
                         bool decisive) {
  TTransferBlock block;
  block.Command = command;
  block.Decisive = decisive;
  block.Apply = std::move(apply);
  return block;
}

TTransferBlock WriteBlock(const QByteArray &command, bool decisive) {
  TTransferBlock block;
  block.Command = command;
  block.Decisive = decisive;
  // Not decisive by default: a missing acknowledgement is listed in Missing, while an answer that
  // came but fails IsAcknowledgement ends the transfer as WrongAnswer.
  block.Check = [](const QByteArray &answer) { return IsAcknowledgement(answer); };
  return block;
}

// With an empty Command, RunBlock only advances the gauge, sends nothing and does not count it in
// sent_.
TTransferBlock GaugeBlock() { return TTransferBlock {}; }

QByteArray WrongAnswerText(const QByteArray &command, const QByteArray &answer) {
  return TrimSpaces(StrError(Err::InData)) + " " + command + ": \"" + answer + "\"";
}

QByteArray LinkProblem(const TGlb &glb) {
  if (glb.Serial.LineLost()) return TrimSpaces(StrMessage(Msg::LineLost));
  return TrimSpaces(glb.ErrorText.isEmpty() ? StrError(Err::NoAnswer) : glb.ErrorText);
}

QByteArray TTransferResult::Problem(const TGlb &glb) const {
  switch (Outcome) {
  case TTransferOutcome::Done:
    if (Missing.isEmpty()) return {};
    // A run can end Done and still have a problem: LinkProblem followed by the missing names in
    // parentheses.
    return LinkProblem(glb) + " (" + Missing.join(", ") + ")";
  case TTransferOutcome::Stopped: return "Transfer stopped";
  case TTransferOutcome::WrongAnswer: return glb.ErrorText;
  case TTransferOutcome::NoAnswer:
  case TTransferOutcome::LoginFailed: return LinkProblem(glb) + " (" + Command + ")";
  }
  // Reached only for an Outcome outside the enum's values.
  return {};
}

namespace {
// Holds the plan by reference so that Follow can append to plan_.Blocks while Run iterates;
// result_ gathers Missing as blocks time out, plus the outcome and command that ended the run.
class TPlanRunner {
public:
  TPlanRunner(TGlb &glb, TTransferPlan &plan) : glb_(glb), plan_(plan) {}

  TTransferResult Run() {
    // The bracket lives until Run returns, so OnFailure, called from Failed, still runs inside it.
    TTransferBracket bracket(glb_, plan_.Caption, plan_.GaugeSteps);
    if (!Login()) return result_;
    // size() is read again on each pass, so blocks appended by Follow run in this same loop.
    for (qsizetype i = 0; i < plan_.Blocks.size(); ++i) {
      const TTransferBlock block = plan_.Blocks[i]; // a copy: Follow may add blocks
      const TStep step = RunBlock(block);
      if (step == TStep::Failed) return result_;
      if (step == TStep::EndBlocks) break;
    }
    // Reached after all blocks or an EndBlocks break; Failed and Stopped returned earlier, so
    // Closing is skipped for them.
    if (plan_.Closing)
      for (const TTransferBlock &block : plan_.Closing(sent_, !result_.Missing.isEmpty()))
        if (RunBlock(block) == TStep::Failed) return result_;
    // Sent without reading an answer.
    if (plan_.EndExchange) glb_.SendCommand(Cmd::Line(Cmd::kEndExchange));
    return result_;
  }

private:
  enum class TStep { Next, EndBlocks, Failed };

  bool Login() {
    glb_.Drain();
    const bool answered = glb_.ServiceLogin();
    // Abort is checked before the login's answer, so a stop wins over LoginFailed.
    if (glb_.Abort) return Stop();
    // An unanswered login ends the run only when the plan or the link asks for it; otherwise the
    // blocks still go out.
    if ((plan_.LoginDecisive || glb_.LoginDecides) && !answered)
      return Fail(TTransferOutcome::LoginFailed, Cmd::kServiceLogin);
    glb_.Drain();
    if (plan_.AfterLogin) plan_.AfterLogin();
    return true;
  }

  TStep RunBlock(const TTransferBlock &block) {
    if (glb_.Abort) return Stopped();
    // The gauge steps before the empty-command check, so a GaugeBlock still advances it.
    if (plan_.StepPerBlock && block.Step) glb_.StepProgress(-1);
    if (block.Command.isEmpty()) return TStep::Next;
    const QByteArray answer = Exchange(glb_, block.Command);
    // Counted before the abort and time-out checks, so Closing's count includes the unanswered
    // command.
    ++sent_;
    // Stopped from outside: the answer is stale and nothing more is sent.
    if (glb_.Abort) return Stopped();
    const bool timedOut = AnswerMissing(glb_);
    // Under ErrorText, any error text left since the transfer began counts as failure; a
    // non-decisive failure that did not time out still reaches Check and Apply.
    const bool failed = timedOut || (plan_.Missing == TMissingTest::ErrorText && !glb_.ErrorText.isEmpty());
    if (failed && block.Decisive) return Failed(TTransferOutcome::NoAnswer, block.Command);
    // Check is skipped after a time-out: the answer is absent rather than wrong, and the block
    // goes to Missing instead.
    if (!timedOut && block.Check && !block.Check(answer)) {
      glb_.ErrorText = WrongAnswerText(block.Command, answer);
      return Failed(TTransferOutcome::WrongAnswer, block.Command);
    }
    if (timedOut) result_.Missing << (block.Name.isEmpty() ? block.Command : block.Name);
    if (block.Apply) block.Apply(answer);
    if (block.Follow) plan_.Blocks << block.Follow(answer, timedOut);
    // Under EveryAnswerDecides, a non-decisive time-out ends the remaining blocks, but Closing and
    // the ending still run.
    return timedOut && plan_.EveryAnswerDecides ? TStep::EndBlocks : TStep::Next;
  }

  // Login's way out; RunBlock's are Failed and Stopped.
  bool Fail(TTransferOutcome outcome, const QByteArray &command) {
    Failed(outcome, command);
    return false;
  }
  bool Stop() {
    Stopped();
    return false;
  }
  TStep Failed(TTransferOutcome outcome, const QByteArray &command) {
    result_.Outcome = outcome;
    result_.Command = command;
    if (plan_.OnFailure) plan_.OnFailure(outcome);
    return TStep::Failed;
  }
  TStep Stopped() {
    result_.Outcome = TTransferOutcome::Stopped;
    return TStep::Failed;
  }

  TGlb &glb_;
  TTransferPlan &plan_;
  TTransferResult result_;
  int sent_ = 0; // commands of the blocks that went out
};
} // namespace

TTransferResult RunPlan(TGlb &glb, TTransferPlan &plan) { return TPlanRunner(glb, plan).Run(); }
