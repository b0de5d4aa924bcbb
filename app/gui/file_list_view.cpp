#include "app/gui/file_list_view.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <algorithm>

#include "app/gui/main_window_pictures.h"
#include "app/gui/main_window_texts.h"

namespace tavlin {
namespace {

QStandardItem* Cell(const std::string& text) {
  return new QStandardItem(QString::fromStdString(text));
}

// The list's model: no cell is ever editable. Said once here rather than
// stored in each of a big folder's 66,000 cells.
class ListModel final : public QStandardItemModel {
 public:
  using QStandardItemModel::QStandardItemModel;
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QStandardItemModel::flags(index) & ~Qt::ItemIsEditable;
  }
};

// Keeps the selection highlighted when the list loses focus.
void KeepSelectionVisible(QAbstractItemView* view) {
  QPalette pal = view->palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight,
               pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
               pal.color(QPalette::Active, QPalette::HighlightedText));
  view->setPalette(pal);
}

}  // namespace

FileListView::FileListView(QWidget* parent)
    : QStackedWidget(parent),
      model_(new ListModel(0, kColumnCount, this)),
      report_(new QTreeView(this)),
      icons_(new QListView(this)) {
  model_->setHorizontalHeaderLabels(
      {main_texts::kColumnName, main_texts::kColumnDate,
       main_texts::kColumnSize, main_texts::kColumnDescription, "", ""});
  model_->horizontalHeaderItem(kSize)->setTextAlignment(Qt::AlignRight |
                                                        Qt::AlignVCenter);

  report_->setModel(model_);
  report_->setRootIsDecorated(false);
  report_->setItemsExpandable(false);
  report_->setUniformRowHeights(true);
  report_->setSortingEnabled(false);
  report_->setSelectionMode(QAbstractItemView::SingleSelection);
  report_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  report_->setColumnHidden(kLevelKey, true);
  report_->setColumnHidden(kOrderKey, true);
  report_->header()->setStretchLastSection(false);
  report_->setColumnWidth(kName, 200);
  report_->setColumnWidth(kDate, 120);
  report_->setColumnWidth(kSize, 80);
  report_->setColumnWidth(kDescription, 200);
  report_->setIconSize(QSize(16, 16));

  icons_->setModel(model_);
  icons_->setModelColumn(kName);
  icons_->setSelectionModel(report_->selectionModel());
  icons_->setSelectionMode(QAbstractItemView::SingleSelection);
  icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  icons_->setResizeMode(QListView::Adjust);
  icons_->setWrapping(true);

  KeepSelectionVisible(report_);
  KeepSelectionVisible(icons_);
  addWidget(report_);
  addWidget(icons_);
  setCurrentWidget(report_);

  connect(report_, &QAbstractItemView::doubleClicked, this,
          &FileListView::DoubleClicked);
  connect(icons_, &QAbstractItemView::doubleClicked, this,
          &FileListView::DoubleClicked);
}

void FileListView::Fill(const std::vector<ListItem>& items) {
  report_->setUpdatesEnabled(false);
  icons_->setUpdatesEnabled(false);
  const QSignalBlocker block_selection(report_->selectionModel());
  items_ = items;
  model_->removeRows(0, model_->rowCount());
  // The views hear of all the rows in one insertion; the cells are then
  // put in quietly. Row by row, a folder of 11,000 entries made the views
  // take 11,000 insertions; they lay the rows out when they next draw, and
  // read the cells then.
  model_->insertRows(0, static_cast<int>(items_.size()));
  {
    const QSignalBlocker quiet(model_);
    int row = 0;
    for (const ListItem& item : items_) {
      QStandardItem* name = Cell(item.caption);
      name->setIcon(RowPicture(item.picture));
      QStandardItem* size = Cell(item.size);
      size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      model_->setItem(row, kName, name);
      model_->setItem(row, kDate, Cell(item.date));
      model_->setItem(row, kSize, size);
      model_->setItem(row, kDescription, Cell(item.description));
      model_->setItem(row, kLevelKey, Cell(item.level_key));
      model_->setItem(row, kOrderKey, Cell(item.order_key));
      ++row;
    }
  }
  // "Имя" follows its longest entry within 100..500 px.
  report_->resizeColumnToContents(kName);
  report_->setColumnWidth(kName,
                          std::clamp(report_->columnWidth(kName), 100, 500));
  report_->setUpdatesEnabled(true);
  icons_->setUpdatesEnabled(true);
}

const QIcon& FileListView::RowPicture(int picture) {
  // Each row picture is drawn once and shared by every row that shows it
  // (a QIcon shares its pixmaps): a folder of 11,000 entries would
  // otherwise paint 22,000 pixmaps and hold them all.
  static const QIcon none;
  if (picture < 0 || picture >= static_cast<int>(row_pictures_.size()))
    return none;
  QIcon& icon = row_pictures_[static_cast<std::size_t>(picture)];
  if (icon.isNull()) icon = pictures::ListPicture(picture);
  return icon;
}

int FileListView::CurrentRow() const {
  const QModelIndexList rows = report_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void FileListView::SetCurrentRow(int row) {
  if (row < 0 || row >= model_->rowCount()) {
    report_->selectionModel()->clearSelection();
    return;
  }
  report_->selectionModel()->setCurrentIndex(
      model_->index(row, kName),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FileListView::SetViewStyle(ViewStyle style) {
  style_ = style;
  switch (style) {
    case ViewStyle::kIcon:
      icons_->setViewMode(QListView::IconMode);
      icons_->setIconSize(QSize(32, 32));
      icons_->setGridSize(QSize(96, 64));
      icons_->setFlow(QListView::LeftToRight);
      icons_->setMovement(QListView::Static);
      setCurrentWidget(icons_);
      break;
    case ViewStyle::kList:
    case ViewStyle::kSmallIcon:
      icons_->setViewMode(QListView::ListMode);
      icons_->setIconSize(QSize(16, 16));
      icons_->setGridSize(QSize());
      icons_->setFlow(QListView::TopToBottom);
      icons_->setWrapping(true);
      setCurrentWidget(icons_);
      break;
    case ViewStyle::kReport:
      setCurrentWidget(report_);
      break;
  }
}

}  // namespace tavlin
