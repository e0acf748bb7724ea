// Applying language texts to widgets and collecting them from widgets.
//
// Components are found by objectName among the window's own descendants: the walk does not
// enter other windows (MDI child windows inside the main window, dialogs parented to a
// window), so a main window's "Label1" is never confused with a child window's.
#include "ui/components_ui.h"
#include "ui/handler_guard.h"
#include "app/language.h"
#include "app/language_data.h"
#include "app/language_window.h"
#include "app/toolkit_translation_ui.h"
#include "common/str_holder.h"
#include "common/text_helpers.h"
#include "common/user_dialogs.h"
#include "common/win1252.h"
#include "link/glb.h"
#include "link/settings.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QTableView>
#include <QTreeView>
#include <optional>

namespace {

// Set by tests; while unset, the real arguments without the program's name are used.
std::optional<QStringList> gParameters;
QStringList gFlagSwitches;
QStringList gValueSwitches;
// Sections whose bad list index has been reported since the language data were last loaded.
QSet<QByteArray> gReported;

// The program's own switches are removed, so the first element is the first argument that is not
// one of them.
QStringList Parameters() {
  return WithoutProgramSwitches(gParameters ? *gParameters : QCoreApplication::arguments().mid(1),
                                gFlagSwitches, gValueSwitches);
}

// Language texts are Windows-1252 bytes with CRLF line ends; widgets get Unicode with LF.
QString WidgetText(const QByteArray &text) { return FromCp1252(text).replace("\r\n", "\n"); }

// The section of a window is named after BaseName of its objectName.
QByteArray WindowBaseName(const QWidget *window) { return BaseName(ToCp1252(window->objectName())); }

// --- The window's components ----------------------------------------------------------------

bool IsOtherWindow(const QObject *object) {
  // MDI sub-windows and top-level widgets count as other windows; menus are top-level popups but
  // stay part of the window that owns them.
  const auto *widget = qobject_cast<const QWidget *>(object);
  if (!widget) return false;
  if (qobject_cast<const QMdiSubWindow *>(widget)) return true;
  return widget->isWindow() && !qobject_cast<const QMenu *>(widget); // menus are popups
}

// The language menu's items name the language files found at run time: they are data, not
// texts of the program, so language files neither collect nor set them.
const char *const LanguageEntryMark = "languageEntry";

// Objects without the property are not language entries.
bool IsLanguageEntry(const QObject *object) { return object->property(LanguageEntryMark).toBool(); }

// Depth first, each object before its children; a skipped object's children are skipped too.
void Walk(const QObject *parent, QList<QObject *> &out) {
  for (QObject *child : parent->children()) {
    if (IsOtherWindow(child) || IsLanguageEntry(child)) continue;
    out.append(child);
    Walk(child, out);
  }
}

// All components of the window in creation order (children before their own children).
QList<QObject *> Components(QWidget *window) {
  QList<QObject *> out;
  Walk(window, out);
  // Actions added to the window but not among its children come last, each only once.
  for (QAction *action : window->actions())
    if (!out.contains(action) && !IsLanguageEntry(action)) out.append(action);
  return out;
}

// TImage objects are not treated as labels: they get no caption, only a hint.
bool IsLabel(const QObject *o) { return qobject_cast<const QLabel *>(o) && !qobject_cast<const TImage *>(o); }
bool IsCheckBox(const QObject *o) { return qobject_cast<const QCheckBox *>(o); }
// Check boxes have their own pass and order, so they are not buttons here.
bool IsButton(const QObject *o) { return qobject_cast<const QAbstractButton *>(o) && !IsCheckBox(o); }
bool IsGrid(const QObject *o) { return qobject_cast<const QTableView *>(o); }
// Every item view except table views, tree views included.
bool IsListView(const QObject *o) { return qobject_cast<const QAbstractItemView *>(o) && !IsGrid(o); }
// Grids and report (detail) views: their column titles are texts.
QAbstractItemModel *TitledModel(const QObject *o) {
  if (auto *grid = qobject_cast<const QTableView *>(o)) return grid->model();
  if (auto *report = qobject_cast<const QTreeView *>(o)) return report->model();
  return nullptr;
}

// --- Applying ---------------------------------------------------------------------------------

void SetCaption(QObject *o, const QString &text) {
  // The label test comes first, so a TImage never gets a caption; objects of other kinds ignore
  // caption lines.
  if (IsLabel(o))
    static_cast<QLabel *>(o)->setText(text);
  else if (auto *button = qobject_cast<QAbstractButton *>(o))
    button->setText(text);
  else if (auto *group = qobject_cast<QGroupBox *>(o))
    group->setTitle(text);
  else if (auto *action = qobject_cast<QAction *>(o))
    action->setText(text);
  else if (auto *menu = qobject_cast<QMenu *>(o))
    menu->setTitle(text);
}

// Only actions and these widget kinds take a hint; others ignore the line.
void SetHint(QObject *o, const QString &text) {
  if (auto *action = qobject_cast<QAction *>(o))
    action->setToolTip(text);
  else if (qobject_cast<QAbstractButton *>(o) || qobject_cast<TImage *>(o) ||
           qobject_cast<QAbstractItemView *>(o) || qobject_cast<QGroupBox *>(o) ||
           qobject_cast<QComboBox *>(o))
    static_cast<QWidget *>(o)->setToolTip(text);
}

// Lines for objects that are not combo boxes are ignored and count as good; an index outside the
// current items counts as bad.
bool SetItem(QObject *o, int index, const QString &text) {
  auto *combo = qobject_cast<QComboBox *>(o);
  if (!combo) return true;
  if (index < 0 || index >= combo->count()) return false;
  combo->setItemText(index, text);
  return true;
}

// A table or tree view without a model, or an index past its columns, is bad; other objects ignore
// the line.
bool SetTitle(QObject *o, int index, const QString &text) {
  if (!qobject_cast<QTableView *>(o) && !qobject_cast<QTreeView *>(o)) return true;
  QAbstractItemModel *model = TitledModel(o);
  if (!model || index < 0 || index >= model->columnCount()) return false;
  model->setHeaderData(index, Qt::Horizontal, text);
  return true;
}

// Strings[0] starts the list afresh, and gaps are filled with empty strings. For example, lines
// Strings[0]=a and Strings[2]=c give ["a"], then ["a", ""], then ["a", "", "c"]. Strings keep
// their raw bytes, without conversion.
bool SetString(QObject *o, int index, const QByteArray &text) {
  auto *holder = qobject_cast<TStrHolder *>(o);
  if (!holder) return true;
  if (index < 0) return false;
  QByteArrayList &strings = holder->Strings();
  if (index == 0) strings.clear();
  // Blank texts are never collected, so a file may skip an index: keep later strings at
  // their own index instead of moving them up.
  while (strings.size() < index) strings.append(QByteArray());
  if (index < strings.size())
    strings[index] = text;
  else
    strings.append(text);
  return true;
}

using TComponentIndex = QHash<QString, QObject *>;

// Keyed by lower-case name, so lookups ignore case; of two components with the same name the first
// in creation order wins, and unnamed ones are left out.
TComponentIndex IndexComponents(QWidget *window) {
  TComponentIndex index;
  for (QObject *o : Components(window)) {
    const QString name = o->objectName().toLower();
    if (!name.isEmpty() && !index.contains(name)) index.insert(name, o);
  }
  return index;
}

bool ApplyLine(QWidget *window, const QByteArray &baseName, const TComponentIndex &components,
               const QByteArray &line) {
  // ClassifyProperty also fills in the list index of Item, Title and Strings lines.
  const TLanguageLine parsed = ParseLanguageLine(line);
  int index = 0;
  const TLanguageProperty kind = ClassifyProperty(parsed.Property, index);
  // A caption line naming the window's own base name sets the window title, before any component
  // lookup.
  if (kind == TLanguageProperty::Caption && parsed.Component == baseName) {
    window->setWindowTitle(WidgetText(parsed.Text));
    return true;
  }
  // Lines without a component, or naming one the window lacks, are ignored and not reported.
  if (parsed.Component.isEmpty()) return true;
  QObject *o = components.value(FromCp1252(parsed.Component).toLower());
  if (!o) return true;
  switch (kind) {
  case TLanguageProperty::Caption: SetCaption(o, WidgetText(parsed.Text)); return true;
  case TLanguageProperty::Hint: SetHint(o, WidgetText(parsed.Text)); return true;
  case TLanguageProperty::Item: return SetItem(o, index, WidgetText(parsed.Text));
  case TLanguageProperty::Title: return SetTitle(o, index, WidgetText(parsed.Text));
  // Strings are stored as the file's bytes, not as widget text.
  case TLanguageProperty::Strings: return SetString(o, index, parsed.Text);
  case TLanguageProperty::Other: return true;
  }
  return true;
}

// --- Collecting -------------------------------------------------------------------------------

QByteArray Key(const QObject *o, const char *property) { return ToCp1252(o->objectName()) + property; }

QByteArray Bytes(const QString &text) { return ToCp1252(text); }

// --- Language menu ------------------------------------------------------------------------------

QMenu *LanguageMenu(QWidget *window) {
  // The first component named "Language1" that is a menu, or an action with a submenu.
  for (QObject *o : Components(window)) {
    if (o->objectName() != "Language1") continue;
    if (auto *menu = qobject_cast<QMenu *>(o)) return menu;
    if (auto *action = qobject_cast<QAction *>(o); action && action->menu()) return action->menu();
  }
  return nullptr;
}

void BuildLanguageMenu(QWidget *window) {
  QMenu *menu = LanguageMenu(window);
  // A menu that already has items is left alone, so repeated translations do not add the languages
  // twice.
  if (!menu || !menu->actions().isEmpty()) return;
  TLanguageState &state = LanguageState();
  state.LanguageTable = ScanLanguages(DefaultProgramFolder());
  QPointer<QWidget> guarded = window;
  // Added last to first, each with its 1-based number as data; ChooseLanguage maps it back with
  // number - 1. For example, the third language (k = 2) carries 3.
  for (int k = int(state.LanguageTable.size()) - 1; k >= 0; --k) {
    auto *item = new QAction(FromCp1252(state.LanguageTable[k].Name), menu);
    item->setObjectName("MnSprache" + QString::number(k));
    item->setData(k + 1);
    // Marked so that Walk and Components skip the item: its caption is neither collected nor
    // translated.
    item->setProperty(LanguageEntryMark, true);
    menu->addAction(item);
    // LangMenueHandler: the item's caption and number.
    QObject::connect(item, &QAction::triggered, menu, [item, guarded] {
      Guarded([&] {
        if (guarded) ChooseLanguage(ToCp1252(item->text()), item->data().toInt(), guarded);
      });
    });
  }
}

void ShowEditorState(bool dataLoaded) {
  TFormlang &editor = LanguageWindow();
  editor.ShowLanguageData(dataLoaded);
  editor.ShowLanguageFile();
  // The editor window appears only in collect mode, though its contents are refreshed either way.
  if (LanguageState().CollectMode) editor.show();
}

// Clearing gReported lets bad lines of the newly loaded data be reported again.
void ReloadLanguageSettings() {
  LoadLanguageSettings(Parameters(), DefaultProgramFolder());
  InstallToolkitTranslationsFor(LanguageState().LanguageFile, LanguageState().LanguageName);
  gReported.clear();
  ShowEditorState(true);
}

} // namespace

