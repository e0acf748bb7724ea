// The Files window, the data table window and the flow window offscreen against the
// simulated instrument: listing, double click, saving, loading, clearing, CSV and charts,
// and closing in the middle of a download.
#include "app/main_window.h"
#include "common/clock.h"
#include "data/chart_dialog.h"
#include "data/data_schemas.h"
#include "data/dbf_grid_model_ui.h"
#include "data/files_window.h"
#include "data/flow_window.h"
#include "data/mdata_window.h"
#include "link/settings.h"
#include "../data/independent_reader.h"
#include "../data/pdf_text.h"
#include "data/report_dialog.h"
#include "link_fixture.h"
#include "sim/sim_memory.h"
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {
// Counts the commands that start with prefix. The tests use it to count requests such as R313 or
// R314 that the simulated instrument received.
qsizetype CountStarting(const QByteArrayList &commands, const QByteArray &prefix) {
  return std::count_if(commands.begin(), commands.end(),
                       [&](const QByteArray &c) { return c.startsWith(prefix); });
}

// The fixture runs on top of LinkFixture's simulated instrument and dialog recorder. It fixes the
// clock, gives the program a temporary folder holding both templates, and creates the main window.
// TearDown removes the child windows before the main window.
class DataWindows : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    // Pinning the clock keeps time-dependent output the same on every run. TearDown clears it
    // again with an empty function.
    SetClock([] { return QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3)); });
    const QString program = dir.filePath("prog/");
    QDir().mkpath(program + "default");
    // The templates are copied into a program folder inside the temporary directory. Working
    // tables such as daten/Temp.dbf are therefore written there, and a failed copy aborts SetUp.
    for (const char *name : {"default_m.dbf", "default_F.dbf"})
      ASSERT_TRUE(QFile::copy(QString(VT_PROGRAM_DIR) + "/default/" + name, program + "default/" + name));
    glb->Settings.ProgramFolder = program;
    // Removing the stored Files group stops a view chosen in one test from carrying over into the
    // next, since the window remembers its view between openings.
    OpenSettingsStore()->remove("Files"); // the Files window starts in its designed view
    main = std::make_unique<TFormMain>(*glb);
  }
  void TearDown() override {
    // The child windows are deleted first, then the main window. Pending deferred deletions are
    // flushed before the clock and the link fixture are torn down.
    for (TChildWindow *w : std::initializer_list<TChildWindow *> {InstanceSlot<TFormMData>(),
                                                                  InstanceSlot<TFormFlowData>(), Files()})
      delete w;
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetClock({});
    LinkFixture::TearDown();
  }
  TFormFiles *Files() { return InstanceSlot<TFormFiles>(); }
  // The simulated memory holds five entries, so a finished listing has five rows. The checks are
  // EXPECT, so a missing window still returns null and the caller's ASSERT stops the test.
  TFormFiles *OpenListed() {
    OpenFilesWindow();
    TFormFiles *files = Files();
    EXPECT_TRUE(files);
    EXPECT_EQ(files->RowCount(), 5);
    return files;
  }
  // Runs action once a modal dialog of type T is up (action gets it), as a user would.
  template <class T> void WhenModal(QTimer &timer, std::function<void(T *)> action) {
    // Dropping earlier handlers lets one timer be reused for the next dialog without the previous
    // action running again.
    QObject::disconnect(&timer, &QTimer::timeout, nullptr, nullptr);
    // A modal dialog runs its own event loop, which still serves timers, so the poll every 20 ms
    // reaches the dialog while the click that opened it is blocked. The timer is stopped before
    // action so that action runs only once.
    QObject::connect(&timer, &QTimer::timeout, [&timer, action] {
      auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
      // Until the dialog is shown, the active modal widget may be missing or of another type, and
      // the poll simply tries again.
      if (!dialog || !dialog->isVisible()) return;
      timer.stop();
      action(dialog);
    });
    timer.start(20);
  }
  // Types a name into the file dialog that is up and presses Return.
  static void TypeFileName(QFileDialog *dialog, const QString &name) {
    auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
    QTest::keyClicks(edit, name);
    // Return accepts the dialog, which ends its modal loop and lets the blocked click return.
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // Flushes the deferred deletions left by close() and then the other posted events. After that, a
  // closed window's instance slot reads empty.
  void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  QTemporaryDir dir;
  std::unique_ptr<TFormMain> main;
};
} // namespace

