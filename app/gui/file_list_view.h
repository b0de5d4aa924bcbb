// ListView_FileList: the current folder's entries in one of three views
// (large icons, list, details) over one model, so the selection survives a
// change of view. Rows are in the order the browser core sorted them.
#pragma once

#include <QIcon>
#include <QListView>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <array>
#include <vector>

#include "firmware/browser.h"

namespace tavlin {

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
  int Count() const { return static_cast<int>(items_.size()); }
  const ListItem& Item(int row) const { return items_.at(row); }
  // The selected row, -1 when none.
  int CurrentRow() const;
  void SetCurrentRow(int row);

  void SetViewStyle(ViewStyle style);
  ViewStyle Style() const { return style_; }

  QTreeView* Report() const { return report_; }
  QListView* Icons() const { return icons_; }
  QStandardItemModel* Model() const { return model_; }

 signals:
  void DoubleClicked();

 private:
  // The shared picture of a row kind (ListItem::picture).
  const QIcon& RowPicture(int picture);

  std::vector<ListItem> items_;
  std::array<QIcon, 3> row_pictures_;
  QStandardItemModel* model_;
  QTreeView* report_;
  QListView* icons_;
  ViewStyle style_ = ViewStyle::kReport;
};

}  // namespace tavlin
