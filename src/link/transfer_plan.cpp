#include "link/transfer_plan.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include "link/command_set.h"

void OpenServiceExchange(TGlb &glb) {
  glb.Drain();
  glb.ServiceLogin();
  glb.Drain();
}

QByteArray Exchange(TGlb &glb, const QByteArray &command) {
  glb.SendCommand(Cmd::Line(command));
  return glb.ReadAnswer();
}

bool IsDigits(const QByteArray &answer, int count) {
  if (answer.size() != count) return false;
  for (char c : answer)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsHexDigits(const QByteArray &answer, int count) {
  if (answer.size() != count) return false;
  for (char c : answer)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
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
  return block;
}

QByteArray TTransferResult::Problem(const TGlb &glb) const {
  switch (Outcome) {
  case TTransferOutcome::Done:
    if (Missing.isEmpty()) return {};
    return TrimSpaces(StrError(Err::NoAnswer)) + " (" + Missing.join(", ") + ")";
  case TTransferOutcome::Stopped: return "Transfer stopped";
  case TTransferOutcome::WrongAnswer: return glb.ErrorText;
  case TTransferOutcome::NoAnswer:
  case TTransferOutcome::LoginFailed: {
    const QByteArray text = glb.ErrorText.isEmpty() ? StrError(Err::NoAnswer) : glb.ErrorText;
    return TrimSpaces(text) + " (" + Command + ")";
  }
  }
  return {};
}

namespace {
class TPlanRunner {
public:
  TPlanRunner(TGlb &glb, TTransferPlan &plan) : glb_(glb), plan_(plan) {}

  TTransferResult Run() {
    TTransferBracket bracket(glb_, plan_.Caption, plan_.GaugeSteps);
    if (!Login()) return result_;
    for (qsizetype i = 0; i < plan_.Blocks.size(); ++i) {
      const TTransferBlock block = plan_.Blocks[i]; // a copy: Follow may add blocks
      if (!RunBlock(block)) return result_;
    }
    if (plan_.EndExchange) glb_.SendCommand(Cmd::Line(Cmd::kEndExchange));
    return result_;
  }

private:
  bool Login() {
    glb_.Drain();
    glb_.ServiceLogin();
    if (plan_.LoginDecisive && !glb_.ErrorText.isEmpty())
      return Fail(TTransferOutcome::LoginFailed, Cmd::kServiceLogin);
    if (glb_.Abort) return Stop();
    glb_.Drain();
    if (plan_.AfterLogin) plan_.AfterLogin();
    return true;
  }

  bool RunBlock(const TTransferBlock &block) {
    if (glb_.Abort) return Stop();
    if (plan_.StepPerBlock && block.Step) glb_.StepProgress(-1);
    const QByteArray answer = Exchange(glb_, block.Command);
    // Stopped from outside: the answer is stale and nothing more is sent.
    if (glb_.Abort) return Stop();
    const bool timedOut = AnswerMissing(glb_);
    const bool failed = timedOut || (plan_.Missing == TMissingTest::ErrorText && !glb_.ErrorText.isEmpty());
    if (failed && block.Decisive) return Fail(TTransferOutcome::NoAnswer, block.Command);
    if (!timedOut && block.Check && !block.Check(answer)) {
      glb_.ErrorText = TrimSpaces(StrError(Err::InData)) + " " + block.Command + ": \"" + answer + "\"";
      return Fail(TTransferOutcome::WrongAnswer, block.Command);
    }
    if (timedOut) result_.Missing << block.Command;
    if (block.Apply) block.Apply(answer);
    if (block.Follow) plan_.Blocks << block.Follow(answer, timedOut);
    return true;
  }

  bool Fail(TTransferOutcome outcome, const QByteArray &command) {
    result_.Outcome = outcome;
    result_.Command = command;
    if (plan_.OnFailure) plan_.OnFailure(outcome);
    return false;
  }

  bool Stop() {
    result_.Outcome = TTransferOutcome::Stopped;
    return false;
  }

  TGlb &glb_;
  TTransferPlan &plan_;
  TTransferResult result_;
};
} // namespace

TTransferResult RunPlan(TGlb &glb, TTransferPlan &plan) { return TPlanRunner(glb, plan).Run(); }
