/*
 * Shows a folder's list items through one table model and two views stacked in a QStackedWidget: a
 * QTreeView for details and a QListView for the icon and list styles. Both views share the tree
 * view's selection model, so a selected row stays selected when SetViewStyle switches the visible
 * view. Fill replaces the model's rows in one reset, CurrentRow and SetCurrentRow read and set the
 * shared selection, and a double click in either view is passed on as DoubleClicked. Row pictures
 * are made lazily and cached in the model.
 */
#include "app/gui/file_list_view.h"

#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <algorithm>
#include <array>

#include "app/gui/main_window_pictures.h"
#include "app/gui/main_window_texts.h"

namespace tavlin {
namespace {

// Sizes stand right-aligned, in their cells and in their column's header.
constexpr Qt::Alignment kSizeAlignment = Qt::AlignRight | Qt::AlignVCenter;

// Keeps the selection highlighted when the list loses focus.
void KeepSelectionVisible(QAbstractItemView* view) {
  // Without this an unfocused list paints its selection in the paler inactive colours; copying the
  // active ones makes both states look alike.
  QPalette pal = view->palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight,
               pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
               pal.color(QPalette::Active, QPalette::HighlightedText));
  view->setPalette(pal);
}

}  // namespace

// The folder's list items as the views' rows; the columns are those of
// FileListView::Column, in the order ListItem::Column numbers them. No cell
// can be edited in place.
class FileListModel final : public QAbstractTableModel {
 public:
  explicit FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

  // The views hear of a new folder as one reset: their column widths and
  // hidden columns stay as they were.
  void Replace(const std::vector<ListItem>& items) {
    beginResetModel();
    items_ = items;
    endResetModel();
  }
  const std::vector<ListItem>& Items() const { return items_; }

  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat table: only the invisible root has rows, so no row has children.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : FileListView::kColumnCount;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // ItemIsEditable is never set, which with NoEditTriggers keeps cells read-only.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                           : Qt::NoItemFlags;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    // Guards against an index from before a reset pointing past the new rows.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ListItem& item = items_[static_cast<std::size_t>(index.row())];
    switch (role) {
      case Qt::DisplayRole:
        return QString::fromStdString(item.Column(index.column()));
      case Qt::DecorationRole:
        // Only the name column carries a picture, so the icon and list views, which show that
        // column, get one per row.
        if (index.column() == FileListView::kName)
          return RowPicture(item.picture);
        return {};
      case Qt::TextAlignmentRole:
        if (index.column() == FileListView::kSize)
          return QVariant::fromValue(kSizeAlignment);
        return {};
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation,
                      int role) const override {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= FileListView::kColumnCount)
      return {};
    if (role == Qt::DisplayRole) {
      // Indexed by section, so the six entries follow Column; the two hidden sort-key columns have
      // empty labels.
      static const char* const kLabels[] = {main_texts::kColumnName,
                                            main_texts::kColumnDate,
                                            main_texts::kColumnSize,
                                            main_texts::kColumnDescription,
                                            "",
                                            ""};
      return QString::fromUtf8(kLabels[section]);
    }
    if (role == Qt::TextAlignmentRole && section == FileListView::kSize)
      return QVariant::fromValue(kSizeAlignment);
    return {};
  }

 private:
  // Each row picture is drawn once and shared by every row that shows it
  // (a QIcon shares its pixmaps): a folder of 11,000 entries would
  // otherwise paint 22,000 pixmaps and hold them all.
  QIcon RowPicture(int picture) const {
    // A picture number outside 0..2 gives an empty icon rather than reaching past the array.
    if (picture < 0 || picture >= static_cast<int>(pictures_.size())) return {};
    QIcon& icon = pictures_[static_cast<std::size_t>(picture)];
    // Drawn on first use only; later rows showing the same picture get the cached icon.
    if (icon.isNull()) icon = pictures::ListPicture(picture);
    return icon;
  }

  std::vector<ListItem> items_;
  // Mutable because the cache is filled from the const data().
  mutable std::array<QIcon, 3> pictures_;
};

