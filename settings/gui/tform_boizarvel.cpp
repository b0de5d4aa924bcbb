#include "settings/gui/tform_boizarvel.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "settings/gui/boizarvel_pictures.h"
#include "settings/port_factory.h"
#include "settings/settings_texts.h"

namespace st = tavlin::settings_texts;

namespace {

constexpr int kUnitNumberTyped = 7;
// The clock fields are read by their first characters "hh:mm:ss" and
// "dd.mm.yy"; whatever follows (a stray space) is not part of the value.
constexpr int kClockTextChars = 8;

QString Q(const std::string& s) { return QString::fromStdString(s); }

void SetText(QLineEdit* edit, const std::string& text) {
  const QString q = Q(text);
  if (edit->text() != q) {
    edit->setText(q);
    edit->setCursorPosition(0);  // a long text shows from its start
  }
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y, int w,
                    bool enabled, bool locked_hint) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(x, y, w, 21);
  edit->setEnabled(enabled);
  edit->setStyleSheet("QLineEdit { color: navy; font-weight: bold; }");
  if (locked_hint) edit->setToolTip(st::kLockedHint);
  return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int x,
                  int y) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  label->setGeometry(x, y, 205, 21);
  return label;
}

// The dialog's buttons act as speed buttons: flat, with a glyph, never the
// dialog's default and never focused, so Enter typed in a field does not
// press one (it would disconnect and lose what was typed).
QPushButton* MakeButton(QWidget* parent, const char* name, const char* text,
                        const QIcon& glyph, int x, int y, int w) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(name);
  button->setGeometry(x, y, w, 36);
  button->setFlat(true);
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFocusPolicy(Qt::NoFocus);
  button->setIcon(glyph);
  button->setIconSize(QSize(24, 24));
  return button;
}

}  // namespace

TForm_BOIZarvel::TForm_BOIZarvel(const std::string& port_spec,
                                 tavlin::Clock& clock, QWidget* parent)
    : TForm_BOIZarvel(tavlin::MakeSerialPortSource(port_spec, clock), clock,
                      tavlin::SystemLocalDateTime, parent) {}

TForm_BOIZarvel::TForm_BOIZarvel(
    std::unique_ptr<tavlin::SerialPortSource> ports, tavlin::Clock& clock,
    tavlin::PcClock pc_clock, QWidget* parent)
    : QDialog(parent), ports_(std::move(ports)) {
  presenter_ = std::make_unique<tavlin::BoiZarvelPresenter>(
      *ports_, clock, *this, std::move(pc_clock));
  message_sink_ = [this](const QString& text) {
    QMessageBox::warning(this, windowTitle(), text);
  };
  Build();
  Render(presenter_->state());
}

TForm_BOIZarvel::~TForm_BOIZarvel() = default;

