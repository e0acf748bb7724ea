// The window registry as the main window uses it: every component a window or the shell
// names exists as a menu item or tool button, and one-step initialize runs the tables in
// the documented order.
#include "app/main_window.h"
#include "ui/window_registry.h"
#include "link_fixture.h"
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {
class RegistryTest : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    main = std::make_unique<TFormMain>(*glb);
  }
  void TearDown() override {
    main.reset();
    LinkFixture::TearDown();
  }
  std::unique_ptr<TFormMain> main;
};

TEST_F(RegistryTest, EveryNamedComponentExistsAndOpensItsWindow) {
  EXPECT_TRUE(main->UnknownComponents().isEmpty()) << main->UnknownComponents().join(", ").toStdString();
  for (const TWindowEntry &entry : WindowRegistry())
    for (const QString &name : entry.Components) {
      QObject *item = main->MenuItem(name);
      if (!item) item = main->ToolButton(name);
      EXPECT_TRUE(item) << entry.ClassName.toStdString() << " names " << name.toStdString();
    }
  main->SetOpener("NoSuchItem", [] {});
  EXPECT_EQ(main->UnknownComponents(), QStringList {"NoSuchItem"});

  // The backup items close the "Special" menu, after a separator.
  auto *special = main->menuBar()->findChild<QMenu *>("Special1");
  ASSERT_TRUE(special);
  QStringList names;
  for (QAction *a : special->actions()) names << (a->isSeparator() ? "-" : a->objectName());
  EXPECT_EQ(names.mid(names.size() - 3), QStringList({"-", "MnBackup", "MnRestore"}));
  EXPECT_TRUE(main->MenuItem("MnBackup")->isEnabled());
}

TEST_F(RegistryTest, InitializeRunsTheTablesInTheDocumentedOrder) {
  // Options, adjustments, fuel table, view tables, printer tables, online data set, analog outputs.
  const QStringList windows {"TFormOption",  "TFormadjust", "TFormBrennstoffe", "TFormView",
                             "TFormprinter", "TFormOnline", "TFormAout"};
  const QStringList tables {"options", "adjustments", "fuel", "views", "printer", "dataset", "aout"};
  QStringList sequence, declared, ofWindows;
  for (const TWindowEntry *entry : InitializeSequence()) {
    sequence << entry->ClassName;
    ofWindows << (entry->Table ? entry->Table->Name : QString());
  }
  for (const TTableDeclaration &d : TableDeclarations()) declared << d.Name;
  EXPECT_EQ(sequence, windows);
  EXPECT_EQ(declared, tables);
  EXPECT_EQ(ofWindows, tables);
}
} // namespace
