#pragma once
// TTableWindow: what the configuration table windows share. Each table window binds its
// controls to its model, runs the model's transfer procedures inside RunTransfer, and
// takes the no-answer path when a decisive answer does not come.
#include "app/child_window.h"
#include "app/main_window.h"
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
  // The default table file below the program folder, as written ("default\\x.atb").
  virtual QString DefaultTableFile() const { return {}; }
  // Table file operations; they report "Read error"/"Write error" themselves.
  virtual void ReadTableFile(const QString &path) { Q_UNUSED(path); }
  virtual void WriteTableFile(const QString &path) { Q_UNUSED(path); }

  TStrHolder *StrInfo = nullptr;
  TImage *ImageInfo = nullptr;

protected:
  TGlb &Glb() const;
  // The full path of a file below the program folder ("default\\x.atb").
  QString ProgramFile(const QString &relative) const;
  // Shows the failure, then closes the window when "Break at no answer" is checked.
  void NoAnswerPath(const QByteArray &text, bool errorBox);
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
