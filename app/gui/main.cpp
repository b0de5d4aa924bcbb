// Program start of the desktop tool: the main window, then the hidden unit
// settings dialog, then the event loop until the main window closes.
#include <CLI/CLI.hpp>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/version.h"
#include "app/gui/gui_clock.h"
#include "app/gui/main_window_texts.h"
#include "app/gui/qt_russian.h"
#include "app/gui/tform_pu_main.h"
#include "app/gui/window_fonts.h"
#include "link/bridge_factory.h"
#include "link/clock.h"
#include "settings/gui/tform_boizarvel.h"

namespace {

void ShowFatal(const QString& text) {
  QMessageBox::critical(
      nullptr, QString::fromUtf8(tavlin::main_texts::kErrorTitle), text);
}

// An exception that slips out of an event handler is shown and the program
// goes on.
class GuardedApplication final : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      ShowFatal(QString::fromUtf8(e.what()));
    } catch (...) {
      ShowFatal(QString::fromUtf8(tavlin::main_texts::kUnknownError));
    }
    return false;
  }
};

int Run(GuardedApplication& app) {
  // The application title only: a display name would be appended to the
  // main window's caption by the window system integration.
  app.setApplicationName(
      QString::fromUtf8(tavlin::main_texts::kApplicationTitle));
  // Without these the window still works, in English standard dialogs or a
  // wider stand-in face: said on the error stream for whoever supports it.
  if (!tavlin::LoadQtRussian(app)) {
    std::fputs(
        "tavlin: русский перевод Qt (qtbase_ru.qm) не найден: стандартные "
        "кнопки и диалоги будут на английском (в Debian его даёт пакет "
        "qt6-translations-l10n).\n",
        stderr);
  }
  if (!tavlin::EnsureTahoma()) {
    std::fputs(
        "tavlin: шрифт Tahoma не найден: тексты окна будут шире задуманных "
        "(в Debian его даёт пакет fonts-wine).\n",
        stderr);
  }

  CLI::App cli{"tavlin"};
  std::string bridge_arg = "usb";
  std::string port_arg;
  std::string screenshot;
  cli.add_option("--bridge", bridge_arg, "usb, tty:PATH, sim:f149, sim:f2419");
  cli.add_option("--port", port_arg, "sim or a device path");
  // A firmware file given on the command line (a file manager's double
  // click): the browser opens its folder and selects it.
  std::string open_file;
  cli.add_option("FILE", open_file, "файл .zarvel, выбранный при запуске");
  cli.set_version_flag("--version", tavlin::VersionText("tavlin"),
                       "версия программы");
  // Saves a picture of the freshly opened window and quits (checks of the
  // look on a headless machine).
  cli.add_option("--screenshot", screenshot)->group("");
  // The same for the settings dialog, connected to the unit of --port.
  std::string screenshot_settings;
  cli.add_option("--screenshot-settings", screenshot_settings)->group("");
  // Qt's list of the arguments: its own options already taken out, and on
  // Windows read from the wide command line, so a file in a Cyrillic folder
  // arrives as the UTF-8 name the rest of the program uses.
  std::vector<std::string> args;
  for (const QString& a : QCoreApplication::arguments()) {
    args.push_back(a.toStdString());
  }
  std::vector<char*> arg_pointers;
  for (std::string& a : args) arg_pointers.push_back(a.data());
  arg_pointers.push_back(nullptr);
  try {
    cli.parse(static_cast<int>(args.size()), arg_pointers.data());
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }

  tavlin::Clock& clock = tavlin::RealClock();
  std::string error;
  std::unique_ptr<tavlin::BridgeFactory> bridges =
      tavlin::MakeBridgeFactory(bridge_arg, clock, &error);
  if (!bridges) {
    ShowFatal(QString::fromStdString(error));
    return 2;
  }

  // The window's pauses keep it painted; the link's time-outs and the
  // workers keep the plain clock.
  tavlin::GuiClock window_clock(clock);
  tavlin::MainWindowDeps deps;
  deps.clock = &window_clock;
  deps.bridges = bridges.get();
  auto main_window = std::make_unique<TForm_PU_Main>(deps);
  auto settings_dialog =
      std::make_unique<TForm_BOIZarvel>(port_arg, clock, main_window.get());
  settings_dialog->hide();
  main_window->SetSettingsDialog(settings_dialog.get());
  main_window->show();
  if (!open_file.empty()) main_window->OpenFile(open_file);

  if (!screenshot.empty()) {
    QTimer::singleShot(300, main_window.get(), [&] {
      main_window->grab().save(QString::fromStdString(screenshot));
      main_window->close();
    });
  }
  if (!screenshot_settings.empty()) {
    settings_dialog->show();
    if (auto* connect =
            settings_dialog->findChild<QAbstractButton*>("SButton_Connect")) {
      connect->click();
    }
    QTimer::singleShot(1500, main_window.get(), [&] {
      settings_dialog->grab().save(QString::fromStdString(screenshot_settings));
      settings_dialog->hide();
      main_window->close();
    });
  }
  app.exec();
  // The dialog is a child of the window: release it first, explicitly.
  settings_dialog.reset();
  main_window.reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // --version needs no display: answered before the window system starts.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--version") {
      std::cout << tavlin::VersionText("tavlin") << std::endl;
      return 0;
    }
  }
  GuardedApplication app(argc, argv);
  try {
    return Run(app);
  } catch (const std::exception& e) {
    ShowFatal(QString::fromUtf8(e.what()));
  } catch (...) {
    // Not a standard exception: shown with an empty message.
    ShowFatal(QString());
  }
  return 1;
}