void SetLanguageParameters(const QStringList &parameters) { gParameters = parameters; }

void SetProgramSwitches(const QStringList &flagSwitches, const QStringList &valueSwitches) {
  gFlagSwitches = flagSwitches;
  gValueSwitches = valueSwitches;
}

void ResetLanguageModule() {
  gParameters.reset();
  gReported.clear();
  ResetLanguageState();
  InstallToolkitTranslations({}); // Qt's own texts back to English
}

bool ApplyLanguageLine(QWidget *window, const QByteArray &line) {
  // Builds the component index for this one line; TranslateWindow builds it once for a whole
  // section.
  return ApplyLine(window, WindowBaseName(window), IndexComponents(window), line);
}

void CollectTexts(QWidget *window) {
  const QByteArray baseName = WindowBaseName(window);
  TFormList &formList = LanguageState().FormList;
  // The window's section is looked up, or appended empty when there is none.
  int number = FindSection(formList, baseName);
  if (number < 0) {
    formList.push_back({baseName, {}});
    number = int(formList.size()) - 1;
  }
  TLanguageSection &section = formList[size_t(number)];
  const QList<QObject *> components = Components(window);
  // Each pass visits the components in creation order; together they fix the file's order.
  auto pass = [&](auto &&visit) {
    // Unnamed components and names beginning with "qt_" are left out of every pass.
    for (QObject *o : components)
      if (!o->objectName().isEmpty() && !o->objectName().startsWith("qt_")) visit(o);
  };
  auto add = [&](const QByteArray &key, const QByteArray &text) { CollectLine(section, key, text); };

  // The window's own caption is collected first, then each kind of component in its own pass.
  add(baseName + ".Caption", Bytes(window->windowTitle()));
  pass([&](QObject *o) {
    if (IsLabel(o)) add(Key(o, ".Caption"), Bytes(static_cast<QLabel *>(o)->text()));
  });
  pass([&](QObject *o) {
    if (!IsButton(o)) return;
    auto *button = static_cast<QAbstractButton *>(o);
    add(Key(o, ".Caption"), Bytes(button->text()));
    add(Key(o, ".Hint"), Bytes(button->toolTip()));
  });
  pass([&](QObject *o) {
    if (auto *group = qobject_cast<QGroupBox *>(o)) add(Key(o, ".Caption"), Bytes(group->title()));
  });
  pass([&](QObject *o) {
    // Separators have no text to collect.
    if (auto *action = qobject_cast<QAction *>(o); action && !action->isSeparator())
      add(Key(o, ".Caption"), Bytes(action->text()));
    else if (auto *menu = qobject_cast<QMenu *>(o))
      add(Key(o, ".Caption"), Bytes(menu->title()));
  });
  pass([&](QObject *o) {
    if (!IsCheckBox(o)) return;
    auto *box = static_cast<QCheckBox *>(o);
    // For check boxes the hint is collected before the caption, the reverse of buttons.
    add(Key(o, ".Hint"), Bytes(box->toolTip()));
    add(Key(o, ".Caption"), Bytes(box->text()));
  });
  pass([&](QObject *o) {
    if (auto *image = qobject_cast<TImage *>(o)) add(Key(o, ".Hint"), Bytes(image->toolTip()));
  });
  pass([&](QObject *o) {
    if (IsListView(o)) add(Key(o, ".Hint"), Bytes(static_cast<QWidget *>(o)->toolTip()));
  });
  pass([&](QObject *o) {
    auto *combo = qobject_cast<QComboBox *>(o);
    if (!combo) return;
    add(Key(o, ".Hint"), Bytes(combo->toolTip()));
    for (int n = 0; n < combo->count(); ++n)
      add(Key(o, ".Item[") + QByteArray::number(n) + ']', Bytes(combo->itemText(n)));
  });
  pass([&](QObject *o) {
    auto *holder = qobject_cast<TStrHolder *>(o);
    if (!holder) return;
    const QByteArrayList &strings = holder->Strings();
    for (int n = 0; n < strings.size(); ++n)
      add(Key(o, ".Strings[") + QByteArray::number(n) + ']', strings[n]);
  });
  pass([&](QObject *o) {
    QAbstractItemModel *model = TitledModel(o);
    if (!model) return;
    for (int n = 0; n < model->columnCount(); ++n)
      add(Key(o, ".Title[") + QByteArray::number(n) + ']',
          Bytes(model->headerData(n, Qt::Horizontal).toString()));
  });
}

