/*
 * The memory usage window has a read-only path field with a browse action, a refresh button and a
 * fixed-pitch box for the listing. Refresh reads the map file, builds the listing with
 * BuildMemoryMap and shows any warnings in one info box. Choosing a file stores it as MapPath in
 * the settings and refreshes. OpenMemoryMap keeps one window in its instance slot. The registry
 * entry either opens that window or creates one with ListOnShow off to collect its texts.
 */
#include "firmware/memory_map_window.h"
#include "ui/handler_guard.h"
#include "ui/window_registry.h"
#include "common/messages.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "firmware/firmware_texts.h"
#include "link/glb.h"
#include "link/settings.h"
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 477;
constexpr int kHeight = 347;

// Requires a constructed TGlb: Instance() is dereferenced without a check.
TGlb &Glb() { return *TGlb::Instance(); }
} // namespace

// Its placement is not kept.
TFormListe::TFormListe() : TChildWindow("FormListe") {
  setWindowTitle("Speichernutzung");
  // Only a close box in the title bar.
  setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  QWidget *body = Body();
  auto *layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Panel1 = new QFrame(body);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  auto *top = new QHBoxLayout(Panel1);
  top->setContentsMargins(6, 4, 6, 4);
  BtExit = new QPushButton("EXIT", Panel1);
  BtExit->setObjectName("BtExit");
  BtExit->setToolTip("Close window");
  BtLaden = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QString(), Panel1);
  BtLaden->setObjectName("BtLaden");
  BtLaden->setToolTip("Refresh");
  Label4 = new QLabel("Mapdatei", Panel1);
  Label4->setObjectName("Label4");
  EditMapfile = new QLineEdit(Panel1);
  EditMapfile->setObjectName("EditMapfile");
  EditMapfile->setReadOnly(true); // chosen with the browse button only
  EditMapfile->setToolTip("Folder of *.map files");
  MapfileBrowse =
      EditMapfile->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QLineEdit::TrailingPosition);
  top->addWidget(BtExit);
  top->addWidget(BtLaden);
  top->addWidget(Label4);
  top->addWidget(EditMapfile, 1);
  layout->addWidget(Panel1);

  Memomap = new QPlainTextEdit(body);
  Memomap->setObjectName("Memomap");
  Memomap->setReadOnly(true);
  Memomap->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The listing lines up by padding to fixed widths, so it needs a monospace font. The TypeWriter
  // hint lets another fixed font stand in where Courier New is missing.
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  Memomap->setFont(font);
  layout->addWidget(Memomap, 1);

  StrCheck = new TStrHolder("StrCheck", this, &FirmwareTexts());

  // Starts at the current path and offers *.map first, with all files as a fallback. Cancelling
  // returns an empty string.
  ChooseMapFile = [](QWidget *owner, const QString &current) {
    return QFileDialog::getOpenFileName(owner, QString(), current, "Map-Datei (*.map);;Alle Dateien (*.*)");
  };
  connect(BtExit, &QPushButton::clicked, this, [this] { BtExitClick(); });
  connect(BtLaden, &QPushButton::clicked, this, [this] { BTLadenClick(); });
  connect(MapfileBrowse, &QAction::triggered, this, [this] { EditMapfileButtonClick(); });

  resize(ScaleToScreen(kWidth), ScaleToScreen(kHeight));
}

// Each show builds the listing again, unless ListOnShow is off.
void TFormListe::FormShow() {
  if (ListOnShow) BTLadenClick();
}

void TFormListe::BTLadenClick() {
  Guarded([this] {
    Memomap->clear();
    const QString path = ResolvePathCase(EditMapfile->text());
    QByteArrayList lines;
    QByteArray reason;
    // The reason from ReadMapFile is dropped here. The user sees one file-not-found message built
    // from the field's text.
    if (!ReadMapFile(path, lines, reason)) {
      ShowError(StrError(Err::File) + ToCp1252(EditMapfile->text()) + StrError(Err::NotFound));
      return;
    }
    const TMemoryMap map = BuildMemoryMap(lines, QFileInfo(path).fileName().toLocal8Bit());
    // The listing is Windows-1252 bytes, converted line by line.
    for (const QByteArray &line : map.Listing) Memomap->appendPlainText(FromCp1252(line));
    // The warnings come after the listing is filled, all in one box joined with CR LF.
    if (!map.Warnings.isEmpty()) ShowInfo(map.Warnings.join("\r\n"));
  });
}

void TFormListe::BtExitClick() {
  Guarded([this] { close(); });
}

void TFormListe::EditMapfileButtonClick() {
  Guarded([this] {
    // An unset chooser counts as a cancel, so nothing changes.
    const QString chosen = ChooseMapFile ? ChooseMapFile(this, EditMapfile->text()) : QString();
    if (!chosen.isEmpty()) EditMapfileAfterDialog(chosen);
  });
}

void TFormListe::EditMapfileAfterDialog(const QString &chosen) {
  Guarded([this, chosen] {
    EditMapfile->setText(chosen);
    TGlb &glb = Glb();
    glb.Settings.MapPath = chosen;
    // The path is stored before the listing is made, so it is kept even if the file then fails to
    // read.
    glb.SaveSettings(SavePaths);
    BTLadenClick();
  });
}

void OpenMemoryMap() {
  Guarded([] {
    // wasVisible is read before show() changes it. It decides the refresh at the end.
    const bool existed = InstanceSlot<TFormListe>() != nullptr;
    const bool wasVisible = existed && InstanceSlot<TFormListe>()->isVisible();
    TFormListe *window = existed ? InstanceSlot<TFormListe>().data() : new TFormListe();
    if (!existed) {
      InstanceSlot<TFormListe>() = window;
      // Clears the slot when the window is released, so the next call builds a new one.
      window->SetReleaseHook([] { InstanceSlot<TFormListe>() = nullptr; });
      AddChildWindow(window);
    }
    // The field always takes the stored MapPath, replacing whatever it showed.
    window->EditMapfile->setText(Glb().Settings.MapPath);
    window->show();
    window->raise();
    if (wasVisible) window->BTLadenClick(); // showing a visible window makes no listing
  });
}

namespace {
TWindowEntry MemoryMapEntry() {
  TWindowEntry entry;
  entry.ClassName = "TFormListe";
  entry.Components = {"Usedmemory1"};
  entry.Open = [] { OpenMemoryMap(); };
  // Its texts only: no map file is read and no message shown.
  entry.Collect = [] {
    auto *window = new TFormListe();
    window->ListOnShow = false;
    AddChildWindow(window);
    window->show();
    window->close();
  };
  return entry;
}
const TWindowRegistration registration(MemoryMapEntry());
} // namespace
