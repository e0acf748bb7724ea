/*
 * Builds and runs the dialog for the firmware file and the measured-data folder. The constructor
 * places fixed, screen-scaled widgets and connects the browse action inside each field to a
 * chooser function that can be replaced. RunPathsDialog fills the fields with Load, runs the
 * dialog modally and calls Store only on OK. The folder travels through startFolder_, which only
 * Load and the folder browse button set, so Store saves that and not the field's text.
 */
#include "app/paths_dialog.h"
#include "ui/handler_guard.h"
#include "ui/window_geometry_ui.h"
#include "app/language.h"
#include "app/main_window.h"
#include "common/text_helpers.h"
#include "link/glb.h"
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {
// Outer size and layout at 96 pixels per inch; everything is scaled to the screen.
constexpr int kOuterWidth = 432;
constexpr int kOuterHeight = 197;

// Converts a rectangle laid out at 96 pixels per inch into screen pixels, each of the four values
// through ScaleToScreen.
QRect Scaled(int x, int y, int w, int h) {
  return QRect(ScaleToScreen(x), ScaleToScreen(y), ScaleToScreen(w), ScaleToScreen(h));
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption, QRect geometry) {
  auto *label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setGeometry(geometry);
  return label;
}

// The browse action sits inside the field at its trailing end and is handed back through browse,
// so the caller can connect it.
QLineEdit *MakePathField(QWidget *parent, const QString &name, QStyle::StandardPixmap picture,
                         QAction *&browse, QRect geometry) {
  auto *field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setGeometry(geometry);
  browse = field->addAction(parent->style()->standardIcon(picture), QLineEdit::TrailingPosition);
  return field;
}
} // namespace

TformFiledialog::TformFiledialog(QWidget *parent) : QDialog(parent) {
  setObjectName("formFiledialog");
  setWindowTitle("Files");

  Shape1 = new QFrame(this);
  Shape1->setObjectName("Shape1");
  Shape1->setStyleSheet("QFrame#Shape1 { border: 2px solid white; background: transparent; }");
  Shape1->setGeometry(Scaled(8, 8, 416, 100));

  Label1 = MakeLabel(this, "Label1", "HexFile for upload", Scaled(12, 22, 132, 23));
  editHexfile = MakePathField(this, "editHexfile", QStyle::SP_DialogOpenButton, HexfileBrowse,
                              Scaled(152, 22, 262, 23));
  Label2 = MakeLabel(this, "Label2", "Messured data", Scaled(12, 66, 132, 23));
  EditMessdatenpfad = MakePathField(this, "EditMessdatenpfad", QStyle::SP_DirOpenIcon, FolderBrowse,
                                    Scaled(152, 66, 262, 23));
  EditMessdatenpfad->setToolTip("Save folder for messured data tables");

  BtCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
  BtCancel->setObjectName("BtCancel");
  // Without auto-default, focusing Cancel does not make it the Enter button, so Enter stays with
  // OK, the default button.
  BtCancel->setAutoDefault(false);
  BtCancel->setGeometry(Scaled(236, 124, 88, 28));
  BtOk = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", this);
  BtOk->setObjectName("BtOk");
  BtOk->setDefault(true);
  BtOk->setGeometry(Scaled(332, 124, 88, 28));

  // The file chooser starts at the field's current text and lists the .h20 filter first.
  ChooseHexFile = [](QWidget *owner, const QString &current) {
    return QFileDialog::getOpenFileName(owner, QString(), current, "Hexfiles (*.h20);;All files (*.*)");
  };
  ChooseFolder = [](QWidget *owner, const QString &startFolder) {
    return QFileDialog::getExistingDirectory(owner, QString(), startFolder);
  };
  connect(HexfileBrowse, &QAction::triggered, this,
          [this] { Guarded([this] { editHexfileButtonClick(); }); });
  connect(FolderBrowse, &QAction::triggered, this,
          [this] { Guarded([this] { EditMessdatenpfadButtonClick(); }); });
  connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);

  KeepOuterSize();
}

// The tooltips carry the whole path. startFolder_ is seeded from the stored folder, so Store keeps
// that folder unless the browse button picks another.
void TformFiledialog::Load(const TProgramSettings &settings) {
  editHexfile->setText(settings.HexPath);
  editHexfile->setToolTip(settings.HexPath);
  startFolder_ = settings.MeasPath;
  EditMessdatenpfad->setText(settings.MeasPath);
  EditMessdatenpfad->setToolTip(settings.MeasPath);
}

void TformFiledialog::Store(TGlb &glb) const {
  glb.Settings.HexPath = editHexfile->text();
  // Only a folder chosen with the browse button is taken; what is typed into the field
  // by hand is not.
  glb.Settings.MeasPath = startFolder_;
  glb.SaveSettings(SavePaths);
}

void TformFiledialog::editHexfileButtonClick() {
  // With no chooser set, nothing is chosen. An empty result, such as a cancelled dialog, leaves
  // the field as it was.
  const QString chosen = ChooseHexFile ? ChooseHexFile(this, editHexfile->text()) : QString();
  if (!chosen.isEmpty()) editHexfile->setText(chosen);
}

void TformFiledialog::EditMessdatenpfadButtonClick() {
  const QString chosen = ChooseFolder ? ChooseFolder(this, startFolder_) : QString();
  // A cancelled choice, or a path that is not an existing directory, changes neither startFolder_
  // nor the field.
  if (chosen.isEmpty() || !QFileInfo(chosen).isDir()) return;
  startFolder_ = chosen;
  EditMessdatenpfad->setText(chosen);
}

// Holds the outer size at 432 by 197 pixels at 96 dpi, scaled to the screen.
void TformFiledialog::KeepOuterSize() { ::KeepOuterSize(this, kOuterWidth, kOuterHeight); }

// Whatever caused the resize, the fixed outer size is applied again afterwards.
void TformFiledialog::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  KeepOuterSize();
}

// Each time the dialog shows, it gets its size back, is centred and has the language applied
// again.
void TformFiledialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  KeepOuterSize();
  CentreOnScreen(this);
  Guarded([this] { ApplyLanguage(this); });
  // The dialog opens with no field focused; the dialog focuses one after this event.
  QTimer::singleShot(0, this, [this] {
    // This runs on a later pass of the event loop, after Qt has given a field focus, and takes
    // that focus away.
    if (QWidget *focused = focusWidget()) focused->clearFocus();
  });
}

bool RunPathsDialog(TGlb &glb) {
  // The QPointer becomes null if the dialog is destroyed while exec runs. The result is therefore
  // checked against it before Store and delete use it.
  QPointer<TformFiledialog> dialog = new TformFiledialog(TFormMain::Instance());
  dialog->Load(glb.Settings);
  const bool ok = dialog->exec() == QDialog::Accepted && dialog;
  if (ok) dialog->Store(glb);
  // If the dialog was already destroyed, data() is null and the delete does nothing.
  delete dialog.data();
  return ok;
}