TEST_F(DataWindows, TheFilesWindowListsTheDirectoryInThreeStyles) {
  TFormFiles *files = OpenListed();
  EXPECT_EQ(files->windowTitle(), "Files");
  EXPECT_EQ(files->Cell(0, TFormFiles::ColType), "Continues Measuremet.");
  EXPECT_EQ(files->Cell(0, TFormFiles::ColNo), "1");
  EXPECT_EQ(files->Cell(0, TFormFiles::ColRecords), "12Records");
  EXPECT_EQ(files->Cell(0, TFormFiles::ColDate), "2024-03-15 14:30:00");
  EXPECT_EQ(files->Cell(1, TFormFiles::ColType), "Flow ");
  EXPECT_EQ(files->Cell(1, TFormFiles::ColRecords), "1Records");
  EXPECT_EQ(files->Cell(4, TFormFiles::ColRecords), "1000Records");
  // The listing ends with the W904 command. Waiting for it ensures the instrument traffic is over
  // before the view buttons are pressed.
  EXPECT_TRUE(WaitFor([&] { return sim->Commands().last() == "W904"; }));

  EXPECT_EQ(files->IconView->viewMode(), QListView::IconMode);
  // BtSymKlein switches the same list view from icon mode to list mode, and BtSymDetail switches
  // the stack to the report view.
  files->BtSymKlein->click();
  EXPECT_EQ(files->ListView->currentWidget(), files->IconView);
  EXPECT_EQ(files->IconView->viewMode(), QListView::ListMode);
  files->BtSymDetail->click();
  EXPECT_EQ(files->ListView->currentWidget(), files->ReportView);
  EXPECT_TRUE(files->BtSymDetail->isChecked());
  EXPECT_FALSE(files->BtSymgross->isChecked());
  files->BtAlle->click();
  EXPECT_EQ(files->SelectedRows().size(), 5);
  files->BtKeiner->click();
  EXPECT_TRUE(files->SelectedRows().isEmpty());

  // With the simulated memory emptied, a refresh lists no rows and says so in an information
  // message.
  SimMemory(*sim).Entries.clear();
  files->btrefreshClick();
  EXPECT_EQ(files->RowCount(), 0);
  EXPECT_EQ(dialogs.Texts('I').last().trimmed(), "Memory in QMR Vantor is empty");
}

// The view the user chose comes back when the window opens again.
TEST_F(DataWindows, TheFilesWindowReopensInTheViewLastChosen) {
  // For each of the three view buttons, the test chooses that view, closes the window, reopens it,
  // and expects both the style and the checked button to come back.
  for (QToolButton *TFormFiles::*button :
       {&TFormFiles::BtSymDetail, &TFormFiles::BtSymKlein, &TFormFiles::BtSymgross}) {
    TFormFiles *files = OpenListed();
    ASSERT_TRUE(WaitFor([&] { return sim->Commands().last() == "W904"; }));
    (files->*button)->click();
    const TFormFiles::TViewStyle chosen = files->ViewStyle();
    files->close();
    Settle();
    ASSERT_FALSE(Files());
    files = OpenListed();
    ASSERT_TRUE(WaitFor([&] { return sim->Commands().last() == "W904"; }));
    EXPECT_EQ(files->ViewStyle(), chosen);
    EXPECT_TRUE((files->*button)->isChecked());
    files->close();
    Settle();
  }
}

