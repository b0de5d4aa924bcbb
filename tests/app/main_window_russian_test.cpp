// Qt's own words in the window's dialogs are Russian once the program has
// loaded Qt's translation: the save dialog of a read-out and the question
// asked before closing under a running job.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app/gui/qt_russian.h"
#include "tests/app/window_fixture.h"

namespace tavlin::testing {
namespace {

class RussianTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    static const bool loaded = LoadQtRussian(TestApplication());
    ASSERT_TRUE(loaded) << "Qt's Russian translation is installed";
  }

  // Runs `look` on the modal dialog that opens next, then `answer` on it.
  static void OnNextModal(std::function<void(QWidget*)> look) {
    QTimer::singleShot(0, [look] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) {
        OnNextModal(look);  // not open yet
        return;
      }
      look(modal);
    });
  }

  static QStringList Texts(QWidget* dialog) {
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>()) texts << label->text();
    for (auto* button : dialog->findChildren<QAbstractButton*>())
      texts << button->text();
    return texts;
  }
};

TEST_F(RussianTest, SaveDialogSpeaksRussian) {
  QStringList texts;
  OnNextModal([&](QWidget* modal) {
    texts = Texts(modal);
    static_cast<QDialog*>(modal)->reject();
  });
  // The window's own dialog, not the recorder.
  MainWindowDeps deps = Deps();
  deps.save_dialog = nullptr;
  window_ = std::make_unique<TForm_PU_Main>(deps);
  EXPECT_EQ(window_->RunSaveDialog(start_dir_), std::nullopt);
  const QString all = texts.join("|");
  for (const char* english :
       {"Look in:", "File name:", "&Save", "Cancel", "Files of type:"})
    EXPECT_FALSE(texts.contains(english))
        << english << ": " << all.toStdString();
  EXPECT_TRUE(texts.contains("Сохранить") || texts.contains("&Сохранить"))
      << all.toStdString();
  EXPECT_TRUE(all.contains("Имя файла")) << all.toStdString();
}

TEST_F(RussianTest, CloseQuestionAnswersAreRussian) {
  launcher_in_place_ = false;
  WriteText(IniPath(),
            "[Настройки]\nРабочая директория=" + ExamplesDir() + "\n");
  MainWindowDeps deps = Deps();
  deps.confirm_close = nullptr;
  window_ = std::make_unique<TForm_PU_Main>(deps);
  TForm_PU_Main& w = *window_;
  // A worker waiting for its first step: closing asks first.
  DoubleClick("F149_m1.9v_prog.zarvel");
  Click("SpeedButton_Upload");
  w.Timer_FindZarvelTimer();
  ASSERT_EQ(w.RunningJobs(), 1);

  QStringList buttons;
  OnNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    box->button(QMessageBox::No)->click();
  });
  EXPECT_FALSE(w.close()) << "answered no";
  EXPECT_EQ(buttons, (QStringList{"&Да", "&Нет"}))
      << buttons.join("|").toStdString();
}

}  // namespace
}  // namespace tavlin::testing
