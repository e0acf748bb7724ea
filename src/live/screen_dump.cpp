#include "live/screen_dump.h"
#include "link/command_set.h"
#include <QThread>

TScreenRow DecodeScreenRow(const QByteArray &answer) {
  TScreenRow row {};
  for (int c = 0; c < Screen::kRowBytes; ++c) {
    const int value = ParseInt(answer.mid(c * Screen::kFieldWidth, Screen::kFieldWidth));
    row[size_t(c)] = value >= 0 && value <= 255 ? uint8_t(value) : 0;
  }
  return row;
}

namespace {
// Both ends change speed: the command at the old speed, then the port at the new one; a
// short pause for the instrument, and stray bytes of the change are drained.
void SwitchSpeed(TGlb &glb, const char *command, int baud) {
  glb.SendCommand(Cmd::Line(command));
  glb.BaudRate() = baud;
  glb.OpenPort();
  QThread::msleep(10);
  glb.Drain();
}
} // namespace

TScreenSpeed::TScreenSpeed(TGlb &glb, bool fast) : glb_(glb), fast_(fast) {
  if (!fast_) return;
  SwitchSpeed(glb_, Cmd::kSpeedFast, Screen::kSpeedFastBaud);
  glb_.SendCommand(Cmd::Line(Screen::kLinkCheck));
  glb_.ReadAnswer();
  ok_ = !AnswerMissing(glb_) && !glb_.Abort;
}

TScreenSpeed::~TScreenSpeed() {
  if (!fast_) return;
  // A destructor must not throw; the way back is made of plain port calls and waits.
  try {
    SwitchSpeed(glb_, Cmd::kSpeedNormal, Screen::kSpeedNormalBaud);
    glb_.SendCommand(Cmd::Line(Screen::kLinkCheck)); // its answer is drained, not read
  } catch (...) {
    glb_.BaudRate() = Screen::kSpeedNormalBaud;
    glb_.OpenPort();
  }
}

TTransferOutcome ReadScreen(TGlb &glb, bool fast, TScreenDump &dump,
                            const std::function<void(int row)> &onRow) {
  dump.Clear();
  TTransferOutcome outcome = TTransferOutcome::Done;
  {
    glb.Drain();
    const bool answered = glb.ServiceLogin();
    if (glb.LoginDecides && !answered) return TTransferOutcome::LoginFailed;
    TScreenSpeed speed(glb, fast);
    if (!speed.Ok()) {
      outcome = TTransferOutcome::NoAnswer;
    } else {
      for (int row = 0; row < Screen::kHeight; ++row) {
        if (glb.Abort) { // stopped from outside: no further row is asked for
          outcome = TTransferOutcome::NoAnswer;
          break;
        }
        const QByteArray answer = Exchange(glb, Screen::ReadRowCommand(row));
        if (AnswerMissing(glb) || glb.Abort) {
          outcome = TTransferOutcome::NoAnswer;
          break;
        }
        // A row of another shape would paint noise: the line is out of step.
        if (!Screen::IsRowAnswer(answer)) {
          glb.ErrorText = WrongAnswerText(Screen::ReadRowCommand(row), answer);
          outcome = TTransferOutcome::WrongAnswer;
          break;
        }
        dump.SetRow(row, DecodeScreenRow(answer));
        if (onRow) onRow(row);
      }
    }
  }
  glb.Drain();
  return outcome;
}
