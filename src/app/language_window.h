#pragma once
// TFormlang: the language editor. The sections of the language data on the left, the lines
// of the selected section on the right; the translator edits them and saves the language
// file. Created once, hidden unless the program runs in collect mode ("-CL").
#include <QMainWindow>
#include <functional>

class QListWidget;
class QPlainTextEdit;

class TFormlang : public QMainWindow {
  Q_OBJECT
public:
  // Open and save dialogs: (parent, caption, preset path, filter) -> chosen path or empty.
  using TFileDialog = std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;
  // Tests replace the dialogs; empty functions restore the standard ones.
  static void SetFileDialogs(TFileDialog open, TFileDialog save);

  explicit TFormlang(QWidget *parent = nullptr);

  // Shows the language data again after they changed. firstSection: the data were loaded
  // anew, so the first section is selected and shown; otherwise sections may have been added
  // (collect mode) and the current selection and the memo stay as they are.
  void ShowLanguageData(bool firstSection);
  // Caption: the language file, or "Sprachverwaltung" while there is none.
  void ShowLanguageFile();

  QListWidget *FormList() const { return formList_; }
  QPlainTextEdit *Memo() const { return memo_; }
  bool Modified() const { return modified_; }

  void FormListClick();
  void MemoChange();
  void ffnen1Click();
  void Speichernals1Click();
  void Speichernals2Click();
  void Ende1Click();
  void MnUpdateClick();
  void Eintraglschen1Click();

private:
  void ShowSection(int index);
  void StoreMemo(int index);
  void Save();

  QListWidget *formList_ = nullptr;
  QPlainTextEdit *memo_ = nullptr;
  int shown_ = -1; // section whose lines the memo holds
  bool modified_ = false;
  bool filling_ = false;
};

// The program's one language editor (created on first use, hidden).
TFormlang &LanguageWindow();
