// The window side of the file browser: the combo and the list show what the
// browser core computes; the window keeps WorkDir and the selection.
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <filesystem>

#include "app/gui/main_window_pictures.h"
#include "app/gui/tform_pu_main.h"
#include "firmware/listing.h"
#include "firmware/utf8_path.h"
#include "firmware/volumes.h"

namespace tavlin {
namespace {

// Pixels per indent step of a combo entry (an entry at depth j has 2·j).
constexpr int kIndentPixels = 5;
// Item-data role holding each combo entry's indent. ShowFolder writes it and IndentDelegate reads
// it. UserRole + 1 keeps it clear of Qt's own roles.
constexpr int kIndentRole = Qt::UserRole + 1;

// Draws the combo's entries shifted right by their indent, as the drive
// list shows the folders of the current path under their drive.
class IndentDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // Only the left edge moves. An entry with indent 4 starts 4 · 5 = 20 pixels in, and its right
    // edge stays where it was.
    QStyleOptionViewItem shifted(option);
    shifted.rect.adjust(index.data(kIndentRole).toInt() * kIndentPixels, 0, 0,
                        0);
    QStyledItemDelegate::paint(painter, shifted, index);
  }
};

// Sort column the list is left with after its three sorts (order key).
constexpr int kOrderKeySortColumn = 5;

}  // namespace

void TForm_PU_Main::ShowFolder(const std::string& folder) {
  // Injected volumes take precedence; with no hook the system's mount table is read on every
  // rebuild.
  const std::vector<Volume> volumes =
      deps_.volumes ? deps_.volumes() : SystemVolumes();
  const ComboModel model = BuildSystemCombo(folder, volumes, SystemPathStyle());
  {
    // Blocks the combo's signals while it is cleared, refilled and given its current row, so the
    // rebuild reaches no selection handler.
    const QSignalBlocker block(ComboBoxEx_Driver);
    ComboBoxEx_Driver->setUpdatesEnabled(false);
    // The delegate is created on the first rebuild only; later rebuilds find it and keep it. The
    // combo is its Qt parent.
    if (dynamic_cast<IndentDelegate*>(ComboBoxEx_Driver->itemDelegate()) ==
        nullptr) {
      ComboBoxEx_Driver->setItemDelegate(new IndentDelegate(ComboBoxEx_Driver));
    }
    ComboBoxEx_Driver->clear();
    // Combo rows stay parallel to combo_entries_: row i opens combo_entries_[i].target when
    // ComboBoxEx_DriverSelect runs.
    combo_entries_ = model.entries;
    for (const ComboEntry& entry : combo_entries_) {
      ComboBoxEx_Driver->addItem(pictures::DrivePicture(entry.picture),
                                 QString::fromStdString(entry.text));
      // count() - 1 is the row addItem just appended.
      ComboBoxEx_Driver->setItemData(ComboBoxEx_Driver->count() - 1,
                                     entry.indent, kIndentRole);
    }
    ComboBoxEx_Driver->setCurrentIndex(model.selected);
    ComboBoxEx_Driver->setUpdatesEnabled(true);
  }
  ListFolder(folder);
}

void TForm_PU_Main::ListFolder(const std::string& folder) {
  ListView_FileList->Fill(BuildFolderList(folder));
  // The list arrives already sorted, so the window only records the order-key column that
  // ListView_FileListCompare will use.
  sort_column_ = kOrderKeySortColumn;
}

int TForm_PU_Main::ListView_FileListCompare(int row1, int row2) const {
  // Rows are compared by the text each one shows in sort_column_.
  return CompareListText(ListView_FileList->Item(row1).Column(sort_column_),
                         ListView_FileList->Item(row2).Column(sort_column_));
}

void TForm_PU_Main::ComboBoxEx_DriverSelect() {
  const int index = ComboBoxEx_Driver->currentIndex();
  // currentIndex() is -1 for an empty combo; out-of-range indices are ignored as well.
  if (index < 0 || index >= static_cast<int>(combo_entries_.size())) return;
  work_dir_ = combo_entries_[index].target;
  ShowFolder(work_dir_);
}

void TForm_PU_Main::OpenFile(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path file =
      std::filesystem::absolute(PathFromUtf8(path), ec).lexically_normal();
  // On an error or a parent that is not a directory, nothing changes. If no row's caption matches
  // the name, the folder is shown but no row is opened.
  if (ec || !std::filesystem::is_directory(file.parent_path(), ec)) return;
  work_dir_ = Utf8FromPath(file.parent_path());
  ShowFolder(work_dir_);
  const std::string name = Utf8FromPath(file.filename());
  for (int row = 0; row < ListView_FileList->Count(); ++row) {
    if (ListView_FileList->Item(row).caption != name) continue;
    ListView_FileList->SetCurrentRow(row);
    // Runs the double-click path, so labels, areas and messages match a user's double click.
    ListView_FileListDblClick();
    return;
  }
}

void TForm_PU_Main::ListView_FileListDblClick() {
  const int row = ListView_FileList->CurrentRow();
  // With no current row, DoubleClickItem receives a null item.
  const ListItem* item = row >= 0 ? &ListView_FileList->Item(row) : nullptr;
  const DoubleClickResult result =
      DoubleClickItem(item, work_dir_, UploadDown(), SystemPathStyle());
  switch (result.action) {
    case DoubleClickAction::kNothing:
      return;
    case DoubleClickAction::kShowFolder:
      work_dir_ = result.work_dir;
      ShowFolder(work_dir_);
      return;
    case DoubleClickAction::kError:
      SetCmd(result.cmd);
      SetHint(result.hint);
      return;
    case DoubleClickAction::kSelectFile:
      // Only kSelectFile falls through to update the file labels.
      break;
  }
  const FileSelection& selection = result.selection;
  Label_FileName->SetFullText(
      QString::fromStdString(selection.label_file_name));
  Label_Path->SetFullText(QString::fromStdString(selection.label_path));
  file_path_ = selection.file_path;
  Label_Date->setVisible(true);
  // The areas, the kind and the date are optional. When one is absent, its previous value stays,
  // including the old date text now made visible.
  if (selection.areas) {
    SpeedButton_PRG->setChecked(selection.areas->program);
    SpeedButton_SET->setChecked(selection.areas->settings);
  }
  if (selection.current_kind) current_kind_ = *selection.current_kind;
  if (selection.label_date)
    Label_Date->setText(QString::fromStdString(*selection.label_date));
  SetCmd(result.cmd);
  SetHint(result.hint);
}

}  // namespace tavlin
