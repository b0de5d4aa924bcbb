/*
 * Builds the main window: a header strip with transfer buttons, area buttons and the settings
 * link, a folder browser, and a progress strip shown only while a job runs. It also provides the
 * calls grouped as JobWindow and SearchWindow, through which the shared workflow sets texts, the
 * gauge and the buttons and opens dialogs; MainWindowDeps can replace each dialog and confirmation
 * with a function. Pressing a transfer button starts a one-second timer, and each tick calls
 * FindZarvelTimerTick with env_, which is built in the constructor from the cancellable clock, the
 * bridges, the launcher and the synchronizer. Closing and destruction stop the timer and end
 * running jobs through cancel_. Ticks and closes that arrive during a GuiClock pause are put off
 * by a short polling timer.
 */
#include "app/gui/tform_pu_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "app/core/settings_file.h"
#include "app/gui/gui_clock.h"
#include "app/gui/main_window_pictures.h"
#include "app/gui/main_window_texts.h"
#include "firmware/utf8_path.h"
#include "firmware/volumes.h"
#include "link/find_zarvel.h"
#include "link/link_texts.h"

namespace tavlin {
namespace {

namespace fs = std::filesystem;

// Fixed sizes in pixels. The header height equals the height of HeaderPicture, so the crane fills
// Image1.
constexpr int kWindowWidth = 871;
constexpr int kWindowHeight = 472;
constexpr int kHeaderHeight = 116;
constexpr int kDriverStripHeight = 33;
constexpr int kStatusStripHeight = 23;
// Search ticks come once a second; search_seconds_ is reset to 0 each time a search starts.
constexpr int kSearchIntervalMs = 1000;

const QColor kSilver(0xC0, 0xC0, 0xC0);

// The texts are UTF-8 literals. Both overloads read UTF-8, so the Cyrillic texts reach Qt intact.
QString Q(const char* text) { return QString::fromUtf8(text); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Tahoma where it exists, the platform's sans serif otherwise.
QFont WindowFont(int pixel_size, bool bold = false) {
  QFont font("Tahoma");
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixel_size);
  font.setBold(bold);
  return font;
}

void SetTextColor(QWidget* widget, const QColor& color) {
  QPalette pal = widget->palette();
  pal.setColor(QPalette::WindowText, color);
  pal.setColor(QPalette::ButtonText, color);
  widget->setPalette(pal);
}

void SetBackground(QWidget* widget, const QColor& color) {
  QPalette pal = widget->palette();
  pal.setColor(QPalette::Window, color);
  widget->setPalette(pal);
  widget->setAutoFillBackground(true);
}

// A folder the browser can show: it exists and may be read.
bool CanEnter(const std::string& folder) {
  // Opening an iterator is the test: ec is set when the path is missing, is not a folder, or
  // cannot be read. The error_code overload reports this instead of throwing.
  std::error_code ec;
  fs::directory_iterator it(PathFromUtf8(folder), ec);
  return !ec;
}

// For example, major 2 and minor 5 give the prefix, then "2.5", then the suffix.
QString Caption() {
  return Q(main_texts::kCaptionPrefix) + QString::number(TAVLIN_VERSION_MAJOR) +
         "." + QString::number(TAVLIN_VERSION_MINOR) +
         Q(main_texts::kCaptionSuffix);
}

}  // namespace

TForm_PU_Main::TForm_PU_Main(const MainWindowDeps& deps, QWidget* parent)
    : QMainWindow(parent), deps_(deps) {
  setObjectName("Form_PU_Main");
  // The clock and the bridge factory are wrapped with cancel_, the same flag EndJobs passes to
  // EndRunningJobs. env_ gets these wrappers, not the originals from deps_.
  cancellable_clock_ =
      std::make_unique<CancellableClock>(*deps_.clock, cancel_);
  cancellable_bridges_ =
      std::make_unique<CancellableBridgeFactory>(*deps_.bridges, cancel_);
  JobLauncher* launcher = deps_.launcher;
  // When no launcher is given, the window owns a ThreadLauncher, kept alive by own_launcher_ for
  // the window's lifetime.
  if (launcher == nullptr) {
    own_launcher_ = std::make_unique<ThreadLauncher>();
    launcher = own_launcher_.get();
  }
  // Only a ThreadLauncher can count running jobs. For any other launcher this is null, RunningJobs
  // reports 0 and EndJobs does not wait.
  thread_launcher_ = dynamic_cast<ThreadLauncher*>(launcher);
  Synchronizer* sync = deps_.sync;
  // A synchronizer made here is parented to the window and kept in qt_sync_ so that EndJobs can
  // shut it down. A synchronizer passed in through deps_ is not shut down by this class.
  if (sync == nullptr) {
    qt_sync_ = new QtSynchronizer(this);
    sync = qt_sync_;
  }
  env_.sync = sync;
  env_.bridges = cancellable_bridges_.get();
  env_.clock = cancellable_clock_.get();
  env_.launcher = launcher;

  // The controls must exist before ReadSettings, which sets the list's view style and shows the
  // work folder.
  BuildControls();

  std::error_code ec;
  // An empty start_dir in deps_ means the process's current folder. If that lookup fails,
  // current_path returns an empty path.
  start_dir_ =
      deps_.start_dir.empty() ? Utf8FromPath(fs::current_path(ec))
                              : deps_.start_dir;
  setWindowTitle(Caption());
  ReadSettings();
}

TForm_PU_Main::~TForm_PU_Main() {
  // A window torn down without a close (the program's end, a test) must
  // still leave no worker holding a reference to it.
  Timer_FindZarvel->stop();
  EndJobs();
}

void TForm_PU_Main::BuildControls() {
  setFont(WindowFont(11));
  resize(kWindowWidth, kWindowHeight);
  // primaryScreen can be null; the window then keeps the position Qt gives it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(kWindowWidth / 2, kWindowHeight / 2));
  }