TEST_F(DataWindows, DoubleClickShowsTheDownloadedTableOrTheFlowValues) {
  TFormFiles *files = OpenListed();
  files->SelectRow(0);
  // Double-clicking a measurement entry downloads it into the working table TEMP.DBF and shows it
  // in the data table window. Each column uses its own display format.
  files->ListViewDblClick();
  TFormMData *data = InstanceSlot<TFormMData>();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->windowTitle(), "Data Table/ Filename: TEMP.DBF");
  EXPECT_EQ(data->Model->rowCount(), 12);
  EXPECT_EQ(data->Model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "TIME");
  EXPECT_EQ(data->Model->index(0, 0).data().toString(), "2024-03-15 14:30:00");
  EXPECT_EQ(data->Model->index(0, 2).data().toString(), "21.5");   // TR, "0.0"
  EXPECT_EQ(data->Model->index(0, 6).data().toString(), "0.05");   // P, "0.00"
  EXPECT_EQ(data->Model->index(0, 15).data().toString(), "0.50");  // A2, "0.00"
  EXPECT_EQ(data->Model->index(0, 16).data().toString(), "0.007"); // B, "0.000"

  files->SelectRow(0, false);
  files->SelectRow(1);
  // A flow entry opens the flow window instead. Its header fields carry units, and the grid lists
  // all 23 values rounded to whole numbers.
  files->ListViewDblClick();
  TFormFlowData *flow = InstanceSlot<TFormFlowData>();
  ASSERT_TRUE(flow);
  EXPECT_EQ(flow->windowTitle(), "Flow measurement data/ Filename: TEMPF.DBF");
  EXPECT_EQ(flow->EditZeit->text(), "2024-06-01 09:30:00");
  EXPECT_EQ(flow->EditCount->text(), "23");
  EXPECT_EQ(flow->EditTgas->text(), QString::fromUtf8("185 °C"));
  EXPECT_EQ(flow->EditAvarage->text(), "7.4 m/s");
  EXPECT_EQ(flow->Gridflow->rowCount(), 23);
  EXPECT_EQ(flow->Gridflow->item(0, 0)->text(), "1");
  EXPECT_EQ(flow->Gridflow->item(1, 1)->text(), "3 m/s"); // 3.35 rounds to 3

  // No answer to the directory entry: nothing to show, and nothing more said.
  sim->SilenceCommand("R312");
  dialogs.entries.clear();
  files->ListViewDblClick();
  EXPECT_EQ(dialogs.Texts('E').size(), 0);
  EXPECT_EQ(dialogs.Texts('I').size(), 1);
  // With no row selected, the same double click ends in an error message.
  files->BtKeinerClick();
  files->ListViewDblClick();
  EXPECT_EQ(dialogs.Texts('E').last(), "Either no file was selected,or the file cannot be opened");
}

