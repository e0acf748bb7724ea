#pragma once
// TformFiledialog: the paths dialog of the menu "Configurations" / "Files": the firmware
// file offered for upload and the folder for measured-data tables.
#include <QDialog>
#include <QString>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TGlb;
struct TProgramSettings;

class TformFiledialog : public QDialog {
  Q_OBJECT
public:
  explicit TformFiledialog(QWidget *parent = nullptr);

  // Fills the fields from the settings.
  void Load(const TProgramSettings &settings);
  // Takes the paths into the link's settings and stores them.
  void Store(TGlb &glb) const;

  // The folder the measured-data browse button last chose (initially the stored one).
  QString StartFolder() const { return startFolder_; }

  void editHexfileButtonClick();
  void EditMessdatenpfadButtonClick();

  // The file and folder choosers; an empty result means nothing was chosen. Tests replace
  // them so that no real dialog opens.
  std::function<QString(QWidget *parent, const QString &current)> ChooseHexFile;
  std::function<QString(QWidget *parent, const QString &startFolder)> ChooseFolder;

  QFrame *Shape1 = nullptr;
  QLabel *Label1 = nullptr;
  QLineEdit *editHexfile = nullptr;
  QLabel *Label2 = nullptr;
  QLineEdit *EditMessdatenpfad = nullptr;
  QPushButton *BtCancel = nullptr;
  QPushButton *BtOk = nullptr;
  QAction *HexfileBrowse = nullptr;
  QAction *FolderBrowse = nullptr;

protected:
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void KeepOuterSize();

  QString startFolder_;
};

// Runs the dialog modally; true when it was closed with OK (the paths then changed).
bool RunPathsDialog(TGlb &glb);