  auto* central = new QWidget(this);
  central->setObjectName("Form_PU_Main_Client");
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(central);

  // Header strip: black, white text; its controls sit where the design
  // puts them.
  Panel_Main = new QWidget(central);
  Panel_Main->setObjectName("Panel_Main");
  Panel_Main->setFixedHeight(kHeaderHeight);
  SetBackground(Panel_Main, Qt::black);
  SetTextColor(Panel_Main, Qt::white);
  column->addWidget(Panel_Main);

  Image1 = new QLabel(Panel_Main);
  Image1->setObjectName("Image1");
  Image1->setGeometry(0, 0, 80, kHeaderHeight);
  Image1->setPixmap(pictures::HeaderPicture());

  // Header labels get absolute geometry on Panel_Main, with no layout. Labels marked `elided` are
  // created as ElidedLabel, and the static_casts below rely on that.
  auto make_label = [this](const char* name, const char* text, int px,
                           bool bold, QRect geometry, bool elided = false) {
    QLabel* label = elided ? new ElidedLabel(Q(text), Panel_Main)
                           : new QLabel(Q(text), Panel_Main);
    label->setObjectName(name);
    label->setFont(WindowFont(px, bold));
    label->setGeometry(geometry);
    SetTextColor(label, Qt::white);
    return label;
  };
  Label_Cmd = make_label("Label_Cmd", main_texts::kIdleCmd, 16, true,
                         QRect(92, 6, 420, 22));
  Label_Hint = make_label("Label_Hint", main_texts::kIdleHint, 11, false,
                          QRect(92, 30, 288, 29));
  Label_Hint->setWordWrap(true);
  // hint_text_ keeps the full hint. The label may show a shortened form (see SetHint), and Hint()
  // returns this copy.
  hint_text_ = main_texts::kIdleHint;
  Label_Hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label_Info = make_label("Label_Info", main_texts::kFileInfo, 16, false,
                          QRect(92, 64, 48, 22));
  Label_FileName = static_cast<ElidedLabel*>(
      make_label("Label_FileName", main_texts::kNoFileName, 16, true,
                 QRect(142, 64, 440, 22), true));
  SetTextColor(Label_FileName, QColor(0xFF, 0xFF, 0x00));
  Label_Path = static_cast<ElidedLabel*>(
      make_label("Label_Path", main_texts::kPathDesign, 12, false,
                 QRect(92, 92, 330, 18), true));
  Label_Date = make_label("Label_Date", main_texts::kDateDesign, 12, false,
                          QRect(430, 92, 210, 18));
  Label_Date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The date label is built but hidden from the start.
  Label_Date->setVisible(false);

