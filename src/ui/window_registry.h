#pragma once
// The one list of the child windows that the main window opens. Each entry says which menu
// items and tool buttons open the window, how collect mode creates it so that its texts are
// collected, how the File menu loads and saves with it, and its place in one-step
// initialize. The openers, text collection, the File menu and one-step initialize all walk
// this list; a new window adds one TWindowRegistration beside its own code and nothing else.
#include "ui/child_window.h"
#include "link/table_declaration.h"
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct TWindowEntry {
  QString ClassName;      // the window class ("TFormadjust"); the File menu finds the active one by it
  QStringList Components; // menu items and tool buttons that open the window
  std::function<void()> Open;
  // Creates the window once and closes it again: its texts are collected as it is shown.
  std::function<void()> Collect;

  // One-step initialize: the opener in apply-defaults mode, run in ascending order (0: not part).
  int InitializeOrder = 0;
  std::function<void()> Initialize;

  // File menu: the filter index of the file dialogs (1 to 7), the default extensions and the
  // window's operations. Windows without them get "All Files" and nothing happens.
  int FilterIndex = 7;
  QString LoadExtension;
  QString SaveExtension;
  std::function<void(TChildWindow *window, const QString &path)> Load;
  std::function<void(TChildWindow *window, const QString &path)> Save;
  bool SaveAsksBeforeOverwrite = true; // the memory directory decides itself
  bool SaveStartsInMeasPath = false;   // the memory directory's saves start in MeasPath

  // The configuration table the window shows (nullptr for other windows).
  const TTableDeclaration *Table = nullptr;
};

QList<TWindowEntry> &WindowRegistry();
// The entry of the configuration table of that name, or nullptr.
const TWindowEntry *FindTableEntry(const QString &tableName);
// The entry of a window class, or nullptr.
const TWindowEntry *FindWindowEntry(const QString &className);
// The entries of one-step initialize, in their order.
QList<const TWindowEntry *> InitializeSequence();

struct TWindowRegistration {
  explicit TWindowRegistration(TWindowEntry entry);
};

// Child windows collect their texts when they are shown; they are closed again at once.
template <class W> void CollectChildWindow() {
  W *window = CreateOrShow<W>();
  window->close();
}

// The entry of a table window W (with ReadTableFile/WriteTableFile) showing the declared table
// tableName: the class name comes from W's meta object, the file extension, default file
// and place in one-step initialize from the table's declaration. opener(bool) opens the
// window, in apply-defaults mode when its argument is true.
template <class W>
TWindowEntry TableWindowEntry(const QString &tableName, const QStringList &components, void (*opener)(bool),
                              int filterIndex) {
  const TTableDeclaration *table = FindTableDeclaration(tableName);
  if (!table) qFatal("no table declared as %s", qPrintable(tableName));
  TWindowEntry entry;
  entry.ClassName = QString::fromLatin1(W::staticMetaObject.className());
  entry.Components = components;
  entry.Open = [opener] { opener(false); };
  entry.Collect = [] { CollectChildWindow<W>(); };
  entry.InitializeOrder = InitializePlace(tableName);
  entry.Initialize = [opener] { opener(true); };
  entry.FilterIndex = filterIndex;
  entry.LoadExtension = table->Extension;
  entry.SaveExtension = table->Extension;
  entry.Load = [](TChildWindow *window, const QString &path) {
    if (auto *w = qobject_cast<W *>(window)) w->ReadTableFile(path);
  };
  entry.Save = [](TChildWindow *window, const QString &path) {
    if (auto *w = qobject_cast<W *>(window)) w->WriteTableFile(path);
  };
  entry.Table = table;
  return entry;
}

// The main window's menus and their items, and its tool buttons, in their order. The main
// window creates exactly these; window entries and the shell's own handlers name them, and
// a name that is not here is a fault a test finds.
struct TMenuDescription {
  QString Name; // component name of the menu
  QString Caption;
};
struct TComponentDescription {
  QString Name;    // component name of the menu item or tool button
  QString Menu;    // the menu it belongs to; empty for a tool button
  QString Caption; // "\n" breaks a tool button's caption
  QString Hint;    // tool buttons
  bool SeparatorBefore = false;
  int Left = 0; // tool buttons: left edge at 96 dpi
  QColor Tile;  // tool buttons: the colour of the tile behind
};
const QList<TMenuDescription> &MainMenus();
const QList<TComponentDescription> &MainComponents();
const TComponentDescription *FindComponent(const QString &name);
