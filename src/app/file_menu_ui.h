#pragma once
// The main window's "File" menu (load a file into, or save one from, the active child
// window) and one-step initialize (every table window in apply-defaults mode, in a fixed
// order, under the "Automatic" banner). Both walk the window registry.
#include <QString>
#include <QStringList>
#include <functional>

class TFormMain;

// What a file dialog is asked for; the answer is the chosen file name (empty: cancelled).
struct TFileDialogRequest {
  bool Save = false;
  QStringList Filters;   // the seven entries of the filter list
  int FilterIndex = 7;   // 1-based, as the File menu's table gives it
  QString DefaultSuffix; // without the dot; empty: none
  QString Folder;        // the starting folder
};
using TFileDialogHook = std::function<QString(const TFileDialogRequest &)>;
// Tests answer the dialogs themselves; the program shows the platform's file dialogs.
void SetFileDialogHook(TFileDialogHook hook);
// Forgets the starting folders (they are kept for the rest of a run otherwise).
void ResetFileMenu();


void AusDateiladen1Click(TFormMain &main);
void InDateispeichern1Click(TFormMain &main);
// One-step initialize (BtAuto and "One step initialize").
void BtAutoClick(TFormMain &main);