void TranslateWindow(QWidget *window) {
  // A null window or one without a base name is left untranslated.
  if (!window) return;
  const QByteArray baseName = WindowBaseName(window);
  if (baseName.isEmpty()) return;
  BuildLanguageMenu(window); // only the main window has the "Language1" menu
  TLanguageState &state = LanguageState();
  // Collecting comes before applying, so the section receives the window's own texts, not
  // translated ones.
  if (state.CollectMode) {
    CollectTexts(window);
    LanguageWindow().ShowLanguageData(false);
  }
  const int number = FindSection(state.FormList, baseName);
  // A window without a section keeps its texts.
  if (number < 0) return;
  // A copy: an error box runs the event loop, and the editor may change the data meanwhile.
  const QByteArrayList lines = state.FormList[size_t(number)].Lines;
  const TComponentIndex components = IndexComponents(window);
  QByteArray firstBadLine;
  for (const QByteArray &line : lines)
    if (!ApplyLine(window, baseName, components, line) && firstBadLine.isNull()) firstBadLine = line;
  // Reported once per section, case-folded, until the language settings are loaded again.
  if (!firstBadLine.isNull() && !gReported.contains(UpperFold(baseName))) {
    gReported.insert(UpperFold(baseName));
    // The line is cut to its first 100 bytes in the message.
    ShowError("Language file: list index out of bounds in section [" + baseName +
              "]: " + firstBadLine.left(100));
  }
}

