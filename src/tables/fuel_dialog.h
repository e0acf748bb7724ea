#pragma once
// TFormBrennstoffdialog ("Fuel Data"): the fuel record editor. It shows one record in ten
// edits in four framed boxes and tells whether the user changed any of them. The
// description takes at most 30 characters and no ";" or line break.
#include "tables/fuel_model.h"
#include <QDialog>

class QLineEdit;
class QPushButton;

class TFormBrennstoffdialog : public QDialog {
  Q_OBJECT
public:
  explicit TFormBrennstoffdialog(QWidget *parent = nullptr);

  // Shows the record; read-only edits have the button-face colour.
  void Bind(const TFuelRecord &record, bool readOnly);
  // The bound record with the edits' values (N unchanged).
  TFuelRecord Record() const;
  // The user typed into at least one edit.
  bool Changed() const { return changed_; }

  QLineEdit *dbEditId = nullptr;
  QLineEdit *DBEdit1 = nullptr; // Description
  QLineEdit *DBEdit2 = nullptr; // Co2Max
  QLineEdit *DBEdit3 = nullptr; // A2
  QLineEdit *DBEdit4 = nullptr; // B
  QLineEdit *DBEdit5 = nullptr; // RefO2
  QLineEdit *DBEdit7 = nullptr; // Vatr
  QLineEdit *DBEdit8 = nullptr; // Vaf
  QLineEdit *DBEdit6 = nullptr; // HU
  QLineEdit *DBEdit9 = nullptr; // Special
  QPushButton *BtCancel = nullptr;
  QPushButton *BtOk = nullptr;

protected:
  void showEvent(QShowEvent *event) override;

private:
  QList<QLineEdit *> Edits() const;

  TFuelRecord record_;
  bool changed_ = false;
};