FileListView::FileListView(QWidget* parent)
    : QStackedWidget(parent),
      model_(new FileListModel(this)),
      report_(new QTreeView(this)),
      icons_(new QListView(this)) {
  report_->setModel(model_);
  report_->setRootIsDecorated(false);
  report_->setItemsExpandable(false);
  report_->setUniformRowHeights(true);
  report_->setSortingEnabled(false);
  report_->setSelectionMode(QAbstractItemView::SingleSelection);
  report_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The level and order keys stay in the model but are never shown.
  report_->setColumnHidden(kLevelKey, true);
  report_->setColumnHidden(kOrderKey, true);
  // Off so the fixed widths set below hold instead of the last column filling the view.
  report_->header()->setStretchLastSection(false);
  report_->setColumnWidth(kName, 200);
  report_->setColumnWidth(kDate, 120);
  report_->setColumnWidth(kSize, 80);
  report_->setColumnWidth(kDescription, 200);
  report_->setIconSize(QSize(16, 16));

  icons_->setModel(model_);
  icons_->setModelColumn(kName);
  // The icons view drops its own selection model for the tree's, so one selection serves both
  // views and CurrentRow can always ask the tree.
  icons_->setSelectionModel(report_->selectionModel());
  icons_->setSelectionMode(QAbstractItemView::SingleSelection);
  icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Adjust relays the items whenever the view is resized, so wrapped columns follow the view's
  // width.
  icons_->setResizeMode(QListView::Adjust);
  icons_->setWrapping(true);

  KeepSelectionVisible(report_);
  KeepSelectionVisible(icons_);
  addWidget(report_);
  addWidget(icons_);
  // Details is the starting view, matching style_'s default of kReport.
  setCurrentWidget(report_);

  connect(report_, &QAbstractItemView::doubleClicked, this,
          &FileListView::DoubleClicked);
  connect(icons_, &QAbstractItemView::doubleClicked, this,
          &FileListView::DoubleClicked);
}

void FileListView::Fill(const std::vector<ListItem>& items) {
  // Both views are frozen while the rows are replaced and the name column is measured, so each
  // draws once when updates are enabled again.
  report_->setUpdatesEnabled(false);
  icons_->setUpdatesEnabled(false);
  // The reset drops the selection; blocking the selection model keeps that drop from reaching its
  // listeners.
  const QSignalBlocker block_selection(report_->selectionModel());
  model_->Replace(items);
  // "Имя" follows its longest entry within 100..500 px.
  report_->resizeColumnToContents(kName);
  report_->setColumnWidth(kName,
                          std::clamp(report_->columnWidth(kName), 100, 500));
  report_->setUpdatesEnabled(true);
  icons_->setUpdatesEnabled(true);
}

int FileListView::Count() const {
  return static_cast<int>(model_->Items().size());
}

const ListItem& FileListView::Item(int row) const {
  // at() throws std::out_of_range for a row outside the list instead of reading past it.
  return model_->Items().at(static_cast<std::size_t>(row));
}

QAbstractItemModel* FileListView::Model() const { return model_; }

int FileListView::CurrentRow() const {
  // selectedRows takes rows whose first column is selected; SetCurrentRow selects whole rows, so
  // the name column is always among them.
  const QModelIndexList rows = report_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void FileListView::SetCurrentRow(int row) {
  // Any row outside the list, -1 included, leaves nothing selected.
  if (row < 0 || row >= model_->rowCount()) {
    report_->selectionModel()->clearSelection();
    return;
  }
  // Makes the row both current and the only selected row; the icons view shows it too through the
  // shared selection model.
  report_->selectionModel()->setCurrentIndex(
      model_->index(row, kName),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FileListView::SetViewStyle(ViewStyle style) {
  // Kept even for kSmallIcon, which is drawn as a list, so Style returns what was asked for.
  style_ = style;
  switch (style) {
    case ViewStyle::kIcon:
      // Setting IconMode resets movement, flow and wrapping, so those calls come after it; Static
      // keeps the icons from being dragged.
      icons_->setViewMode(QListView::IconMode);
      icons_->setIconSize(QSize(32, 32));
      icons_->setGridSize(QSize(96, 64));
      icons_->setFlow(QListView::LeftToRight);
      icons_->setMovement(QListView::Static);
      setCurrentWidget(icons_);
      break;
    case ViewStyle::kList:
    case ViewStyle::kSmallIcon:
      // ListMode turns wrapping off and leaves the 96x64 grid of icon mode, hence the calls below
      // to clear the grid and wrap again.
      icons_->setViewMode(QListView::ListMode);
      icons_->setIconSize(QSize(16, 16));
      icons_->setGridSize(QSize());
      icons_->setFlow(QListView::TopToBottom);
      icons_->setWrapping(true);
      setCurrentWidget(icons_);
      break;
    case ViewStyle::kReport:
      // The details view keeps its own settings; only the visible page changes.
      setCurrentWidget(report_);
      break;
  }
}

}  // namespace tavlin