void TForm_BOIZarvel::Build() {
  setObjectName("Form_BOIZarvel");
  setWindowTitle(st::kCaption);
  setFixedSize(685, 410);
  // Only the close box on the title bar: no help, minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                 Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setStyleSheet("QDialog { background: white; }");
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  // Left panel: the identification list.
  auto* ident_group = new QGroupBox(st::kGroupIdent, this);
  ident_group->setGeometry(5, 5, 300, 400);
  ListView_Ks = new QTreeWidget(ident_group);
  ListView_Ks->setObjectName("ListView_Ks");
  ListView_Ks->setGeometry(8, 20, 284, 372);
  ListView_Ks->setColumnCount(2);
  ListView_Ks->setHeaderLabels({st::kColumnParam, st::kColumnValue});
  ListView_Ks->setColumnWidth(0, 130);
  ListView_Ks->header()->setSectionsClickable(false);
  ListView_Ks->header()->setStretchLastSection(true);
  ListView_Ks->setRootIsDecorated(false);
  // No indentation (the captions need the whole column) and the grid lines
  // of a report list between rows and columns.
  ListView_Ks->setIndentation(0);
  ListView_Ks->setStyleSheet(
      "QTreeView::item { border-right: 1px solid #d8d8d8;"
      " border-bottom: 1px solid #d8d8d8; }");
  ListView_Ks->setSelectionMode(QAbstractItemView::NoSelection);
  ListView_Ks->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QTreeWidgetItem* group = nullptr;
  for (std::size_t row = 0; row < tavlin::kIdentRowCount; ++row) {
    const auto& r = tavlin::kIdentRows[row];
    if (!group || group->text(0) != QString::fromUtf8(r.group)) {
      group = new QTreeWidgetItem(ListView_Ks, {QString::fromUtf8(r.group)});
      group->setFirstColumnSpanned(true);
      QFont bold = group->font(0);
      bold.setBold(true);
      group->setFont(0, bold);
      group->setExpanded(true);
    }
    rows_[row] = new QTreeWidgetItem(group, {QString::fromUtf8(r.caption), ""});
    rows_[row]->setToolTip(0, QString::fromUtf8(r.caption));
  }
  ListView_Ks->expandAll();

  // Right panel, top: the clock group with the connection controls.
  auto* clock_group = new QGroupBox(st::kGroupClock, this);
  clock_group->setGeometry(310, 5, 370, 111);
  SButton_Connect =
      MakeButton(clock_group, "SButton_Connect", st::kConnect,
                 tavlin::boizarvel_pictures::ConnectGlyph(), 8, 18, 190);
  SButton_Connect->setCheckable(true);
  Label_BOIDateTime = new QLabel(st::kNoLink, clock_group);
  Label_BOIDateTime->setObjectName("Label_BOIDateTime");
  Label_BOIDateTime->setGeometry(200, 18, 168, 36);
  Label_BOIDateTime->setAlignment(Qt::AlignCenter);
  QFont big("Tahoma");
  big.setPixelSize(16);
  big.setBold(true);
  Label_BOIDateTime->setFont(big);
  CBox_PCTime = new QCheckBox(st::kPcTime, clock_group);
  CBox_PCTime->setObjectName("CBox_PCTime");
  CBox_PCTime->setGeometry(8, 60, 190, 18);
  CBox_PCTime->setChecked(true);
  Edit_Time = MakeEdit(clock_group, "Edit_Time", 8, 78, 81, true, false);
  Edit_Date = MakeEdit(clock_group, "Edit_Date", 93, 78, 81, true, false);
  Edit_Time->setFont(big);
  Edit_Date->setFont(big);
  Edit_Time->setFixedHeight(27);
  Edit_Date->setFixedHeight(27);
  SButton_SetTime =
      MakeButton(clock_group, "SButton_SetTime", st::kSetTime,
                 tavlin::boizarvel_pictures::SetTimeGlyph(), 178, 70, 190);
  Timer_BOIZarvel = new QTimer(this);
  Timer_BOIZarvel->setObjectName("Timer_BOIZarvel");
  Timer_BOIZarvel->setInterval(1000);
  // Each poll restarts it when it succeeds: the next comes 1000 ms after.
  Timer_BOIZarvel->setSingleShot(true);

  // Right panel, below: the identification editor.
  auto* edit_group = new QGroupBox(st::kGroupEdit, this);
  edit_group->setGeometry(310, 120, 370, 285);
  struct Line {
    QLabel** label;
    const char* label_name;
    const char* caption;
    QLineEdit** edit;
    const char* edit_name;
    bool enabled;
    bool locked_hint;
  } lines[] = {
      {&sLabel8, "sLabel8", st::kLabelNBoi, &Edit_N_BOI, "Edit_N_BOI", false,
       true},
      {nullptr, "sLabel1", st::kLabelMKran, &Edit_MKran, "Edit_MKran", false,
       true},
      {nullptr, "sLabel2", st::kLabelNKran, &Edit_NKran, "Edit_NKran", true,
       false},
      {nullptr, "sLabel3", st::kLabelIzgKran, &Edit_IzgKran, "Edit_IzgKran",
       false, true},
      {nullptr, "sLabel4", st::kLabelGodIzgKran, &Edit_GodIzgKran,
       "Edit_GodIzgKran", true, false},
      {nullptr, "sLabel5", st::kLabelGrn, &Edit_GRN, "Edit_GRN", false, true},
      {nullptr, "sLabel6", st::kLabelDataUst, &Edit_DataUst, "Edit_DataUst",
       false, false},
      {nullptr, "sLabel7", st::kLabelOrgProg, &Edit_OrgProg, "Edit_OrgProg",
       true, false},
  };
  int y = 20;
  for (const auto& line : lines) {
    QLabel* label = MakeLabel(edit_group, line.label_name, line.caption, 8, y);
    if (line.label) *line.label = label;
    *line.edit = MakeEdit(edit_group, line.edit_name, 215, y, 147, line.enabled,
                          line.locked_hint);
    y += 27;
  }
  Edit_N_BOI->setMaxLength(kUnitNumberTyped);
  sLabel8->installEventFilter(this);
  Edit_N_BOI->installEventFilter(this);
  SButton_SaveBOI =
      MakeButton(edit_group, "SButton_SaveBOI", st::kSaveBoi,
                 tavlin::boizarvel_pictures::SaveGlyph(), 8, 240, 170);
  SButton_LoadBOI =
      MakeButton(edit_group, "SButton_LoadBOI", st::kLoadBoi,
                 tavlin::boizarvel_pictures::LoadGlyph(), 192, 240, 170);

  connect(SButton_Connect, &QPushButton::clicked, this,
          &TForm_BOIZarvel::SButton_ConnectClick);
  connect(SButton_LoadBOI, &QPushButton::clicked, this,
          &TForm_BOIZarvel::SButton_LoadBOIClick);
  connect(SButton_SaveBOI, &QPushButton::clicked, this,
          &TForm_BOIZarvel::SButton_SaveBOIClick);
  connect(SButton_SetTime, &QPushButton::clicked, this,
          &TForm_BOIZarvel::SButton_SetTimeClick);
  connect(Timer_BOIZarvel, &QTimer::timeout, this,
          &TForm_BOIZarvel::Timer_BOIZarvelTimer);
  // Once the operator has shortened a whole 8-character number, the field
  // is back to the 7 characters that may be typed (pasted text included).
  connect(Edit_N_BOI, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (t.size() <= kUnitNumberTyped)
      Edit_N_BOI->setMaxLength(kUnitNumberTyped);
  });
  connect(CBox_PCTime, &QCheckBox::toggled, this,
          [this](bool on) { presenter_->state().pc_time = on; });
}

