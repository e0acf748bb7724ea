#pragma once
// A configuration table as data: its name, its table file (extension, default file, reader
// and writer), its transfers and its place in the one-step-initialize order. The windows,
// the command line and backup/restore all work from these declarations, so every table is
// read, sent, loaded and saved the same way wherever it is used. Core only: no widgets.
#include "link/transfer_plan.h"
#include <QList>
#include <QString>
#include <functional>
#include <memory>

struct TFileReport; // what a table file reader found (tables/table_file.h)

// One table's contents behind a common face.
class TTableData {
public:
  virtual ~TTableData() = default;
  // Reads the table from the instrument; Complete() when every answer came in its shape.
  virtual TTransferResult Read(TGlb &glb) = 0;
  // Sends the table; every write decides, so Complete() means every write was acknowledged.
  virtual TTransferResult Send(TGlb &glb) = 0;
  virtual bool ReadFile(const QString &path) = 0;
  virtual bool WriteFile(const QString &path) const = 0;
};

struct TTableDeclaration {
  QString Name;        // "adjustments": the table's file in a backup is Name + Extension
  QByteArray Title;    // "Adjustments", as messages name the table
  QString Extension;   // ".atb"
  QString DefaultFile; // below the program folder, as written ("default\\x.atb"); empty: none
  // Restored only when asked for explicitly (the options: a restore never writes them unasked).
  bool OnlyOnRequest = false;
  std::function<std::unique_ptr<TTableData>()> Create;

  QString BackupFile() const { return Name + Extension; }
};

// Every configuration table, in the one-step-initialize order.
const QList<TTableDeclaration> &TableDeclarations();
// The declaration of that name, or nullptr.
const TTableDeclaration *FindTableDeclaration(const QString &name);
// The place of the table in the one-step-initialize order, from 1; 0 when not declared.
int InitializePlace(const QString &name);

// A table's functions on its own model type; TableData<M>() wraps them in a TTableData.
template <class M> struct TTableFunctions {
  std::function<TTransferResult(TGlb &, M &)> Read;
  std::function<TTransferResult(TGlb &, const M &)> Send;
  // The models' own file functions: a reader reports why it failed, a writer says why.
  std::function<bool(const QString &, M &, TFileReport *)> ReadFile;
  std::function<bool(const QString &, const M &, QString *)> WriteFile;
};

template <class M> class TTableDataOf : public TTableData {
public:
  explicit TTableDataOf(TTableFunctions<M> f) : f_(std::move(f)) {}
  TTransferResult Read(TGlb &glb) override {
    M fresh {}; // a failed read never leaves a half-old table behind
    const TTransferResult result = f_.Read(glb, fresh);
    Model = fresh;
    return result;
  }
  TTransferResult Send(TGlb &glb) override { return f_.Send(glb, Model); }
  bool ReadFile(const QString &path) override { return f_.ReadFile(path, Model, nullptr); }
  bool WriteFile(const QString &path) const override { return f_.WriteFile(path, Model, nullptr); }

  M Model {};

private:
  TTableFunctions<M> f_;
};

// Runs a plan with every block decisive: a send counts only when every write was answered.
TTransferResult RunPlanAllDecisive(TGlb &glb, TTransferPlan plan);

// A read and a send made from the model's plan functions.
template <class M> std::function<TTransferResult(TGlb &, M &)> ReadByPlan(TTransferPlan (*plan)(M &)) {
  return [plan](TGlb &glb, M &model) {
    TTransferPlan p = plan(model);
    return RunPlan(glb, p);
  };
}
template <class M>
std::function<TTransferResult(TGlb &, const M &)> SendByPlan(TTransferPlan (*plan)(const M &)) {
  return [plan](TGlb &glb, const M &model) { return RunPlanAllDecisive(glb, plan(model)); };
}
