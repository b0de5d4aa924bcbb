// The file browser as the window shows it: the examples folder in order,
// double clicks on folders and files, the combo.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <filesystem>

#include "tests/app/window_fixture.h"

namespace tavlin::testing {
namespace {

using BrowserWindowTest = WindowTest;

TEST_F(BrowserWindowTest, ExamplesFolderListedInOrderWithDescriptions) {
  TForm_PU_Main& w = OpenIn(ExamplesDir());
  EXPECT_EQ(Captions(), (std::vector<std::string>{
                            "..",
                            "F149_m1.9v_prog.zarvel",
                            "F149_m1.10v_prog_set.zarvel",
                            "F2419_m2.0v_prog.zarvel",
                            "F2419_m2.1v_prog_set.zarvel",
                            "settings_m10.0v_F149.zarvel",
                        }));
  EXPECT_EQ(w.SortColumn(), 5);
  struct Row {
    const char* caption;
    const char* size;
    const char* description;
    int picture;
  };
  const Row rows[] = {
      {"..", "", "", 0},
      {"F149_m1.9v_prog.zarvel", "59912", "F149: Программа", 2},
      {"F149_m1.10v_prog_set.zarvel", "61960", "F149: Программа + Настройка",
       2},
      {"F2419_m2.0v_prog.zarvel", "120584", "F2419: Программа", 2},
      {"F2419_m2.1v_prog_set.zarvel", "122632", "F2419: Программа + Настройка",
       2},
      {"settings_m10.0v_F149.zarvel", "2056", "F149-F2419: Настройка", 2},
  };
  for (const Row& r : rows) {
    const int row = RowOf(r.caption);
    ASSERT_GE(row, 0) << r.caption;
    EXPECT_EQ(List()->Item(row).size, r.size) << r.caption;
    EXPECT_EQ(List()->Item(row).description, r.description) << r.caption;
    EXPECT_EQ(List()->Item(row).picture, r.picture) << r.caption;
    // The model the views show carries the same texts.
    EXPECT_EQ(List()
                  ->Model()
                  ->index(row, FileListView::kDescription)
                  .data()
                  .toString()
                  .toStdString(),
              r.description);
  }
  // Ordered as the list comparison says under the final sort column.
  for (int row = 1; row < List()->Count(); ++row)
    EXPECT_LE(w.ListView_FileListCompare(row - 1, row), 0) << row;
  // The visible columns of the details view.
  EXPECT_EQ(List()->Model()->headerData(0, Qt::Horizontal).toString(), "Имя");
  EXPECT_EQ(List()->Model()->headerData(3, Qt::Horizontal).toString(),
            "Описание");
  EXPECT_TRUE(List()->Report()->isColumnHidden(FileListView::kOrderKey));
}

TEST_F(BrowserWindowTest, DoubleClickOnAFileSelectsItAndPresetsTheAreas) {
  struct Case {
    const char* file;
    bool program;
    bool settings;
    const char* date;
    UnitKind kind;
  };
  const Case cases[] = {
      {"F149_m1.9v_prog.zarvel", true, false, "1.1 (F149)", 11},
      {"F149_m1.10v_prog_set.zarvel", true, true, "1.1 (F149)", 11},
      {"F2419_m2.0v_prog.zarvel", true, false, "1.2 (F2419)", 12},
      {"F2419_m2.1v_prog_set.zarvel", true, true, "1.2 (F2419)", 12},
      {"settings_m10.0v_F149.zarvel", false, true, "F149 - Настройки", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TForm_PU_Main& w = OpenIn(ExamplesDir());
    DoubleClick(c.file);
    EXPECT_EQ(Text("Label_FileName"), c.file);
    EXPECT_EQ(Text("Label_Path"), ExamplesDir());
    EXPECT_EQ(w.FilePath(), ExamplesDir() + "/" + c.file);
    EXPECT_FALSE(Find<QLabel>("Label_Date")->isHidden());
    EXPECT_EQ(Text("Label_Date"), c.date);
    EXPECT_EQ(w.ProgramSelected(), c.program);
    EXPECT_EQ(w.SettingsSelected(), c.settings);
    EXPECT_EQ(w.CurrentKind(), c.kind);
    EXPECT_EQ(w.Cmd(), "Готов к загрузке");
    EXPECT_EQ(w.Hint(),
              "Для прошивки БОИ Zarvel нажмите кнопку \"ОБНОВИТЬ\" ->");
    window_.reset();
  }
}

// A padded file of another size: labels filled, area buttons untouched;
// a header that fits no row keeps the previous Label_Date text.
TEST_F(BrowserWindowTest, OddSizeKeepsAreasAndUnknownHeaderKeepsDate) {
  std::vector<std::uint8_t> padded =
      ReadBytes(ExamplesDir() + "/F149_m1.9v_prog.zarvel");
  padded.resize(padded.size() + 10, 0);
  WriteBytes(start_dir_ + "/padded.zarvel", padded);
  WriteBytes(start_dir_ + "/odd.zarvel", {11, 0, 0, 1, 0, 2, 0, 0});
  TForm_PU_Main& w = OpenIn(start_dir_);
  Click("SpeedButton_PRG");
  Click("SpeedButton_SET");  // PRG up, SET down
  DoubleClick("padded.zarvel");
  EXPECT_EQ(Text("Label_FileName"), "padded.zarvel");
  EXPECT_EQ(Text("Label_Date"), "1.1 (F149)");
  EXPECT_FALSE(w.ProgramSelected());
  EXPECT_TRUE(w.SettingsSelected());
  DoubleClick("odd.zarvel");
  EXPECT_EQ(Text("Label_FileName"), "odd.zarvel");
  EXPECT_EQ(Text("Label_Date"), "1.1 (F149)");
}

TEST_F(BrowserWindowTest, DoubleClickOnAFileWhileUploadIsDownChangesNothing) {
  TForm_PU_Main& w = OpenIn(ExamplesDir());
  DoubleClick("F149_m1.9v_prog.zarvel");
  Click("SpeedButton_Upload");
  ASSERT_TRUE(w.UploadDown());
  DoubleClick("settings_m10.0v_F149.zarvel");
  EXPECT_EQ(Text("Label_FileName"), "F149_m1.9v_prog.zarvel");
  EXPECT_EQ(w.FilePath(), ExamplesDir() + "/F149_m1.9v_prog.zarvel");
  EXPECT_TRUE(w.ProgramSelected());
  EXPECT_FALSE(w.SettingsSelected());
  EXPECT_EQ(w.Cmd(), "Подключение БОИ...");
}

TEST_F(BrowserWindowTest, FileThatCannotBeOpenedShowsAnErrorAndKeepsTheRest) {
  WriteBytes(start_dir_ + "/gone.zarvel",
             ReadBytes(ExamplesDir() + "/F149_m1.9v_prog.zarvel"));
  TForm_PU_Main& w = OpenIn(start_dir_);
  ASSERT_GE(RowOf("gone.zarvel"), 0);
  std::filesystem::remove(start_dir_ + "/gone.zarvel");
  DoubleClick("gone.zarvel");
  EXPECT_NE(w.Cmd(), "Файл не выбран!");
  EXPECT_FALSE(w.Hint().empty());
  EXPECT_EQ(Text("Label_FileName"), "Не выбран!");
  EXPECT_TRUE(w.FilePath().empty());
  EXPECT_TRUE(Find<QLabel>("Label_Date")->isHidden());
  EXPECT_TRUE(w.ProgramSelected());
  EXPECT_FALSE(w.SettingsSelected());
  // Still no file: ОБНОВИТЬ refuses.
  Click("SpeedButton_Upload");
  EXPECT_FALSE(w.UploadDown());
}

TEST_F(BrowserWindowTest, FoldersAreEnteredAndLeftAndTheComboFollows) {
  std::filesystem::create_directories(start_dir_ + "/fw/old");
  std::filesystem::create_directories(start_dir_ + "/box.zarvel");
  TForm_PU_Main& w = OpenIn(start_dir_);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"..", "box.zarvel", "fw"}));
  EXPECT_EQ(List()->Item(RowOf("box.zarvel")).picture, 1);

