/*
 * Keeps a program-wide list of window entries and fixed descriptions of the main window's menus,
 * tool buttons and menu items, and looks them up by name. Each TWindowRegistration object appends
 * one entry to the list, which is created on first use. The lookups scan that list, and
 * InitializeSequence orders the entries that take part by InitializeOrder. MainMenus and
 * MainComponents are built once, on their first call. The Menu field of each menu item names one
 * of the MainMenus entries.
 */
#include "ui/window_registry.h"
#include <algorithm>

// The list is a function-local static, so it exists from the first call on. A registration made
// while another translation unit is being statically initialized therefore finds it ready,
// whatever order those units start in.
QList<TWindowEntry> &WindowRegistry() {
  static QList<TWindowEntry> entries;
  return entries;
}

// This is a linear scan. If two entries share a class name, the one registered first is returned,
// and nullptr means no entry matched.
const TWindowEntry *FindWindowEntry(const QString &className) {
  for (const TWindowEntry &entry : WindowRegistry())
    if (entry.ClassName == className) return &entry;
  return nullptr;
}

// Entries without a Table are skipped. As in FindWindowEntry, the first match wins and nullptr
// means none.
const TWindowEntry *FindTableEntry(const QString &tableName) {
  for (const TWindowEntry &entry : WindowRegistry())
    if (entry.Table && entry.Table->Name == tableName) return &entry;
  return nullptr;
}

// Entries with an InitializeOrder of 0 or less are left out. The stable sort keeps registration
// order among equal values: A(2), B(0), C(1), D(1) gives C, D, A.
QList<const TWindowEntry *> InitializeSequence() {
  QList<const TWindowEntry *> sequence;
  for (const TWindowEntry &entry : WindowRegistry())
    if (entry.InitializeOrder > 0) sequence << &entry;
  std::stable_sort(sequence.begin(), sequence.end(), [](const TWindowEntry *a, const TWindowEntry *b) {
    return a->InitializeOrder < b->InitializeOrder;
  });
  return sequence;
}

// Nothing checks for duplicates, so registering a class name twice adds a second entry that the
// lookups never reach.
TWindowRegistration::TWindowRegistration(TWindowEntry entry) { WindowRegistry().append(std::move(entry)); }

const QList<TMenuDescription> &MainMenus() {
  static const QList<TMenuDescription> menus {
      {"File1", "File"},
      {"Functions1", "Functions"},
      {"Windows1", "Windows"},
      {"Configurations1", "Configurations"},
      {"Help1", "?"},
      {"Special1", "Special"},
      {"Language1", "&Language"}, // filled by the language module
  };
  return menus;
}

namespace {
// Tool sets only the fields a tool button uses: caption, hint, horizontal position and tile
// colour. It leaves Menu empty.
TComponentDescription Tool(const QString &name, const QString &caption, const QString &hint, int left,
                           const QColor &tile) {
  TComponentDescription c;
  c.Name = name;
  c.Caption = caption;
  c.Hint = hint;
  c.Left = left;
  c.Tile = tile;
  return c;
}

// Item sets the owning menu and whether a separator comes first. It leaves Left, Hint and Tile at
// their defaults.
TComponentDescription Item(const QString &name, const QString &menu, const QString &caption,
                           bool separatorBefore = false) {
  TComponentDescription c;
  c.Name = name;
  c.Menu = menu;
  c.Caption = caption;
  c.SeparatorBefore = separatorBefore;
  return c;
}
} // namespace

const QList<TComponentDescription> &MainComponents() {
  // Tool buttons step about 70 pixels to the right each. The Menu value of every item matches a
  // name in MainMenus, and no item uses Language1.
  static const QList<TComponentDescription> components {
      // Tool buttons, left to right.
      Tool("BtExit", "EXIT", "Exit Program", 6, QColor(0, 128, 0)),
      Tool("BtData", "Measured\nData", "Open window measured data", 86, QColor(166, 202, 240)),
      Tool("btDataView", "Online\ndata view", "Open window online data", 156, QColor(224, 255, 255)),
      Tool("BtFueltable", "Fuel\nTable", "Open window fuel table", 226, QColor(255, 255, 0)),
      Tool("BtviewTable", "View\nTables", "Open window view tables", 296, QColor(255, 255, 0)),
      Tool("btPrinttable", "Printer\nTables", "Open window printer tables", 366, QColor(255, 255, 0)),
      Tool("BtOnlineData", "Online\ndata set", "Open window online data", 436, QColor(255, 255, 0)),
      Tool("BtAuto", "One step\ninitialize", "Start one step initialize", 508, QColor(192, 192, 192)),
      Tool("BtOptions", "Options", "Open option window", 579, QColor(192, 192, 192)),
      // Menu items, menu by menu.
      Item("AusDateiladen1", "File1", "Load from file"),
      Item("InDateispeichern1", "File1", "Save to File"),
      Item("Beenden1", "File1", "Close", true),
      Item("OnlineView1", "Functions1", "Online display"),
      Item("MeasuredData1", "Functions1", "Measured Data", true),
      Item("MnFuel", "Functions1", "Fuel table"),
      Item("Mnview", "Functions1", "View tables"),
      Item("MnPrint", "Functions1", "Print tables"),
      Item("AnalogOutputs1", "Functions1", "Analog Outputs"),
      Item("Adjustments1", "Functions1", "Adjustments"),
      Item("MnScreen", "Functions1", "Screen dump", true),
      Item("MnProgram", "Functions1", "Program Upload", true),
      Item("Anordnen1", "Windows1", "Position"),
      Item("MnComport", "Configurations1", "Comport"),
      Item("Files1", "Configurations1", "Files"),
      Item("MnBreakNoanswer", "Configurations1", "Break at no answer", true),
      Item("Cleanregistrysettings1", "Configurations1", "Reset windows setting"),
      Item("Proginfo1", "Help1", "Proginfo"),
      Item("VisitQMRWeb1", "Help1", "Visit QMR on Web"),
      Item("Usedmemory1", "Special1", "Used memory"),
      Item("MnTerminal", "Special1", "Terminal"),
      Item("Kommunikation1", "Special1", "Communication diagnostic"),
      Item("Autoadjust1", "Special1", "One step initialize"),
      Item("options1", "Special1", "Options"),
      Item("MnBackup", "Special1", "Backup instrument...", true),
      Item("MnRestore", "Special1", "Restore instrument..."),
  };
  return components;
}

// QString comparison is case-sensitive, so "BtData" and "btDataView" stay distinct. Returns
// nullptr for an unknown name.
const TComponentDescription *FindComponent(const QString &name) {
  for (const TComponentDescription &c : MainComponents())
    if (c.Name == name) return &c;
  return nullptr;
}
