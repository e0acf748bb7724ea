#pragma once
// TFormListe ("Speichernutzung"): how much of the instrument's memory the firmware uses,
// listed from its linker map file. It does not talk to the instrument.
#include "ui/child_window.h"
#include "firmware/memory_map.h"
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TStrHolder;

class TFormListe : public TChildWindow {
  Q_OBJECT
public:
  TFormListe();

  // Produces the listing from the file in EditMapfile.
  void BTLadenClick();
  void BtExitClick();
  void EditMapfileButtonClick();
  // After a file was chosen: it becomes MapPath, the paths are stored, the listing is made.
  void EditMapfileAfterDialog(const QString &chosen);

  // Whether showing the window produces the listing (off only while its texts are collected).
  bool ListOnShow = true;

  // The file chooser; an empty result means nothing was chosen. Tests replace it.
  std::function<QString(QWidget *parent, const QString &current)> ChooseMapFile;

  QFrame *Panel1 = nullptr;
  QPushButton *BtExit = nullptr;
  QPushButton *BtLaden = nullptr;
  QLabel *Label4 = nullptr;
  QLineEdit *EditMapfile = nullptr;
  QAction *MapfileBrowse = nullptr;
  QPlainTextEdit *Memomap = nullptr;
  // The messages about a damaged map file (shared with the upload window).
  TStrHolder *StrCheck = nullptr;

protected:
  void FormShow() override;
};

// The main window's "Used memory": opens (or brings up) the window with MapPath.
void OpenMemoryMap();