  // The transfer buttons are checkable: the checked state is the "down" state that UploadDown and
  // ReadDown report.
  auto make_transfer = [this](const char* name, const char* hint,
                              const QIcon& icon, int x) {
    auto* button = new QToolButton(Panel_Main);
    button->setObjectName(name);
    button->setToolTip(Q(hint));
    button->setCheckable(true);
    button->setIcon(icon);
    button->setIconSize(QSize(48, 48));
    button->setGeometry(x, 6, 54, 54);
    button->setAutoRaise(true);
    button->setStyleSheet(
        "QToolButton { background: black; border: 1px solid #404040; }"
        "QToolButton:hover { border: 1px solid silver; }"
        "QToolButton:checked { background: #303030;"
        " border: 1px solid #f0b810; }");
    return button;
  };
  SpeedButton_Upload =
      make_transfer("SpeedButton_Upload", main_texts::kUploadHint,
                    pictures::UploadGlyph(), 611);
  SpeedButton_Read = make_transfer("SpeedButton_Read", main_texts::kReadHint,
                                   pictures::ReadGlyph(), 671);

  // The area buttons are checkable too. ProgramSelected and SettingsSelected read their checked
  // state, and the program button starts checked.
  auto make_area = [this](const char* name, const char* text, int y) {
    auto* button = new QToolButton(Panel_Main);
    button->setObjectName(name);
    button->setText(Q(text));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(WindowFont(11, true));
    button->setGeometry(735, y, 126, 25);
    button->setStyleSheet(
        "QToolButton { color: silver; background: black;"
        " border: 1px solid #404040; }"
        "QToolButton:checked { color: black; background: silver; }");
    return button;
  };
  SpeedButton_PRG = make_area("SpeedButton_PRG", main_texts::kProgramButton, 6);
  SpeedButton_SET =
      make_area("SpeedButton_SET", main_texts::kSettingsButton, 35);
  SpeedButton_PRG->setChecked(true);

  Shape_Melvo = new MelvoShape(Panel_Main);
  Shape_Melvo->setObjectName("Shape_Melvo");
  Shape_Melvo->setGeometry(711, 88, 150, 21);
  Label_Melvo = new MelvoLabel(Q(main_texts::kSettingsLink), Panel_Main);
  Label_Melvo->setObjectName("Label_Melvo");
  // The label takes the shape's exact geometry and is raised above it. Clicks therefore land on
  // the label, while the frame shows through the label's translucent background.
  Label_Melvo->setGeometry(Shape_Melvo->geometry());
  Label_Melvo->SetTextColor(Qt::white);
  Label_Melvo->raise();

  // The browser: combo and view buttons over the list, on white.
  Panel_File = new QWidget(central);
  Panel_File->setObjectName("Panel_File");
  SetBackground(Panel_File, Qt::white);
  column->addWidget(Panel_File, 1);
  auto* file_column = new QVBoxLayout(Panel_File);
  file_column->setContentsMargins(0, 0, 0, 0);
  file_column->setSpacing(0);

  Panel_DriverList = new QWidget(Panel_File);
  Panel_DriverList->setObjectName("Panel_DriverList");
  Panel_DriverList->setFixedHeight(kDriverStripHeight);
  file_column->addWidget(Panel_DriverList);
  auto* strip = new QHBoxLayout(Panel_DriverList);
  strip->setContentsMargins(4, 4, 4, 4);
  strip->setSpacing(3);
  ComboBoxEx_Driver = new QComboBox(Panel_DriverList);
  ComboBoxEx_Driver->setObjectName("ComboBoxEx_Driver");
  ComboBoxEx_Driver->setIconSize(QSize(16, 16));
  ComboBoxEx_Driver->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  ComboBoxEx_Driver->setMinimumWidth(300);
  strip->addWidget(ComboBoxEx_Driver);
  // The stretch pushes the view buttons to the right end of the strip.
  strip->addStretch(1);
  auto make_view = [this, strip](const char* name, const char* hint,
                                 const QIcon& icon) {
    auto* button = new QToolButton(Panel_DriverList);
    button->setObjectName(name);
    button->setToolTip(Q(hint));
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(25, 25);
    button->setCursor(Qt::PointingHandCursor);
    strip->addWidget(button);
    return button;
  };
  BitBtn_vsIcon = make_view("BitBtn_vsIcon", main_texts::kIconViewHint,
                            pictures::IconViewGlyph());
  BitBtn_vsList = make_view("BitBtn_vsList", main_texts::kListViewHint,
                            pictures::ListViewGlyph());
  BitBtn_vsReport = make_view("BitBtn_vsReport", main_texts::kReportViewHint,
                              pictures::ReportViewGlyph());