TEST_F(DataWindows, SavingSelectedEntriesNumbersTheFilesAndAsksOnce) {
  TFormFiles *files = OpenListed();
  // Three selected rows saved under x.dbf become x01.dbf, x02.dbf and x03.dbf. Because x02.dbf
  // already exists, a single question covers all of them.
  for (int row : {0, 1, 2}) files->SelectRow(row);
  const QString name = dir.filePath("x.dbf");
  QFile existing(dir.filePath("x02.dbf"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();

  dialogs.answers = {false};
  sim->ClearTranscript();
  files->SaveSelectedEntries(name);
  EXPECT_EQ(dialogs.Texts('Q').size(), 1);
  EXPECT_EQ(dialogs.Texts('Q').first().simplified(), "One or more files are existing Overwrite ?");
  // Refusing to overwrite sends no command to the instrument.
  EXPECT_TRUE(sim->Commands().isEmpty());

  dialogs.answers = {true};
  files->SaveSelectedEntries(name);
  EXPECT_EQ(dialogs.Texts('Q').size(), 2);
  for (const char *file : {"x01.dbf", "x02.dbf", "x03.dbf"}) {
    TDbfTable t;
    t.SetFileName(dir.filePath(file));
    EXPECT_NO_THROW(t.Open()) << file;
  }
  EXPECT_EQ(files->Cell(1, TFormFiles::ColFile), "x02.dbf");
  // Each saved entry is downloaded once, so there are three R313 requests, and the list shows the
  // file each row was saved to.
  EXPECT_EQ(CountStarting(sim->Commands(), "R313"), 3);

  // One selected row keeps the name; a folder that does not exist is named in an error.
  files->BtKeinerClick();
  files->SelectRow(0);
  files->SaveSelectedEntries(dir.filePath("no/such/folder/run.dbf"));
  EXPECT_TRUE(dialogs.Texts('E').last().contains("run.dbf"));
  // The failed save into a missing folder leaves the working table with its 12 records.
  EXPECT_EQ(files->Tables().Measurement.RecordCount(), 12); // the working table is kept
  files->SaveSelectedEntries(dir.filePath("single.dbf"));
  EXPECT_TRUE(QFile::exists(dir.filePath("single.dbf")));
}

// LoadTableFile decides by the file's contents. A full measurement table goes to Measurement, one
// without the last column goes to OlderMeasurement, and a flow table opens the flow window. Three
// hundred bytes of 'x' give one error naming the file.
TEST_F(DataWindows, LoadingAStoredTableFindsItsKind) {
  TFormFiles *files = OpenListed();
  files->SelectRow(0);
  files->SaveSelectedEntries(dir.filePath("run5.dbf"));
  files->BtKeinerClick();
  files->SelectRow(1);
  files->SaveSelectedEntries(dir.filePath("flow.dbf"));
  const QString older = dir.filePath("older.dbf");
  QList<TDbfColumnSpec> columns = MeasurementTemplateColumns();
  columns.removeLast(); // no HC
  CreateDbfFile(older, 4, columns);
  QFile garbage(dir.filePath("garbage.dbf"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write(QByteArray(300, 'x'));
  garbage.close();

  files->LoadTableFile(dir.filePath("run5.dbf"));
  TFormMData *data = InstanceSlot<TFormMData>();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->windowTitle(), "Data Table/ Filename: RUN5.DBF");
  EXPECT_EQ(data->Model->rowCount(), 12);

  files->LoadTableFile(older);
  EXPECT_EQ(data->windowTitle(), "Data Table/ Filename: OLDER.DBF");
  EXPECT_EQ(data->Table(), &files->Tables().OlderMeasurement);

  files->LoadTableFile(dir.filePath("flow.dbf"));
  ASSERT_TRUE(InstanceSlot<TFormFlowData>());
  EXPECT_EQ(InstanceSlot<TFormFlowData>()->EditCount->text(), "23");

  dialogs.entries.clear();
  files->LoadTableFile(dir.filePath("garbage.dbf"));
  ASSERT_EQ(dialogs.Texts('E').size(), 1);
  EXPECT_TRUE(dialogs.Texts('E').first().contains("garbage.dbf"));
}

TEST_F(DataWindows, ClearingTheMemoryAsksFirst) {
  TFormFiles *files = OpenListed();
  // The first answer refuses, so no command may reach the instrument. The second confirms, after
  // which the list and the simulated memory are both empty.
  dialogs.answers = {false};
  sim->ClearTranscript();
  files->BtClearClick();
  EXPECT_TRUE(sim->Commands().isEmpty());
  dialogs.answers = {true};
  files->BtClearClick();
  EXPECT_EQ(sim->Commands().last(), "P7402663");
  EXPECT_EQ(files->RowCount(), 0);
  EXPECT_TRUE(SimMemory(*sim).Entries.isEmpty());
}

TEST_F(DataWindows, CsvAndChartsOfTheShownTables) {
  TFormFiles *files = OpenListed();
  files->SelectRow(0);
  files->ListViewDblClick();
  TFormMData *data = InstanceSlot<TFormMData>();
  ASSERT_TRUE(data);
  const QString csv = dir.filePath("run.csv");
  // The character passed appears as the decimal separator ("180,2"), while fields are separated by
  // semicolons.
  ASSERT_TRUE(data->ExportCsvTo(csv, ','));
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArrayList lines = f.readAll().split('\n');
  EXPECT_EQ(lines.size(), 14); // header, 12 records, the empty rest after the last CR LF
  EXPECT_TRUE(lines[1].startsWith("2024-03-15 14:30:00;180,2;21,5;"));

  TDbfTable &table = files->Tables().Measurement;
  EXPECT_EQ(ColumnOverTime(table, "TG").size(), 12);
  // The chart is built from the same working table the window shows, and SavePng must produce a
  // readable image.
  TFormChart *chart = TFormChart::ForMeasurements(table, data);
  chart->show();
  EXPECT_TRUE(chart->SavePng(dir.filePath("chart.png")));
  EXPECT_FALSE(QImage(dir.filePath("chart.png")).isNull());

  files->SelectRow(0, false);
  files->SelectRow(3);
  files->ListViewDblClick();
  ASSERT_TRUE(InstanceSlot<TFormFlowData>());
  // A flow value of 4.4 lists as 4 m/s; the average 4.44 shows as 4.4 m/s.
  EXPECT_EQ(InstanceSlot<TFormFlowData>()->Gridflow->item(4, 1)->text(), "4 m/s");
  EXPECT_EQ(InstanceSlot<TFormFlowData>()->EditAvarage->text(), "4.4 m/s");
  EXPECT_EQ(InstanceSlot<TFormFlowData>()->Gridflow->rowCount(), 60);
  const QList<QPointF> flow = FlowValuesOverIndex(files->Tables().Flow);
  ASSERT_EQ(flow.size(), 60);
  // FlowValuesOverIndex keeps the stored 3.35 exact, although the grid shows it rounded.
  EXPECT_DOUBLE_EQ(flow[1].y(), 3.35);
  EXPECT_TRUE(InstanceSlot<TFormFlowData>()->ExportCsvTo(dir.filePath("flow.csv"), '.'));
}

TEST_F(DataWindows, ClosingTheFilesWindowMidDownloadIsSafe) {
  // Delaying every answer by a tick makes the 1000-record download of row 4 slow enough to
  // interrupt in the middle.
  sim->SetAnswerDelay(kTickMs);
  for (const int mode : {0, 1}) { // close the Files window; delete the main window
    SCOPED_TRACE(mode);
    if (!main) main = std::make_unique<TFormMain>(*glb);
    TFormFiles *files = OpenListed();
    files->SelectRow(0);
    files->ListViewDblClick(); // a data window showing the working table
    ASSERT_TRUE(InstanceSlot<TFormMData>());
    QPointer<TFormFiles> w = files;
    files->BtKeinerClick();
    files->SelectRow(4);
    sim->ClearTranscript();
    // The connection uses w as its context, so it ends when the Files window is destroyed. Closing
    // is queued with a zero-delay single shot so that it runs from the event loop, not inside the
    // simulator's signal.
    QObject::connect(sim.get(), &TSimInstrument::CommandReceived, w, [&](const QByteArray &command) {
      if (command != "R3140010") return;
      QTimer::singleShot(0, w, [&] {
        if (mode == 1)
          main.reset();
        else if (w)
          w->close();
      });
    });
    dialogs.entries.clear();
    files->ListViewDblClick();
    Settle();
    // After closing or deleting the main window, the Files window is gone and the busy flag is
    // clear. Fewer than 1000 R314 requests were sent.
    EXPECT_FALSE(w);
    EXPECT_FALSE(Files());
    EXPECT_FALSE(glb->Busy);
    EXPECT_LT(CountStarting(sim->Commands(), "R314"), 1000);
    // The user is told that the download stopped and what the working table holds.
    const QString work = glb->Settings.ProgramFolder + "daten/Temp.dbf";
    // The count comes from an independent reader of the working table file. The message must quote
    // the same number twice, along with the file's path.
    const qsizetype held = ReadWithDbfread(work).Rows.size();
    EXPECT_GE(held, 10);
    ASSERT_FALSE(dialogs.Texts('I').isEmpty());
    EXPECT_EQ(dialogs.Texts('I').last().toStdString(),
              ("Download stopped after " + QByteArray::number(held) + " of 1000 records; " + work.toLocal8Bit() +
               " holds the " + QByteArray::number(held) + " received")
                  .toStdString());
    // When the main window is deleted, the data window may be gone with it. Only if it still
    // exists must it show no rows and hold no table.
    if (TFormMData *data = InstanceSlot<TFormMData>()) {
      EXPECT_EQ(data->Model->rowCount(), 0);
      EXPECT_EQ(data->Table(), nullptr);
    }
  }
}

TEST_F(DataWindows, BreakAtNoAnswerClosesOnlyWhenTheDirectoryNeverStarted) {
  for (const bool breakOn : {true, false}) {
    SCOPED_TRACE(breakOn);
    // When an R311 request goes unanswered after a listing, the window closes only if
    // break-at-no-answer is on. Otherwise it stays and keeps its five rows.
    main->SetBreakAtNoAnswer(breakOn);
    // "R311" unanswered after an earlier listing: the rows of that listing stay, the rule
    // decides about the window.
    QPointer<TFormFiles> files = OpenListed();
    sim->SilenceCommand("R311");
    QTest::mouseClick(files->BtRefresh, Qt::LeftButton);
    Settle();
    EXPECT_EQ(bool(files), !breakOn);
    EXPECT_TRUE(dialogs.Texts('I').last().startsWith("No answer from Instrument"));
    if (files) {
      EXPECT_EQ(files->RowCount(), 5);
      files->close();
      Settle();
    }
    // A directory line unanswered: the window stays with the rows read so far.
    sim->UnsilenceAll();
    // A directory that never started still leaves an empty window open, whatever the rule says.
    sim->SilenceCommand("R3120000");
    OpenFilesWindow();
    Settle();
    ASSERT_TRUE(Files());
    EXPECT_EQ(Files()->RowCount(), 0);
    sim->UnsilenceAll();
    // With this later directory command silenced, the window keeps the two rows answered before
    // it.
    sim->SilenceCommand("R3120002");
    QTest::mouseClick(Files()->BtRefresh, Qt::LeftButton);
    Settle();
    ASSERT_TRUE(Files());
    EXPECT_EQ(Files()->RowCount(), 2);
    sim->UnsilenceAll();
    Files()->close();
    Settle();
  }
}

TEST_F(DataWindows, TheSaveDialogAddsDbfToANameTypedWithoutIt) {
  // With MeasPath pointing at the temporary directory, the bare name typed in the save dialog
  // lands there.
  glb->Settings.MeasPath = dir.path();
  TFormFiles *files = OpenListed();
  files->SelectRow(0);
  // Types the name into the dialog once it is up, as a user would.
  QTimer typist;
  QObject::connect(&typist, &QTimer::timeout, [&] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    auto *edit = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
    if (!edit) return;
    typist.stop();
    QTest::keyClicks(edit, "run");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  typist.start(20);
  QTest::mouseClick(files->BtSave, Qt::LeftButton);
  // The click blocks in the dialog's modal loop until Return accepts it. An inactive timer
  // afterwards shows that the typist ran.
  EXPECT_FALSE(typist.isActive());
  const TIndependentTable read = ReadWithDbfread(dir.filePath("run.dbf"));
  ASSERT_TRUE(read.Ok) << read.Error.toStdString();
  EXPECT_EQ(read.Rows.size(), 12);
  // Typing "run" saves run.dbf and no file named run, and the independent reader finds all 12
  // records in it.
  EXPECT_FALSE(QFile::exists(dir.filePath("run")));
  EXPECT_EQ(files->Cell(0, TFormFiles::ColFile), "run.dbf");
}

TEST_F(DataWindows, ReportsFromTheDataWindowsRememberTheCustomer) {
  glb->Settings.MeasPath = dir.path();
  TFormFiles *files = OpenListed();
  files->SelectRow(0);
  files->ListViewDblClick();
  TFormMData *data = InstanceSlot<TFormMData>();
  ASSERT_TRUE(data);

  // The report dialog: a customer typed in, the chart's quantities left as offered; then
  // the file dialog with a name without ".pdf".
  QTimer form, file;
  WhenModal<TFormReport>(form, [](TFormReport *d) {
    d->EditName->clear();
    QTest::keyClicks(d->EditName, "Anna Schmidt");
    QTest::keyClicks(d->EditAddress, "Lindenweg 4");
    QTest::mouseClick(d->BtOk, Qt::LeftButton);
  });
  WhenModal<QFileDialog>(file, [](QFileDialog *d) { TypeFileName(d, "run"); });
  QTest::mouseClick(data->BtReport, Qt::LeftButton);
  const QString text = PdfText(dir.filePath("run.pdf"));
  // The instrument's identity, serial and fuel name come from the simulated link. The search
  // ignores case so that TEMP.DBF matches however the report spells the table name.
  for (const char *expected : {"Measurement report", "QMR VANTOR NT V1.10", "KRWC-0123", "Light oil",
                               "Anna Schmidt", "Lindenweg 4", "TG [°C]", "O2 [%]", "CO [ppm]", "TEMP.DBF"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected), Qt::CaseInsensitive))
        << expected << "\n" << text.toStdString();

  // The next report offers the same customer; Cancel writes nothing.
  QString offered;
  // WhenModal reconnects the same timer with the new action. Cancel ends the report without a file
  // dialog, so nothing is written.
  WhenModal<TFormReport>(form, [&offered](TFormReport *d) {
    offered = d->EditName->text();
    QTest::mouseClick(d->BtCancel, Qt::LeftButton);
  });
  QTest::mouseClick(data->BtReport, Qt::LeftButton);
  EXPECT_EQ(offered, "Anna Schmidt");

  // The flow window: its header values and flow values.
  files->SelectRow(0, false);
  files->SelectRow(1);
  files->ListViewDblClick();
  TFormFlowData *flow = InstanceSlot<TFormFlowData>();
  ASSERT_TRUE(flow);
  WhenModal<TFormReport>(form, [](TFormReport *d) {
    EXPECT_EQ(d->ColumnList, nullptr); // a flow chart shows the flow values
    QTest::mouseClick(d->BtOk, Qt::LeftButton);
  });
  WhenModal<QFileDialog>(file, [](QFileDialog *d) { TypeFileName(d, "flow"); });
  // The flow report writes the gas temperature with one decimal (185.0 °C), whereas the window
  // shows 185 °C.
  QTest::mouseClick(flow->BtReport, Qt::LeftButton);
  const QString flowText = PdfText(dir.filePath("flow.pdf"));
  for (const char *expected : {"Flow measurement report", "2024-06-01 09:30:00", "185.0 °C", "7.4 m/s", "Anna Schmidt"})
    EXPECT_TRUE(flowText.contains(QString::fromUtf8(expected))) << expected << "\n" << flowText.toStdString();
}

TEST_F(DataWindows, TheFlowWindowShowsMeasuredValuesWithoutGrouping) {
  const QLocale keep;
  // The German locale is in force only while the flow window opens. It is restored before the
  // ASSERT, so a failing check cannot leave it as the default.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  SimMemory(*sim).Entries = {TSimMemory::FlowEntry("240601093000", 3, "1234", "1234.56")};
  OpenFilesWindow();
  Files()->SelectRow(0);
  Files()->ListViewDblClick();
  TFormFlowData *flow = InstanceSlot<TFormFlowData>();
  QLocale::setDefault(keep);
  ASSERT_TRUE(flow);
  // Under the German locale, the values show a decimal comma but no thousands grouping: 1234.56
  // appears as 1234,6 m/s, not 1.234,6.
  EXPECT_EQ(flow->EditTgas->text(), QString::fromUtf8("1234 °C"));
  EXPECT_EQ(flow->EditAvarage->text(), "1234,6 m/s");
}
