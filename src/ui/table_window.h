#pragma once
// TTableWindow: what the configuration table windows share. Each table window binds its
// controls to its model and runs the model's transfer plans through RunPlan, which owns
// the handler boundary: the error guard, the disabled panel and busy cursor, the no-answer
// path inside the bracket, and the check that the window is still open afterwards.

// How a window takes the no-answer path when a decisive answer failed.
struct TNoAnswerRule {
  bool ErrorBox = false;            // an error box instead of an information box
  bool CloseOnLoginFailure = false; // a failed login closes whatever "Break at no answer" says
  bool StayOpen = false;            // the window stays open whatever "Break at no answer" says
};
#include "ui/child_window.h"
#include "ui/shell.h"
#include "link/transfer_plan.h"
#include <QPointer>

class QPushButton;
class TGlb;
class TImage;
class TStrHolder;

class TTableWindow : public TChildWindow {
  Q_OBJECT
public:
  TTableWindow(const QString &objectName, const QString &section, const QByteArray &caption);

  // Reads the table from the instrument ("Refresh").
  virtual void BtRefreshClick() = 0;
  // Writes the table to the instrument.
  virtual void BtSendClick() = 0;
  // Reads the window's default table file into it; nothing is sent.
  virtual void LoadDefaultTable();
  // The default table file below the program folder, as written ("default\\x.atb"), from
  // the table's declaration; empty when the table has none.
  QString DefaultTableFile() const;
  // Table file operations; they report "Read error"/"Write error" themselves.
  virtual void ReadTableFile(const QString &path) { Q_UNUSED(path); }
  virtual void WriteTableFile(const QString &path) { Q_UNUSED(path); }

  TStrHolder *StrInfo = nullptr;
  TImage *ImageInfo = nullptr;

protected:
  TGlb &Glb() const;
  // The full path of a file below the program folder ("default\\x.atb").
  QString ProgramFile(const QString &relative) const;
  // Runs a plan as one transfer of this window. On a failed decisive answer the message
  // is shown (and the window closed by the rule) before the bracket ends. Afterwards
  // done(result) runs, unless the window was closed meanwhile or an unexpected error
  // ended the transfer (shown already); the return value says whether done ran.
  bool RunPlan(QWidget *panel, TTransferPlan plan, const TNoAnswerRule &rule,
               const std::function<void(const TTransferResult &)> &done = {});
  // Shows the failure, then closes the window when the rule or "Break at no answer" says so.
  void NoAnswerPath(const QByteArray &text, const TNoAnswerRule &rule, TTransferOutcome outcome);
  void ImageInfoClick();
  // The info picture at the top right of the body, kept 20 pixels from the right edge.
  void CreateImageInfo(const QByteArray &hint);
  QPushButton *MakeButton(QWidget *parent, const QString &name, const QByteArray &caption,
                          const QByteArray &hint);
  void resizeEvent(QResizeEvent *event) override;
};

// The opener of a table window: create or show, cascade, then either read the table from
// the instrument, or (apply-defaults mode) load the default table, send it and release
// the window.
template <class W> void OpenTableWindow(bool applyDefaults) {
  QPointer<W> window = CreateOrShow<W>();
  CascadeWindows(window);
  if (!applyDefaults) {
    window->BtRefreshClick();
    return;
  }
  window->LoadDefaultTable();
  if (window && !window->Closed()) window->BtSendClick();
  if (window && !window->Closed()) window->close();
}