  ListView_FileList = new FileListView(Panel_File);
  ListView_FileList->setObjectName("ListView_FileList");
  file_column->addWidget(ListView_FileList, 1);

  // Progress strip, shown only while a worker runs.
  Panel_Status = new QWidget(central);
  Panel_Status->setObjectName("Panel_Status");
  Panel_Status->setFixedHeight(kStatusStripHeight);
  SetBackground(Panel_Status, Qt::white);
  auto* status_row = new QHBoxLayout(Panel_Status);
  status_row->setContentsMargins(2, 2, 2, 2);
  CGauge_Koder = new QProgressBar(Panel_Status);
  CGauge_Koder->setObjectName("CGauge_Koder");
  CGauge_Koder->setRange(0, 100);
  CGauge_Koder->setValue(0);
  CGauge_Koder->setAlignment(Qt::AlignCenter);
  CGauge_Koder->setStyleSheet(
      "QProgressBar { border: 1px solid gray; background: white;"
      " color: black; }"
      "QProgressBar::chunk { background: silver; }");
  status_row->addWidget(CGauge_Koder);
  column->addWidget(Panel_Status);
  Panel_Status->setVisible(false);

  // The timer is created stopped; it starts only through SetTimerEnabled(true).
  Timer_FindZarvel = new QTimer(this);
  Timer_FindZarvel->setObjectName("Timer_FindZarvel");
  Timer_FindZarvel->setInterval(kSearchIntervalMs);

  connect(SpeedButton_Upload, &QToolButton::clicked, this,
          &TForm_PU_Main::SpeedButton_UploadClick);
  connect(SpeedButton_Read, &QToolButton::clicked, this,
          &TForm_PU_Main::SpeedButton_ReadClick);
  connect(Label_Melvo, &MelvoLabel::Clicked, this,
          &TForm_PU_Main::Label_MelvoClick);
  connect(Label_Melvo, &MelvoLabel::MouseEnter, this,
          &TForm_PU_Main::Label_MelvoMouseEnter);
  connect(Label_Melvo, &MelvoLabel::MouseLeave, this,
          &TForm_PU_Main::Label_MelvoMouseLeave);
  // The shape's leave signal restores the idle look as well, just as the label's does.
  connect(Shape_Melvo, &MelvoShape::MouseLeave, this,
          &TForm_PU_Main::Shape_MelvoMouseLeave);
  connect(BitBtn_vsIcon, &QToolButton::clicked, this,
          &TForm_PU_Main::BitBtn_vsIconClick);
  connect(BitBtn_vsList, &QToolButton::clicked, this,
          &TForm_PU_Main::BitBtn_vsListClick);
  connect(BitBtn_vsReport, &QToolButton::clicked, this,
          &TForm_PU_Main::BitBtn_vsReportClick);
  connect(ComboBoxEx_Driver, &QComboBox::activated, this,
          &TForm_PU_Main::ComboBoxEx_DriverSelect);
  connect(ListView_FileList, &FileListView::DoubleClicked, this,
          &TForm_PU_Main::ListView_FileListDblClick);
  connect(Timer_FindZarvel, &QTimer::timeout, this,
          &TForm_PU_Main::Timer_FindZarvelTimer);

  // Polling timer for deferred work: every 10 ms, RunDeferredAfterPause checks whether the
  // GuiClock pause has ended.
  after_pause_ = new QTimer(this);
  after_pause_->setInterval(10);
  connect(after_pause_, &QTimer::timeout, this,
          &TForm_PU_Main::RunDeferredAfterPause);
}