  DoubleClick("fw");
  EXPECT_EQ(w.WorkDir(), start_dir_ + "/fw");
  DoubleClick("old");
  EXPECT_EQ(w.WorkDir(), start_dir_ + "/fw/old");
  auto* combo = Find<QComboBox>("ComboBoxEx_Driver");
  EXPECT_EQ(combo->currentText().trimmed(), "old");
  EXPECT_EQ(combo->itemText(0), "Локальный диск (/)");

  DoubleClick("..");
  EXPECT_EQ(w.WorkDir(), start_dir_ + "/fw");

  // Picking the volume entry goes to its root; a folder entry goes there.
  combo->setCurrentIndex(0);
  w.ComboBoxEx_DriverSelect();
  EXPECT_EQ(w.WorkDir(), "/");
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(RowOf(".."), -1);  // the root has no parent entry
}

// The views read their rows from the browser's items and hear of a new
// folder as one reset: every view must still lay each row out with its own
// text, in each style and after a refill, and no cell may be edited in
// place.
TEST_F(BrowserWindowTest, EveryViewLaysOutTheFilledRowsWithTheirTexts) {
  const std::vector<std::uint8_t> file =
      ReadBytes(ExamplesDir() + "/F149_m1.10v_prog_set.zarvel");
  std::filesystem::create_directories(start_dir_ + "/fw");
  WriteBytes(start_dir_ + "/a.zarvel", file);
  for (const char* name : {"Xm1.5v_прошивка_с_длинным_именем.zarvel",
                           "Ym2.10v.zarvel", "notes.zarvel"}) {
    WriteBytes(start_dir_ + "/fw/" + name, file);
  }
  TForm_PU_Main& w = OpenIn(start_dir_);
  w.show();
  List()->Report()->setColumnWidth(FileListView::kDate, 155);  // by the user
  DoubleClick("fw");  // the second fill of the same views
  ASSERT_EQ(Captions().size(), 4u);
  // The new folder leaves the columns as the operator had them.
  EXPECT_EQ(List()->Report()->columnWidth(FileListView::kDate), 155);
  EXPECT_TRUE(List()->Report()->isColumnHidden(FileListView::kLevelKey));
  EXPECT_TRUE(List()->Report()->isColumnHidden(FileListView::kOrderKey));
  QAbstractItemModel* model = List()->Model();
  for (ViewStyle style :
       {ViewStyle::kList, ViewStyle::kIcon, ViewStyle::kReport}) {
    List()->SetViewStyle(style);
    QCoreApplication::processEvents();
    QAbstractItemView* view =
        style == ViewStyle::kReport
            ? static_cast<QAbstractItemView*>(List()->Report())
            : List()->Icons();
    for (int row = 0; row < List()->Count(); ++row) {
      SCOPED_TRACE(List()->Item(row).caption);
      const QModelIndex index = model->index(row, FileListView::kName);
      EXPECT_EQ(index.data().toString().toStdString(),
                List()->Item(row).caption);
      EXPECT_FALSE(model->flags(index) & Qt::ItemIsEditable);
      const QRect rect = view->visualRect(index);
      ASSERT_TRUE(rect.isValid());
      EXPECT_EQ(view->indexAt(rect.center()), index);
      if (style == ViewStyle::kList) {
        // A list item is as wide as its text (and picture).
        EXPECT_GE(rect.width(),
                  QFontMetrics(view->font())
                      .horizontalAdvance(index.data().toString()));
      }
    }
  }
}

