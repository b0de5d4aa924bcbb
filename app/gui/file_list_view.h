// ListView_FileList: the current folder's entries in one of three views
// (large icons, list, details) over one model, so the selection survives a
// change of view. Rows are in the order the browser core sorted them. The
// model reads the browser's own list items: a folder of 11,000 entries is
// not copied into 66,000 cells of their own.
#pragma once

#include <QAbstractItemModel>
#include <QListView>
#include <QStackedWidget>
#include <QTreeView>
#include <vector>

#include "firmware/browser.h"

namespace tavlin {

class FileListModel;

// View style numbers as the settings file stores them.
enum class ViewStyle { kIcon = 0, kSmallIcon = 1, kList = 2, kReport = 3 };

class FileListView : public QStackedWidget {
  Q_OBJECT

 public:
  // Model columns: the four shown ones and the two hidden sort keys.
  enum Column {
    kName,
    kDate,
    kSize,
    kDescription,
    kLevelKey,
    kOrderKey,
    kColumnCount
  };

  explicit FileListView(QWidget* parent = nullptr);

  // Refills the rows; the views are frozen meanwhile so they draw once.
  void Fill(const std::vector<ListItem>& items);
  int Count() const;
  const ListItem& Item(int row) const;
  // The selected row, -1 when none.
  int CurrentRow() const;
  void SetCurrentRow(int row);

  void SetViewStyle(ViewStyle style);
  ViewStyle Style() const { return style_; }

  QTreeView* Report() const { return report_; }
  QListView* Icons() const { return icons_; }
  QAbstractItemModel* Model() const;

 signals:
  void DoubleClicked();

 private:
  FileListModel* model_;
  QTreeView* report_;
  QListView* icons_;
  ViewStyle style_ = ViewStyle::kReport;
};

}  // namespace tavlin
