// How long the instrument probe takes. The windows are generous on purpose: they catch a
// probe that does not wait for its answers, or one that waits far too long, never the
// exact timing of a loaded machine.
#include "link_fixture.h"

namespace {

using GlbTimingTest = LinkFixture;

TEST_F(GlbTimingTest, ProbeGivesUpAfterItsTenTickReads) {
  const struct {
    const char *instrument;
    bool answersLogin;
    double minTicks, maxTicks; // one flush tick + 10 ticks per unanswered read
  } cases[] = {
      {"silent", false, 9, 40},
      {"answers the login only", true, 10, 40}, // the second read waits its 10 ticks
  };
  for (const auto &c : cases) {
    sim->SetSilent(false);
    sim->UnsilenceAll();
    if (c.answersLogin)
      sim->SilenceCommand("R001");
    else
      sim->SetSilent(true);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(glb->ProbeInstrument(kPort)) << c.instrument;
    const double ticks = double(t.elapsed()) / kTickMs;
    EXPECT_GE(ticks, c.minTicks) << c.instrument;
    EXPECT_LE(ticks, c.maxTicks) << c.instrument;
    EXPECT_TRUE(glb->Serial.IsOpen()) << c.instrument;
  }
}

TEST_F(GlbTimingTest, ProbeOfAnAnsweringInstrumentPausesThenClosesThePort) {
  QElapsedTimer t;
  t.start();
  EXPECT_TRUE(glb->ProbeInstrument(kPort));
  // 200 ms and 100 ms of fixed pauses, a few flush ticks and two quick answers.
  EXPECT_GE(t.elapsed(), 300);
  EXPECT_LT(t.elapsed(), 300 + 60 * kTickMs);
  EXPECT_FALSE(glb->Serial.IsOpen());
}

} // namespace