// --- Pauses ---

void TForm_PU_Main::DeferUntilPauseEnds() { after_pause_->start(); }

// While the pause lasts, this returns and polling goes on. A deferred close wins over a deferred
// tick and clears it. close() re-enters closeEvent, this time outside any pause.
void TForm_PU_Main::RunDeferredAfterPause() {
  if (GuiClock::Pausing()) return;
  after_pause_->stop();
  if (close_deferred_) {
    close_deferred_ = false;
    tick_deferred_ = false;
    close();
    return;
  }
  if (tick_deferred_) {
    tick_deferred_ = false;
    Timer_FindZarvelTimer();
  }
}

// --- Settings file ---

void TForm_PU_Main::ReadSettings() {
  // The settings file's location is derived from the start folder.
  const AppSettings settings =
      ReadSettingsFile(SettingsFilePath(start_dir_), start_dir_);
  ListView_FileList->SetViewStyle(
      static_cast<ViewStyle>(NormalizeViewStyle(settings.view_style)));
  // A relative folder is taken from the start folder, as entering it from
  // there would.
  fs::path folder = PathFromUtf8(settings.work_dir);
  // A relative folder is joined to the start folder and normalised by text alone. For example,
  // start folder /home/u/tavlin with work_dir fw/../fw2 gives /home/u/tavlin/fw2.
  if (!folder.empty() && folder.is_relative())
    folder = (PathFromUtf8(start_dir_) / folder).lexically_normal();
  work_dir_ = Utf8FromPath(folder);
  // An empty folder, or one that cannot be opened, is replaced by the platform's fallback folder
  // before it is shown.
  if (folder.empty() || !CanEnter(work_dir_))
    work_dir_ = FallbackFolder(SystemPathStyle());
  ShowFolder(work_dir_);
}

void TForm_PU_Main::WriteSettings() {
  AppSettings settings;
  settings.view_style = static_cast<int>(ListView_FileList->Style());
  settings.work_dir = work_dir_;
  // A failed write only shows the message; the caller carries on.
  const SettingsWriteResult result =
      WriteSettingsFile(SettingsFilePath(start_dir_), settings);
  if (!result.ok) ShowErrorMessage(result.message);
}

// --- Closing ---

int TForm_PU_Main::RunningJobs() const {
  return thread_launcher_ != nullptr ? thread_launcher_->Running() : 0;
}

void TForm_PU_Main::EndJobs() {
  // The synchronizer is shut down first, so any step a worker has queued or will queue is dropped
  // instead of touching the window. The lambda lets EndRunningJobs pump events for up to 10 ms at
  // a time; that is where queued RunNext calls get to run and let waiting workers go.
  if (qt_sync_ != nullptr) qt_sync_->Shutdown();
  if (thread_launcher_ == nullptr) return;
  EndRunningJobs(cancel_, *thread_launcher_, *deps_.clock, [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  });
}

void TForm_PU_Main::closeEvent(QCloseEvent* event) {
  // Once a close has completed, any later close event is accepted without asking again or ending
  // jobs again.
  if (closed_) {
    event->accept();
    return;
  }
  if (GuiClock::Pausing()) {
    // The close box during a pause of a search tick or a finishing step:
    // that handler is still on the stack (and a worker may wait for it), so
    // the close is taken once the pause has ended.
    event->ignore();
    close_deferred_ = true;
    DeferUntilPauseEnds();
    return;
  }
  if (ending_jobs_) {
    // A second close while the first waits for the worker: that one decides.
    event->ignore();
    return;
  }
  // The question is asked only while a job runs. A confirm_close from deps_ replaces the message
  // box, whose default answer is No.
  if (RunningJobs() > 0) {
    const std::string question = main_texts::kCloseWhileRunning;
    bool yes = false;
    if (deps_.confirm_close) {
      yes = deps_.confirm_close(question);
    } else {
      yes = QMessageBox::question(this, Q(main_texts::kCloseTitle), Q(question),
                                  QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No) == QMessageBox::Yes;
    }
    if (!yes) {
      event->ignore();
      return;
    }
  }
  // Order matters. Stopping the timer first keeps a new tick from starting a job. ending_jobs_ is
  // set during EndJobs so that a close arriving while EndJobs pumps events is ignored. Only then
  // are the settings saved and the window marked closed.
  Timer_FindZarvel->stop();
  ending_jobs_ = true;
  EndJobs();
  ending_jobs_ = false;
  WriteSettings();
  closed_ = true;
  event->accept();
}

