#pragma once
// TFormFiles ("Files"): the directory of the instrument's data memory. It lists the stored
// entries, downloads one by double click and shows it (data table or flow window), saves the
// selected entries as dBase files, opens stored tables ("Load from file") and clears the
// memory. It owns the three table objects the data windows show.
#include "ui/child_window.h"
#include "data/memory_model.h"
#include <memory>

class QListView;
class QStandardItemModel;
class QStackedWidget;
class QToolButton;
class QTreeView;
class TImage;
class TStrHolder;

class TFormFiles : public TChildWindow {
  Q_OBJECT
public:
  TFormFiles();
  ~TFormFiles() override;

  // Directory list columns (the item caption is column 0, then the sub-items).
  enum TColumn { ColType, ColNo, ColRecords, ColDate, ColFile, ColumnCount };
  enum TViewStyle { LargeIcons, ListStyle, Report };

  void btrefreshClick();
  void BtSymgrossClick() { SetViewStyle(LargeIcons); }
  void BtSymKleinClick() { SetViewStyle(ListStyle); }
  void BtSymDetailsClick() { SetViewStyle(Report); }
  void BtAlleClick();
  void BtKeinerClick();
  void BtSaveClick();
  void BtClearClick();
  void BtExitClick() { close(); }
  void ListViewDblClick();
  void ImageInfoClick();

  // Downloads entry index (0-based) into the working table, optionally storing it as target;
  // tells the user what went wrong. Returns false when the window was closed meanwhile.
  bool DownloadEntry(int index, const QString &target = {});
  void SaveSelectedEntries(const QString &name);
  void LoadTableFile(const QString &name);
  void EmptyList();
  void AddDirectoryItem(int index, const TDirEntry &entry);

  TViewStyle ViewStyle() const { return style_; }
  // The rows in list order, and which of them are selected.
  int RowCount() const;
  QList<int> SelectedRows() const;
  void SelectRow(int row, bool selected = true);
  QString Cell(int row, TColumn column) const;
  TDataTables &Tables() { return *tables_; }

  QWidget *Panel1 = nullptr;
  QToolButton *BtExit = nullptr;
  QToolButton *BtRefresh = nullptr;
  QToolButton *BtSymgross = nullptr;
  QToolButton *BtSymKlein = nullptr;
  QToolButton *BtSymDetail = nullptr;
  QToolButton *BtAlle = nullptr;
  QToolButton *BtKeiner = nullptr;
  QToolButton *BtSave = nullptr;
  QToolButton *BtClear = nullptr;
  TImage *ImageInfo = nullptr;
  QStackedWidget *ListView = nullptr; // the icon/list view and the report view of one list
  QListView *IconView = nullptr;
  QTreeView *ReportView = nullptr;
  QStandardItemModel *Items = nullptr;
  TStrHolder *StrInfo = nullptr;

protected:
  void FormShow() override;
  void FormClose() override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void SetViewStyle(TViewStyle style);
  void ForgetTables();
  void ShowProgress(int done, int total);

  // Shared with a running download: the tables outlive a window deleted meanwhile.
  std::shared_ptr<TDataTables> tables_;
  TViewStyle style_ = LargeIcons;
  QString title_;
};

// Creates the window if needed, shows and cascades it, empties the list and refreshes it.
void OpenFilesWindow();
