/*
 * The program's one "Select Country" dialog: a single list of the country table names that
 * CountryTableNames finds in the program folder's "Default" folder, filled again each time the
 * dialog is shown. A double click on the list's viewport is caught by an event filter and handled
 * by Memo1DblClick, which writes the chosen name into DefaultFuelName. Both closeEvent and done
 * put kDefaultFuelName there when nothing was chosen, so a name is always set once the dialog has
 * closed. SelectCountryWindow keeps the instance in a QPointer and deletes it through a post
 * routine when the application ends.
 */
#include "tables/fuel_select_window.h"
#include "ui/handler_guard.h"
#include "ui/window_texts.h"
#include "ui/window_geometry_ui.h"
#include "common/text_helpers.h"
#include "link/glb.h"
#include "link/settings.h"
#include "tables/fuel_model.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// The designed size in unscaled pixels: the minimum size is scaled to the screen, while
// KeepOuterSize gets the raw values.
constexpr int kWidth = 135;
constexpr int kHeight = 162;

// A QPointer becomes null when the window is deleted, so SelectCountryWindow then makes a new one.
QPointer<TFormSelect> gSelectWindow;
// Deleting a null pointer does nothing, so this routine can run after the window is already gone.
void DeleteSelectWindow() { delete gSelectWindow.data(); }

// Only fills the fallback; a name chosen earlier in the run stays.
void ChooseDefaultIfNone() {
  if (DefaultFuelName().isEmpty()) DefaultFuelName() = kDefaultFuelName;
}
} // namespace

TFormSelect::TFormSelect(QWidget *parent) : QDialog(parent) {
  setObjectName("FormSelect");
  setWindowTitle("Select Country");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Memo1 = new QListWidget(this);
  Memo1->setObjectName("Memo1");
  QFont font = Memo1->font();
  font.setBold(true);
  font.setPixelSize(13);
  Memo1->setFont(font);
  Memo1->viewport()->setCursor(Qt::PointingHandCursor);
  Memo1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The filter sits on the viewport, so the double-click positions are in viewport coordinates, as
  // itemAt expects.
  Memo1->viewport()->installEventFilter(this);
  layout->addWidget(Memo1);
  setMinimumSize(ScaleToScreen(kWidth), ScaleToScreen(kHeight));
  KeepOuterSize(this, kWidth, kHeight);
}

void TFormSelect::FillList(const QString &folder) {
  Memo1->clear();
  Memo1->addItems(CountryTableNames(folder));
}

void TFormSelect::Memo1DblClick(const QPoint &position) {
  const QListWidgetItem *item = Memo1->itemAt(position);
  if (!item) {
    // Nothing selected by the double click: the default table, and the window stays.
    DefaultFuelName() = kDefaultFuelName;
    return;
  }
  DefaultFuelName() = item->text();
  close();
}

bool TFormSelect::eventFilter(QObject *watched, QEvent *event) {
  if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const QPoint position = static_cast<QMouseEvent *>(event)->position().toPoint();
    Guarded([&] { Memo1DblClick(position); });
    // The event is consumed here, so the list's own double-click handling never runs.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFormSelect::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  Guarded([this] {
    ApplyLanguage(this);
    const TGlb *glb = TGlb::Instance();
    // Without the global instance the list comes from the default program folder.
    const QString programFolder = glb ? glb->Settings.ProgramFolder : DefaultProgramFolder();
    FillList(ProgramPath(programFolder, "Default"));
    // The designed width, or the room the caption needs in the title bar.
    if (width() < TitleWidth(this)) setFixedWidth(TitleWidth(this));
  });
  // Centred after the width may have grown to fit the caption.
  CentreOnScreen(this);
}

void TFormSelect::closeEvent(QCloseEvent *event) {
  ChooseDefaultIfNone();
  QDialog::closeEvent(event);
}

// Escape and every other way out count as closing.
void TFormSelect::done(int result) {
  // closeEvent covers the title-bar close button, done covers accept and reject; both need the
  // fallback.
  ChooseDefaultIfNone();
  QDialog::done(result);
}

TFormSelect &SelectCountryWindow() {
  if (!gSelectWindow) {
    gSelectWindow = new TFormSelect();
    // The post routine is registered once, even when the window is deleted and made again.
    static bool routineAdded = false;
    if (!routineAdded) {
      routineAdded = true;
      qAddPostRoutine(DeleteSelectWindow);
    }
  }
  return *gSelectWindow;
}