// --- JobWindow ---

void TForm_PU_Main::SetCmd(const std::string& text) {
  Label_Cmd->setText(Q(text));
  // repaint() draws at once, so the text shows even if the caller keeps the event loop busy
  // afterwards.
  Label_Cmd->repaint();
}

void TForm_PU_Main::SetHint(const std::string& text) {
  hint_text_ = text;
  // A hint longer than the label's two lines (the USB access advice with
  // its udev rule, a long path) shows its first line cut with "…" and,
  // when it has one, its last line (the search time); the whole text is
  // the tooltip.
  const QString full = Q(text);
  const QFontMetrics metrics(Label_Hint->font());
  const QRect room = Label_Hint->contentsRect();
  // The text is measured word-wrapped at the label's content width inside a box far taller than
  // needed, giving the height it really requires.
  const QRect needed = metrics.boundingRect(
      QRect(0, 0, room.width(), 10000),
      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, full);
  if (needed.height() <= room.height()) {
    Label_Hint->setText(full);
    Label_Hint->setToolTip(QString());
  } else {
    // For example, a four-line hint in a two-line label shows its first line and its last line,
    // each cut to the label's width with "…"; the middle lines appear only in the tooltip.
    const QStringList lines = full.split('\n');
    QString shown =
        metrics.elidedText(lines.first(), Qt::ElideRight, room.width());
    if (lines.size() > 1)
      shown +=
          '\n' + metrics.elidedText(lines.last(), Qt::ElideRight, room.width());
    Label_Hint->setText(shown);
    Label_Hint->setToolTip(full);
  }
  Label_Hint->repaint();
  // The advice names what to do about the system's refusal: the first time
  // it comes up in a search it is also shown where it can be read whole.
  if (!access_advice_shown_ && text.find(texts::kUsbAccessDenied) == 0) {
    access_advice_shown_ = true;
    ShowErrorMessage(texts::kUsbAccessDenied);
  }
}

std::string TForm_PU_Main::Cmd() const {
  // Returns the label's text. Hint, by contrast, returns the stored full text, not the shortened
  // form the label may show.
  return Label_Cmd->text().toStdString();
}

std::string TForm_PU_Main::Hint() const { return hint_text_; }

void TForm_PU_Main::SetGaugeMax(int max) {
  // A range of 0 would turn the bar into a busy indicator.
  CGauge_Koder->setMaximum(max > 0 ? max : 1);
}

void TForm_PU_Main::SetGauge(int position) {
  // The position is kept within the current range: with a maximum of 100, a position of 150 shows
  // as 100 and -5 shows as 0.
  CGauge_Koder->setValue(
      std::clamp(position, CGauge_Koder->minimum(), CGauge_Koder->maximum()));
  CGauge_Koder->repaint();
}

int TForm_PU_Main::Gauge() const { return CGauge_Koder->value(); }

void TForm_PU_Main::SetStatusPanelVisible(bool visible) {
  Panel_Status->setVisible(visible);
}

bool TForm_PU_Main::StatusPanelVisible() const {
  // isHidden reports the panel's own flag, so the answer is right even while the window itself is
  // not shown.
  return !Panel_Status->isHidden();
}

void TForm_PU_Main::SetSettingsLinkEnabled(bool enabled) {
  // Both halves are disabled together so the whole link looks greyed. Label_MelvoClick also checks
  // this state.
  Label_Melvo->setEnabled(enabled);
  Shape_Melvo->setEnabled(enabled);
}

bool TForm_PU_Main::SettingsLinkEnabled() const {
  return Label_Melvo->isEnabled();
}

void TForm_PU_Main::RepaintMain() { Panel_Main->repaint(); }

void TForm_PU_Main::SetUploadDown(bool down) {
  SpeedButton_Upload->setChecked(down);
}

