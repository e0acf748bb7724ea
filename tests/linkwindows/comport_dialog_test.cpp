// The port selection window against simulated instruments: which ports are listed, what OK
// and Cancel leave open and stored, the instrument test, and closing everything while the
// test is waiting for the instrument.
#include "app/main_window.h"
#include "common/text_helpers.h"
#include "linkwindows/comport_dialog.h"
#include "link/settings.h"
#include "link_fixture.h"
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

constexpr int kLastPort = 99;

class PortSelection : public LinkFixture {
protected:
  void SetUp() override {
    QFile::remove(OpenSettingsStore()->fileName());
    ASSERT_TRUE(missing.isValid());
    // No port of this machine takes part: every number leads to a device that does not
    // exist, except the ones a test gives a simulated instrument.
    for (int n = 1; n <= kLastPort; ++n) SetPortOverride(n, missing.filePath(QString("none%1").arg(n)));
    LinkFixture::SetUp(); // COM 7: the link's own instrument, open
    main = std::make_unique<TFormMain>(*glb);
  }

  void TearDown() override {
    main.reset();
    extra.clear();
    for (int n = 1; n <= kLastPort; ++n) SetPortOverride(n, {});
    LinkFixture::TearDown();
    QFile::remove(OpenSettingsStore()->fileName());
  }

  TSimInstrument &AddInstrument(int port) {
    extra.push_back(std::make_unique<TSimInstrument>());
    SetPortOverride(port, extra.back()->DevicePath());
    return *extra.back();
  }

  void CreateStore(const QString &com) {
    auto store = OpenSettingsStore();
    store->setValue("Main/COM", com);
    store->sync();
    ASSERT_TRUE(MainKeyExists());
  }

  static QString StoredCom() { return OpenSettingsStore()->value("Main/COM").toString(); }
  static QByteArray StoreBytes() {
    QFile file(OpenSettingsStore()->fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  static QStringList Entries(const TFormComport &d) {
    QStringList out;
    for (int i = 0; i < d.EditComport->count(); ++i) out << d.EditComport->itemText(i);
    return out;
  }

  // Runs the menu's port selection and lets `act` work the window once it is up. A window
  // still open long after the action is cancelled, so a failing test cannot hang.
  void Run(const std::function<void(TFormComport &)> &act) {
    bool acted = false;
    int pollsAfterAct = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto *d = qobject_cast<TFormComport *>(QApplication::activeModalWidget());
      if (!d) return;
      if (!acted) {
        acted = true;
        act(*d);
      } else if (++pollsAfterAct > 200) {
        ADD_FAILURE() << "the action did not close the window";
        d->reject();
      }
    });
    poll.start();
    RunPortSelection(*glb, PortSelectionWindow());
    EXPECT_TRUE(acted);
  }

  // The link talks to the instrument on the given simulated device.
  bool Answers(TSimInstrument &instrument) {
    instrument.ClearTranscript();
    glb->SendCommand("R001\r");
    return glb->ReadAnswer() == instrument.State.Identity && instrument.Commands() == QByteArrayList {"R001"};
  }

  QTemporaryDir missing;
  std::vector<std::unique_ptr<TSimInstrument>> extra;
  std::unique_ptr<TFormMain> main;
};

TEST_F(PortSelection, ListsTheOpenablePortsButNotOneHeldElsewhere) {
  TSimInstrument &third = AddInstrument(3);
  AddInstrument(12);
  TSerial holder; // another program holding COM 12
  holder.Port = 12;
  holder.Open();
  ASSERT_GT(holder.Handle(), 0);

  TFormComport dialog;
  dialog.FillPortList(*glb);
  // The link's own port is closed first, so it is listed too.
  EXPECT_EQ(Entries(dialog), (QStringList {"COM 3", "COM 7"}));
  EXPECT_EQ(dialog.EditComport->currentText(), "COM 7");
  EXPECT_EQ(dialog.EditComport->itemData(0, Qt::ToolTipRole).toString(), third.DevicePath());
  EXPECT_FALSE(glb->Serial.IsOpen());

  // Once the other program lets go, the port is offered; a configured port that is not
  // listed leaves the first entry selected.
  holder.Close();
  glb->Settings.PortNumber = 50;
  dialog.FillPortList(*glb);
  EXPECT_EQ(Entries(dialog), (QStringList {"COM 3", "COM 7", "COM 12"}));
  EXPECT_EQ(dialog.EditComport->currentText(), "COM 3");
}

TEST_F(PortSelection, CancelOpensThePreviousPortAgainAndStoresNothing) {
  CreateStore("7");
  const QByteArray before = StoreBytes();
  AddInstrument(12);
  Run([](TFormComport &d) {
    EXPECT_EQ(d.windowTitle(), "Select comport");
    EXPECT_EQ(d.frameGeometry().size(), QSize(ScaleToScreen(301), ScaleToScreen(176)));
    d.EditComport->setCurrentIndex(d.EditComport->findText("COM 12"));
    QTest::mouseClick(d.BtCancel, Qt::LeftButton);
  });
  EXPECT_EQ(glb->PortNumber(), kPort);
  EXPECT_EQ(glb->Serial.Port, kPort);
  EXPECT_TRUE(glb->Serial.IsOpen());
  EXPECT_TRUE(Answers(*sim));
  EXPECT_EQ(StoreBytes(), before);
}