namespace {
// Loads the language settings on the first call, then translates the window (and, in
// collect mode, collects its texts). Installed for every window at program start.
void ApplyLanguageToWindow(QWidget *window) {
  // Only the first call loads the settings; after that each window is only translated.
  if (!LanguageState().Loaded) ReloadLanguageSettings();
  TranslateWindow(window);
}

// Registered during static initialization; the comma expression only gives the registration a bool
// to initialize.
[[maybe_unused]] const bool gInstalled = (InstallLanguageModule({ApplyLanguageToWindow, CurrentLanguageName}), true);
} // namespace

void ChooseLanguage(const QByteArray &name, int number, QWidget *mainWindow) {
  TLanguageState &state = LanguageState();
  const QString languageName = FromCp1252(name);
  // The number is looked up in the table the menu was built from, before the rescan; a number out
  // of range gives an empty file name.
  const QString fileName = number >= 1 && number <= state.LanguageTable.size()
                               ? state.LanguageTable[number - 1].FileName
                               : QString();
  state.LanguageTable = ScanLanguages(DefaultProgramFolder());
  // Kept here as well, so the choice also holds when there is no settings store to read back.
  state.LanguageName = languageName;
  state.LanguageFile = fileName;
  // The settings store is written only when its Main key already exists.
  if (MainKeyExists()) {
    auto store = OpenSettingsStore();
    store->beginGroup("Main");
    store->setValue("languagefile", fileName);
    store->setValue("Language", languageName);
  }
  // The link object writes "languagefile" with its other settings: it must write this choice.
  if (TGlb *glb = TGlb::Instance()) {
    glb->Settings.LanguageFile = fileName;
    glb->Settings.Language = languageName;
  }
  // The settings are reloaded before the main window is translated, so it gets the new language.
  ReloadLanguageSettings();
  TranslateWindow(mainWindow);
}