bool TForm_PU_Main::UploadDown() const {
  return SpeedButton_Upload->isChecked();
}

void TForm_PU_Main::SetReadDown(bool down) {
  SpeedButton_Read->setChecked(down);
}

bool TForm_PU_Main::ReadDown() const { return SpeedButton_Read->isChecked(); }

bool TForm_PU_Main::ProgramSelected() const {
  return SpeedButton_PRG->isChecked();
}

bool TForm_PU_Main::SettingsSelected() const {
  return SpeedButton_SET->isChecked();
}

std::optional<std::string> TForm_PU_Main::RunSaveDialog(
    const std::string& initial_folder) {
  // Hooks in deps_ replace the real dialog; otherwise the standard firmware title is used.
  if (deps_.save_dialog) return deps_.save_dialog(initial_folder);
  return RunSaveDialogTitled(initial_folder, main_texts::kSaveTitle);
}

std::optional<std::string> TForm_PU_Main::RunPartialSaveDialog(
    const std::string& initial_folder, const std::string& title) {
  if (deps_.partial_save_dialog) {
    return deps_.partial_save_dialog(initial_folder, title);
  }
  return RunSaveDialogTitled(initial_folder, title);
}

std::optional<std::string> TForm_PU_Main::RunSaveDialogTitled(
    const std::string& initial_folder, const std::string& title) {
  // Without a hook, a modal Qt save dialog is shown: it asks before overwriting, appends the
  // "zarvel" suffix to a name typed without one, and starts with no file name filled in.
  QFileDialog dialog(this, Q(title), Q(initial_folder));
  dialog.setObjectName("SaveDialog_zarvel");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(Q(main_texts::kSaveSuffix));
  dialog.setNameFilters(
      {Q(main_texts::kSaveFilterFirmware), Q(main_texts::kSaveFilterAll)});
  dialog.selectFile(QString());
  // Cancelling, or accepting with nothing selected, gives nullopt. Otherwise the first selected
  // path is returned as UTF-8.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

void TForm_PU_Main::ShowErrorMessage(const std::string& text) {
  // An error_box hook in deps_ replaces the critical message box.
  if (deps_.error_box) {
    deps_.error_box(text);
    return;
  }
  QMessageBox::critical(this, Q(main_texts::kErrorTitle), Q(text));
}

// --- SearchWindow ---

void TForm_PU_Main::SetTimerEnabled(bool enabled) {
  if (enabled) {
    Timer_FindZarvel->start();
  } else {
    Timer_FindZarvel->stop();
    // Stopping also drops a tick that is waiting for a pause to end, since TimerEnabled counts
    // such a tick as running.
    tick_deferred_ = false;
  }
}

bool TForm_PU_Main::TimerEnabled() const {
  return Timer_FindZarvel->isActive() || tick_deferred_;
}

LoadResult TForm_PU_Main::LoadImage() {
  LoadResult result = LoadImageFile(file_path_, image_);
  // current_kind_ is updated for every status except kCannotOpen, so a file that cannot be opened
  // leaves the previous kind in place.
  if (result.status != LoadStatus::kCannotOpen) current_kind_ = result.kind;
  return result;
}

// --- Handlers ---

void TForm_PU_Main::ShowTexts(const char* cmd, const char* hint) {
  SetCmd(cmd);
  SetHint(hint);
}

void TForm_PU_Main::ClearStaleJobState() {
  // Acts only when no job runs but the progress strip is still shown. It resets the gauge to 0 of
  // 100, hides the strip and enables the settings link again.
  if (RunningJobs() > 0 || !StatusPanelVisible()) return;
  SetGaugeMax(100);
  SetGauge(0);
  SetStatusPanelVisible(false);
  SetSettingsLinkEnabled(true);
}

bool TForm_PU_Main::IgnoreTransferClick(QToolButton* button) {
  if (RunningJobs() == 0) return false;
  // One job at a time: the link belongs to the running worker. The click is
  // undone (a pressed button rises again, the running job's button stays
  // down) and the job's texts and gauge are left alone.
  button->setChecked(!button->isChecked());
  return true;
}

void TForm_PU_Main::SpeedButton_UploadClick() {
  if (IgnoreTransferClick(SpeedButton_Upload)) return;
  if (UploadDown()) {
    // The placeholder text still being in Label_FileName means no file has been chosen. The button
    // is raised again and no search starts.
    if (Label_FileName->text() == Q(main_texts::kNoFileName)) {
      ShowTexts(main_texts::kNoFileCmd, main_texts::kNoFileHint);
      SetUploadDown(false);
      return;
    }
    ShowTexts(main_texts::kSearchCmd, main_texts::kSearchHint);
    // A new search restarts its seconds count and lets the USB access advice show once more.
    search_seconds_ = 0;
    access_advice_shown_ = false;
    SetTimerEnabled(true);
    return;
  }
  // Raising the button ends the search and returns to the ready texts.
  ShowTexts(main_texts::kReadyCmd, main_texts::kReadyHint);
  SetTimerEnabled(false);
  SetUploadDown(false);
  ClearStaleJobState();
}

void TForm_PU_Main::SpeedButton_ReadClick() {
  if (IgnoreTransferClick(SpeedButton_Read)) return;
  if (ReadDown()) {
    ShowTexts(main_texts::kSearchCmd, main_texts::kSearchHint);
    search_seconds_ = 0;
    access_advice_shown_ = false;
    SetTimerEnabled(true);
    return;
  }
  // Raising the read button ends the search and returns to the idle texts.
  ShowTexts(main_texts::kIdleCmd, main_texts::kIdleHint);
  SetTimerEnabled(false);
  SetUploadDown(false);
  ClearStaleJobState();
}

void TForm_PU_Main::Label_MelvoClick() {
  // A disabled link (a job runs) takes no clicks.
  if (!SettingsLinkEnabled()) return;
  // A running search is stopped and the upload button raised before the settings dialog opens.
  if (TimerEnabled()) {
    ShowTexts(main_texts::kReadyCmd, main_texts::kReadyHint);
    SetTimerEnabled(false);
    SetUploadDown(false);
  }
  // A settings_dialog hook in deps_ takes precedence over the window's own dialog. With neither,
  // the click does nothing more.
  if (deps_.settings_dialog)
    deps_.settings_dialog();
  else if (settings_dialog_ != nullptr)
    settings_dialog_->exec();
}

void TForm_PU_Main::Label_MelvoMouseEnter() {
  // On hover the colours invert: a silver fill with black text.
  Shape_Melvo->SetColors(kSilver, kSilver);
  Label_Melvo->SetTextColor(Qt::black);
}

void TForm_PU_Main::Label_MelvoMouseLeave() {
  // The idle look: a black fill inside a silver frame, with white text.
  Shape_Melvo->SetColors(Qt::black, kSilver);
  Label_Melvo->SetTextColor(Qt::white);
}

void TForm_PU_Main::Shape_MelvoMouseLeave() { Label_MelvoMouseLeave(); }

void TForm_PU_Main::BitBtn_vsIconClick() {
  // Each view button sets the list's style directly; WriteSettings saves it when the window
  // closes.
  ListView_FileList->SetViewStyle(ViewStyle::kIcon);
}

void TForm_PU_Main::BitBtn_vsListClick() {
  ListView_FileList->SetViewStyle(ViewStyle::kList);
}

void TForm_PU_Main::BitBtn_vsReportClick() {
  ListView_FileList->SetViewStyle(ViewStyle::kReport);
}

void TForm_PU_Main::Timer_FindZarvelTimer() {
  if (GuiClock::Pausing()) {
    // A tick that falls due inside a pause (the timer is re-armed before the
    // search's retry pause) runs right after it, as it did when the pause
    // blocked the thread; never nested inside the tick that pauses.
    Timer_FindZarvel->stop();
    tick_deferred_ = true;
    DeferUntilPauseEnds();
    return;
  }
  // A tick left armed while a worker holds the link never opens the bridge:
  // a second session would send the unit every frame twice.
  if (RunningJobs() > 0) {
    SetTimerEnabled(false);
    return;
  }
  // Otherwise one search step runs, with this window as the target and env_ supplying the link.
  FindZarvelTimerTick(*this, env_);
}

}  // namespace tavlin
