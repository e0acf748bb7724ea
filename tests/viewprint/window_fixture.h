#pragma once
// A table window of type W over the simulated instrument, with the main window standing.
#include "app/main_window.h"
#include "link_fixture.h"
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>

template <class W> class TableWindowFixture : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    glb->Settings.ProgramFolder = QString(VT_PROGRAM_DIR) + "/";
    main = std::make_unique<TFormMain>(*glb);
  }
  void TearDown() override {
    if (W *w = InstanceSlot<W>()) delete w;
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LinkFixture::TearDown();
  }
  W *Window() { return InstanceSlot<W>(); }
  void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  // "W904" gets no answer: wait until the instrument has seen it.
  bool EndSeen() {
    return WaitFor([this] { return !sim->Commands().isEmpty() && sim->Commands().last() == "W904"; });
  }

  // Closes the window (or deletes the main window) as soon as the instrument receives a
  // command starting with trigger, while the transfer started by run waits.
  void CloseDuring(const QByteArray &trigger, bool deleteMain, const std::function<void(W *)> &run) {
    QPointer<W> w = Window();
    ASSERT_TRUE(w);
    QObject::connect(sim.get(), &TSimInstrument::CommandReceived, w, [&, trigger](const QByteArray &command) {
      if (!command.startsWith(trigger)) return;
      QTimer::singleShot(0, w, [&] {
        if (deleteMain)
          main.reset();
        else if (w)
          w->close();
      });
    });
    run(w);
    Settle();
    EXPECT_FALSE(w);
    EXPECT_FALSE(Window());
    EXPECT_FALSE(glb->Busy);
  }

  std::unique_ptr<TFormMain> main;
};

// The number of pixels in the rectangle darker than mid grey.
inline int DarkPixels(const QImage &image, const QRect &rect) {
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (qGray(image.pixel(x, y)) < 100) ++n;
  return n;
}
