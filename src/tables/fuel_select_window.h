#pragma once
// TFormSelect ("Select Country"): the list of the country tables in the program folder's
// "Default" folder. A double click on a name chooses it (DefaultFuelName) and closes the
// window; a double click beside the names chooses "Default_fuel" and leaves the window
// open; closing it before any choice chooses "Default_fuel". Created once at program
// start, hidden; the fuel window shows it modally.
#include <QDialog>

class QListWidget;

class TFormSelect : public QDialog {
  Q_OBJECT
public:
  explicit TFormSelect(QWidget *parent = nullptr);

  // Fills the list from the folder ("Default" below the program folder).
  void FillList(const QString &folder);
  // A double click at this list position (viewport coordinates).
  void Memo1DblClick(const QPoint &position);

  QListWidget *Memo1 = nullptr;

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void done(int result) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
};

// The program's one country selection window (created hidden on first use; the program
// entry creates it at start).
TFormSelect &SelectCountryWindow();