TEST_F(BrowserWindowTest, ComboFolderEntryCutsWorkDirBackToIt) {
  std::filesystem::create_directories(start_dir_ + "/a/b/c");
  TForm_PU_Main& w = OpenIn(start_dir_ + "/a/b/c");
  auto* combo = Find<QComboBox>("ComboBoxEx_Driver");
  int entry_a = -1;
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i).trimmed() == "a") entry_a = i;
  ASSERT_GE(entry_a, 0);
  EXPECT_EQ(combo->currentText().trimmed(), "c");
  combo->setCurrentIndex(entry_a);
  w.ComboBoxEx_DriverSelect();
  EXPECT_EQ(w.WorkDir(), start_dir_ + "/a");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"..", "b"}));
}

// A file given at program start (a file manager's double click): its
// folder is shown and the file selected as a double click selects it; a
// path that names no file in an existing folder only shows that folder, one
// in no folder changes nothing.
TEST_F(BrowserWindowTest, FileGivenAtStartIsSelectedInItsFolder) {
  std::filesystem::create_directories(start_dir_ + "/fw");
  std::filesystem::copy_file(ExamplesDir() + "/F2419_m2.1v_prog_set.zarvel",
                             start_dir_ + "/fw/unit.zarvel");
  TForm_PU_Main& w = OpenIn(start_dir_);
  w.OpenFile(start_dir_ + "/fw/../fw/unit.zarvel");
  EXPECT_EQ(w.WorkDir(), start_dir_ + "/fw");
  EXPECT_EQ(Text("Label_FileName"), "unit.zarvel");
  EXPECT_EQ(w.FilePath(), start_dir_ + "/fw/unit.zarvel");
  EXPECT_TRUE(w.ProgramSelected());
  EXPECT_TRUE(w.SettingsSelected());
  EXPECT_EQ(w.CurrentKind(), 12);
  EXPECT_EQ(w.Cmd(), "Готов к загрузке");

  TForm_PU_Main& other = OpenIn(start_dir_);
  other.OpenFile(start_dir_ + "/fw/missing.zarvel");
  EXPECT_EQ(other.WorkDir(), start_dir_ + "/fw");
  EXPECT_EQ(Text("Label_FileName"), "Не выбран!");
  other.OpenFile(start_dir_ + "/nowhere/unit.zarvel");
  EXPECT_EQ(other.WorkDir(), start_dir_ + "/fw");
}

}  // namespace
}  // namespace tavlin::testing
