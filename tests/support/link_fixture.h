#pragma once
// A real TGlb and TSerial talking to the in-process simulated instrument on a
// pseudo-terminal, with a short tick so time-outs take milliseconds.
#include "dialog_recorder.h"
#include "link/glb.h"
#include "sim/sim_instrument.h"
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>

class LinkFixture : public ::testing::Test {
protected:
  static constexpr int kPort = 7;
  static constexpr int kTickMs = 5;

  void SetUp() override {
    sim = std::make_unique<TSimInstrument>();
    ASSERT_TRUE(sim->IsValid());
    SetPortOverride(kPort, sim->DevicePath());
    glb = std::make_unique<TGlb>();
    glb->SetTickPeriod(kTickMs);
    glb->Settings.PortNumber = kPort;
    glb->OpenPort();
    ASSERT_TRUE(glb->Serial.IsOpen());
  }

  void TearDown() override {
    glb.reset();
    SetPortOverride(kPort, {});
    sim.reset();
  }

  // Runs the event loop until the condition holds or the ticks run out.
  bool WaitFor(const std::function<bool()> &condition, int ticks = 200) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
      if (t.elapsed() > ticks * kTickMs) return false;
      glb->WaitPass();
    }
    return true;
  }

  TDialogRecorder dialogs;
  std::unique_ptr<TSimInstrument> sim;
  std::unique_ptr<TGlb> glb;
};