namespace {

// The clock label keeps its 16 px bold face where the text fits; where the
// system lacks Tahoma and its stand-in is wider, the face shrinks until
// "14:05:09  28.02.11" fits whole instead of losing its last digits.
void FitLabelFont(QLabel& label) {
  QFont font = label.font();
  font.setPixelSize(16);
  const int room = label.width() - 4;
  while (font.pixelSize() > 10 &&
         QFontMetrics(font).horizontalAdvance(label.text()) > room) {
    font.setPixelSize(font.pixelSize() - 1);
  }
  label.setFont(font);
}

}  // namespace

void TForm_BOIZarvel::Render(const tavlin::BoiZarvelState& s) {
  {
    const QSignalBlocker block(SButton_Connect);
    SButton_Connect->setChecked(s.connect_down);
  }
  SButton_Connect->setText(Q(s.connect_caption));
  Label_BOIDateTime->setText(Q(s.date_time_label));
  FitLabelFont(*Label_BOIDateTime);
  {
    const QSignalBlocker block(CBox_PCTime);
    CBox_PCTime->setChecked(s.pc_time);
  }
  SetText(Edit_Time, s.edit_time);
  SetText(Edit_Date, s.edit_date);
  for (std::size_t row = 0; row < tavlin::kIdentRowCount; ++row) {
    rows_[row]->setText(1, Q(s.list_values[row]));
    // A long value (a crane make, an organisation) reads whole as a tooltip.
    rows_[row]->setToolTip(1, Q(s.list_values[row]));
  }
  Edit_N_BOI->setEnabled(s.n_boi_enabled);
  // The operator types at most 7 characters, but a number read from the
  // unit shows whole (up to 8): cutting it here would make a save with the
  // field unlocked write a different number into the unit.
  Edit_N_BOI->setMaxLength(
      std::max(kUnitNumberTyped, static_cast<int>(Q(s.n_boi).size())));
  SetText(Edit_N_BOI, s.n_boi);
  SetText(Edit_MKran, s.m_kran);
  SetText(Edit_NKran, s.n_kran);
  SetText(Edit_IzgKran, s.izg_kran);
  SetText(Edit_GodIzgKran, s.god_izg_kran);
  SetText(Edit_GRN, s.grn);
  SetText(Edit_DataUst, s.data_ust);
  SetText(Edit_OrgProg, s.org_prog);
  if (!s.timer_running) {
    Timer_BOIZarvel->stop();
  } else if (!Timer_BOIZarvel->isActive()) {
    Timer_BOIZarvel->start();
  }
}

