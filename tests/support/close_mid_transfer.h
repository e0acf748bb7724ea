#pragma once
// The check every table window shares: closing the window while its read (mode 0) or send
// (mode 1) waits for an answer, or deleting the main window meanwhile (mode 2), leaves no
// window behind, frees the link and sends nothing more than the check allows.
#include "ui/child_window.h"
#include "app/main_window.h"
#include "link/glb.h"
#include "sim/sim_instrument.h"
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

struct TMidTransferCheck {
  std::function<void(bool)> Open;                          // the window's opener
  std::function<bool(const QByteArray &)> Trigger;         // the command during whose answer it closes
  std::function<void(const QByteArrayList &)> NothingMore; // checks the commands of the round
  // Runs the event loop for a number of ticks (the fixture's WaitFor).
  std::function<void(int ticks)> Wait;
};

template <class W>
void ExpectClosingMidTransferIsSafe(TSimInstrument &sim, TGlb &glb, std::unique_ptr<TFormMain> &main,
                                    int tickMs, const TMidTransferCheck &check) {
  sim.SetAnswerDelay(3 * tickMs);
  for (const int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    // The answer the previous round stopped at is still on its way: let it arrive and go, as
    // the next transfer must not take it for one of its own answers.
    check.Wait(6);
    glb.FlushInput();
    if (!main) main = std::make_unique<TFormMain>(glb);
    check.Open(false);
    QPointer<W> w = InstanceSlot<W>();
    ASSERT_TRUE(w);
    sim.ClearTranscript();
    QObject::connect(&sim, &TSimInstrument::CommandReceived, w, [&](const QByteArray &command) {
      if (!check.Trigger(command)) return;
      QTimer::singleShot(0, w, [&] {
        if (mode == 2)
          main.reset();
        else if (w)
          w->close();
      });
    });
    if (mode == 1)
      w->BtSendClick();
    else
      w->BtRefreshClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w);
    EXPECT_FALSE(InstanceSlot<W>());
    EXPECT_FALSE(glb.Busy);
    check.NothingMore(sim.Commands());
  }
}
