/*
 * Provides an editor window for the shared language state: a list of section names beside a
 * plain-text editor showing the selected section's lines. Edits stay in the editor until StoreMemo
 * writes them back into LanguageState. That happens on a change of selection, on Updaten and
 * before each save. shown_, modified_ and filling_ track which section the editor holds and
 * whether the user changed it. Open and save go through replaceable dialog functions, and
 * LanguageWindow keeps one lazily created window that is deleted when the application shuts down.
 */
#include "app/language_window.h"
#include "ui/handler_guard.h"
#include "app/language_data.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "link/settings.h"
#include <QCoreApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>

namespace {

// Qt filter syntax: entries are separated by ";;", each with its patterns in parentheses, and the
// second entry matches every file.
const QString FileFilter = "Sprach-Datei -*.lng (*.lng);;Alle Dateien (*)";

// Set by SetFileDialogs; while one is empty, the matching QFileDialog function runs instead.
TFormlang::TFileDialog gOpenDialog;
TFormlang::TFileDialog gSaveDialog;

QString RunOpenDialog(QWidget *parent, const QString &caption, const QString &path, const QString &filter) {
  if (gOpenDialog) return gOpenDialog(parent, caption, path, filter);
  return QFileDialog::getOpenFileName(parent, caption, path, filter);
}

QString RunSaveDialog(QWidget *parent, const QString &caption, const QString &path, const QString &filter) {
  if (gSaveDialog) return gSaveDialog(parent, caption, path, filter);
  return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

// Gives the action an object name so it can be looked up by name, and runs handler through Guarded
// when triggered; window is the connection's context, so the connection ends with the window.
QAction *AddItem(QMenu *menu, const char *name, const QString &caption, TFormlang *window,
                 void (TFormlang::*handler)()) {
  QAction *action = menu->addAction(caption);
  action->setObjectName(name);
  QObject::connect(action, &QAction::triggered, window,
                   [window, handler] { Guarded([&] { (window->*handler)(); }); });
  return action;
}

// QPointer turns null when the window is deleted, so LanguageWindow then builds a new one.
QPointer<TFormlang> gLanguageWindow;

// Deleting a null pointer does nothing, so this has no effect once the window is gone.
void DeleteLanguageWindow() { delete gLanguageWindow.data(); }

} // namespace

void TFormlang::SetFileDialogs(TFileDialog open, TFileDialog save) {
  gOpenDialog = std::move(open);
  gSaveDialog = std::move(save);
}

TFormlang::TFormlang(QWidget *parent) : QMainWindow(parent) {
  setObjectName("Formlang");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowTitle("Sprachverwaltung");

  auto *splitter = new QSplitter(this);
  splitter->setObjectName("Splitter1");
  formList_ = new QListWidget(splitter);
  formList_->setObjectName("FormList");
  memo_ = new QPlainTextEdit(splitter);
  memo_->setObjectName("Memo");
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  splitter->addWidget(formList_);
  splitter->addWidget(memo_);
  // Stretch 3 goes to the editor at index 1, so it takes the extra width when the window grows.
  splitter->setStretchFactor(1, 3);
  setCentralWidget(splitter);
  resize(640, 420);

  QMenu *file = menuBar()->addMenu("Datei");
  file->setObjectName("Datei1");
  AddItem(file, "ffnen1", QString::fromUtf8("Öffnen"), this, &TFormlang::ffnen1Click);
  AddItem(file, "Speichernals1", "Speichern", this, &TFormlang::Speichernals1Click);
  AddItem(file, "Speichernals2", "Speichern als", this, &TFormlang::Speichernals2Click);
  AddItem(file, "Ende1", "Ende", this, &TFormlang::Ende1Click);
  QMenu *text = menuBar()->addMenu("Text");
  text->setObjectName("Text1");
  AddItem(text, "MnUpdate", "Updaten", this, &TFormlang::MnUpdateClick);
  QMenu *list = menuBar()->addMenu("Liste");
  list->setObjectName("Liste1");
  AddItem(list, "Eintraglschen1", QString::fromUtf8("Eintrag löschen"), this,
          &TFormlang::Eintraglschen1Click);

  // A change of row stores pending edits of the shown section and then shows the new one.
  connect(formList_, &QListWidget::currentRowChanged, this, [this] { Guarded([this] { FormListClick(); }); });
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] { MemoChange(); });
}

void TFormlang::ShowLanguageData(bool firstSection) {
  const TFormList &sections = LanguageState().FormList;
  // keep is read before clearing, because clear resets the current row.
  const int keep = firstSection ? -1 : formList_->currentRow();
  {
    // Signals are blocked so rebuilding the list does not run FormListClick, which would store the
    // editor into a section index of the new data.
    const QSignalBlocker block(formList_);
    formList_->clear();
    for (const TLanguageSection &section : sections) formList_->addItem(FromCp1252(section.Name));
    if (keep >= 0 && keep < int(sections.size())) formList_->setCurrentRow(keep);
  }
  if (firstSection) {
    // shown_ and modified_ are reset first so the row change below does not store old editor text
    // into the newly loaded sections; after clear the row is -1, so setting row 0 emits the
    // change.
    shown_ = -1;
    modified_ = false;
    if (!sections.empty())
      formList_->setCurrentRow(0); // shows it through FormListClick
    else
      ShowSection(-1);
  }
}