TEST_F(PortSelection, OkStoresTheChosenPortAndOpensIt) {
  CreateStore("7");
  TSimInstrument &twelfth = AddInstrument(12);
  Run([](TFormComport &d) {
    d.EditComport->setCurrentIndex(d.EditComport->findText("COM 12"));
    QTest::keyClick(&d, Qt::Key_Return); // OK is the default button
  });
  EXPECT_EQ(glb->PortNumber(), 12);
  EXPECT_EQ(glb->Serial.Port, 12);
  EXPECT_EQ(StoredCom(), "12");
  EXPECT_TRUE(Answers(twelfth));
  TSerial other; // the port used before is free again
  other.Port = kPort;
  EXPECT_TRUE(other.PortExists());
}

TEST_F(PortSelection, OkWithNothingListedStoresPortZeroAndOpensNothing) {
  CreateStore("7");
  SetPortOverride(kPort, missing.filePath("gone"));
  Run([](TFormComport &d) {
    EXPECT_EQ(d.EditComport->count(), 0);
    QTest::mouseClick(d.BtOk, Qt::LeftButton);
  });
  EXPECT_EQ(glb->PortNumber(), 0);
  EXPECT_EQ(StoredCom(), "0");
  EXPECT_FALSE(glb->Serial.IsOpen());
}

// The test probes the port configured when the window opened, whatever is selected, and
// leaves the list alone.
TEST_F(PortSelection, ComTestReportsWhetherAnInstrumentAnswers) {
  struct Case {
    const char *name;
    bool silent;
    QByteArray message;
  };
  const Case cases[] = {
      {"instrument answers", false, "Instrument found on Com COM 3"},
      {"no answer", true, "No Instrument found"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.entries.clear();
    TSimInstrument &third = AddInstrument(3);
    AddInstrument(12);
    third.SetSilent(c.silent);
    glb->Settings.PortNumber = 3;
    glb->OpenPort();
    QStringList listed, listedAfter;
    Run([&](TFormComport &d) {
      d.EditComport->setCurrentIndex(d.EditComport->findText("COM 12"));
      listed = Entries(d);
      QTest::mouseClick(d.BtTestComport, Qt::LeftButton);
      listedAfter = Entries(d);
      EXPECT_EQ(d.EditComport->currentText(), "COM 12");
      d.reject();
    });
    EXPECT_EQ(listed, (QStringList {"COM 3", "COM 7", "COM 12"}));
    EXPECT_EQ(listedAfter, listed);
    EXPECT_EQ(dialogs.Texts('I'), QByteArrayList {c.message});
    EXPECT_TRUE(third.Commands().contains("HFAYNUZ795"));
    extra.clear();
  }
}

TEST_F(PortSelection, ClosingEverythingWhileTheTestWaitsForTheInstrument) {
  sim->SetSilent(true);
  QPointer<TFormComport> dialog = &PortSelectionWindow();
  QObject::connect(sim.get(), &TSimInstrument::CommandReceived, main.get(), [&] {
    if (dialog) dialog->reject();
    main->close();
    main.reset(); // owns the port selection window
  });
  Run([](TFormComport &d) { d.BtTestComport->click(); }); // the window is gone after this
  EXPECT_FALSE(dialog);
  EXPECT_FALSE(main);
  EXPECT_EQ(dialogs.Texts('I'), QByteArrayList {"No Instrument found"});
  EXPECT_TRUE(glb->Serial.IsOpen()); // Cancel's way out: the previous port is open again
}

} // namespace

// Search probes every port in turn, then offers the first one where an instrument answered;
// taken, it is stored and opened as with OK, declined, the window stays as it was.
TEST_F(PortSelection, SearchOffersThePortWhereAnInstrumentAnswered) {
  for (const bool take : {true, false}) {
    SCOPED_TRACE(take);
    CreateStore("7");
    dialogs.entries.clear();
    dialogs.answers = {take};
    sim->SetSilent(true); // the link's own port: nothing answers there
    AddInstrument(12).SetSilent(true);
    TSimInstrument &found = AddInstrument(34);
    QString shown;
    Run([&](TFormComport &d) {
      QTest::mouseClick(d.BtSearch, Qt::LeftButton);
      shown = d.LabelSearch->text();
      if (d.isVisible()) d.reject();
    });
    EXPECT_EQ(dialogs.Texts('Q'), QByteArrayList {"Instrument found on Com COM 34: QMR VANTOR NT V1.10\r\n"
                                                  "Use COM 34 as the program's port?"});
    EXPECT_EQ(shown, "COM34 " + found.DevicePath() + " QMR VANTOR NT V1.10");
    EXPECT_EQ(StoredCom(), take ? "34" : "7");
    if (take) {
      EXPECT_TRUE(Answers(found));
    }
    extra.clear();
    sim->SetSilent(false);
  }
}