void TForm_BOIZarvel::ShowMessage(const std::string& text) {
  if (message_sink_) message_sink_(Q(text));
}

void TForm_BOIZarvel::RepaintNow() {
  if (isVisible()) repaint();
}

void TForm_BOIZarvel::StoreTyped() {
  auto& s = presenter_->state();
  s.pc_time = CBox_PCTime->isChecked();
  s.edit_time = Edit_Time->text().toStdString();
  s.edit_date = Edit_Date->text().toStdString();
  s.n_boi = Edit_N_BOI->text().toStdString();
  s.m_kran = Edit_MKran->text().toStdString();
  s.n_kran = Edit_NKran->text().toStdString();
  s.izg_kran = Edit_IzgKran->text().toStdString();
  s.god_izg_kran = Edit_GodIzgKran->text().toStdString();
  s.grn = Edit_GRN->text().toStdString();
  s.data_ust = Edit_DataUst->text().toStdString();
  s.org_prog = Edit_OrgProg->text().toStdString();
}

void TForm_BOIZarvel::FormShow() {
  StoreTyped();
  presenter_->FormShow();
}

void TForm_BOIZarvel::SButton_ConnectClick() {
  StoreTyped();
  presenter_->SButton_ConnectClick(SButton_Connect->isChecked());
}

void TForm_BOIZarvel::SButton_LoadBOIClick() {
  StoreTyped();
  presenter_->SButton_LoadBOIClick();
}

void TForm_BOIZarvel::SButton_SaveBOIClick() {
  StoreTyped();
  presenter_->SButton_SaveBOIClick();
}

void TForm_BOIZarvel::SButton_SetTimeClick() {
  StoreTyped();
  auto& s = presenter_->state();
  s.edit_time = Edit_Time->text().left(kClockTextChars).toStdString();
  s.edit_date = Edit_Date->text().left(kClockTextChars).toStdString();
  presenter_->SButton_SetTimeClick();
}

void TForm_BOIZarvel::sLabel8DblClick() {
  StoreTyped();
  presenter_->sLabel8DblClick();
}

void TForm_BOIZarvel::Timer_BOIZarvelTimer() {
  StoreTyped();
  presenter_->Timer_BOIZarvelTimer();
}

void TForm_BOIZarvel::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

bool TForm_BOIZarvel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sLabel8 && event->type() == QEvent::MouseButtonDblClick) {
    sLabel8DblClick();
    return true;
  }
  if (watched == Edit_N_BOI && event->type() == QEvent::KeyPress) {
    // Only typed characters are filtered; keys without text (arrows,
    // Delete) keep their editing role.
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (!text.isEmpty() &&
        !presenter_->Edit_N_BOIKeyPress(text.toUcs4().value(0))) {
      return true;
    }
    // A whole 8-character number read from the unit is shown, but typing
    // keeps to 7 characters: a typed digit that would make the text longer
    // than that is dropped.
    const bool inserts = !text.isEmpty() && text.at(0) >= QChar(0x20);
    if (inserts &&
        Edit_N_BOI->text().size() - Edit_N_BOI->selectedText().size() >=
            kUnitNumberTyped) {
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