void TFormlang::ShowLanguageFile() {
  const QString &file = LanguageState().LanguageFile;
  setWindowTitle(file.isEmpty() ? QString("Sprachverwaltung") : file);
}

void TFormlang::FormListClick() {
  // Edits of the section shown so far are kept, not dropped by the change of selection.
  if (modified_) StoreMemo(shown_);
  ShowSection(formList_->currentRow());
}

void TFormlang::MemoChange() {
  if (!filling_) modified_ = true;
}

void TFormlang::ShowSection(int index) {
  const TFormList &sections = LanguageState().FormList;
  QStringList lines;
  if (index >= 0 && index < int(sections.size()))
    for (const QByteArray &line : sections[size_t(index)].Lines) lines << FromCp1252(line);
  // textChanged fires during setPlainText; filling_ keeps MemoChange from counting this as an
  // edit.
  filling_ = true;
  memo_->setPlainText(lines.join('\n'));
  filling_ = false;
  // An out-of-range index shows an empty editor and stays in shown_, which StoreMemo then ignores.
  shown_ = index;
  modified_ = false;
}

void TFormlang::StoreMemo(int index) {
  TFormList &sections = LanguageState().FormList;
  if (index < 0 || index >= int(sections.size())) return;
  // Example: "a\nb\n" becomes lines a and b, "a\n\n" keeps an empty last line, and an empty editor
  // empties the section.
  QString text = memo_->toPlainText();
  QByteArrayList lines;
  if (!text.isEmpty()) {
    if (text.endsWith('\n')) text.chop(1); // a final line break closes the last line
    for (const QString &line : text.split('\n')) lines << ToCp1252(line);
  }
  // The section's lines are replaced wholesale, so lines deleted in the editor leave the data.
  sections[size_t(index)].Lines = lines;
  modified_ = false;
}

void TFormlang::MnUpdateClick() {
  const int row = formList_->currentRow();
  // Without a selected row there is no section to store into, and the user is told.
  if (row < 0) {
    ShowInfo("Kein Formular gew\xE4hlt");
    return;
  }
  StoreMemo(row);
}

void TFormlang::Save() {
  QString error;
  const QString &file = LanguageState().LanguageFile;
  // The whole section list is written to the current file; a failure shows the path and the
  // reason.
  if (!SaveLanguageFile(file, LanguageState().FormList, &error))
    ShowError("Die Datei " + ToCp1252(file) + " kann nicht gespeichert werden: " + ToCp1252(error));
}

void TFormlang::Speichernals1Click() {
  // Pending editor changes are stored first so the saved file includes them.
  if (modified_) MnUpdateClick();
  if (LanguageState().LanguageFile.isEmpty()) {
    Speichernals2Click(); // no file yet: ask for one
    return;
  }
  Save();
}

void TFormlang::Speichernals2Click() {
  if (modified_) MnUpdateClick();
  const QString path = RunSaveDialog(this, "Speichern als", LanguageState().LanguageFile, FileFilter);
  // A cancelled dialog returns an empty path and changes nothing; the new path is kept even when
  // writing to it fails.
  if (path.isEmpty()) return;
  LanguageState().LanguageFile = path;
  Save();
  ShowLanguageFile();
}

void TFormlang::ffnen1Click() {
  const QString &current = LanguageState().LanguageFile;
  // The dialog starts at the current file, or at the program folder when none is set.
  const QString preset = current.isEmpty() ? DefaultProgramFolder() : current;
  const QString path = RunOpenDialog(this, QString::fromUtf8("Öffnen"), preset, FileFilter);
  if (path.isEmpty()) return;
  if (!LoadLanguageFile(path)) {
    // Keep the current file: a later "Speichern" must not write the old texts over it.
    ShowError("Die Datei " + ToCp1252(path) + " kann nicht gelesen werden.");
    return;
  }
  // The file name changes only after a successful load; ShowLanguageData(true) then drops pending
  // edits of the old data and shows the first section.
  LanguageState().LanguageFile = path;
  ShowLanguageData(true);
  ShowLanguageFile();
}

void TFormlang::Ende1Click() { close(); }

void TFormlang::Eintraglschen1Click() {
  const int row = formList_->currentRow();
  TFormList &sections = LanguageState().FormList;
  // With no valid selection nothing is deleted.
  if (row < 0 || row >= int(sections.size())) return;
  sections.erase(sections.begin() + row);
  {
    const QSignalBlocker block(formList_);
    delete formList_->takeItem(row);
    // Row -1 under blocked signals, then ShowSection(-1), clears the editor and modified_, so
    // pending edits of the deleted section are not stored into the section that moves up into its
    // index.
    formList_->setCurrentRow(-1);
  }
  ShowSection(-1);
}

TFormlang &LanguageWindow() {
  // The window has no parent; it is created on first use and again after it has been deleted.
  if (!gLanguageWindow) {
    gLanguageWindow = new TFormlang();
    static bool routineAdded = false;
    // The post routine is registered only once per process; QCoreApplication runs it at its
    // destruction, and that one call deletes whichever window exists then.
    if (!routineAdded) {
      routineAdded = true;
      qAddPostRoutine(DeleteLanguageWindow);
    }
  }
  return *gLanguageWindow;
}
