// The unit settings dialog: identification and clock of the running unit.
// The window only shows the presenter's state and passes the operator's
// clicks and typing to its handlers; the logic lives in the core.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "link/clock.h"
#include "settings/boizarvel_presenter.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TForm_BOIZarvel : public QDialog, public tavlin::BoiZarvelView {
  Q_OBJECT

 public:
  // `port_spec`: "" finds the unit's port, "sim" the emulated unit, else a
  // device path. `clock` serves every pause and time-out of the link.
  TForm_BOIZarvel(const std::string& port_spec, tavlin::Clock& clock,
                  QWidget* parent = nullptr);
  // A dialog on a given port source and PC clock (tests).
  TForm_BOIZarvel(std::unique_ptr<tavlin::SerialPortSource> ports,
                  tavlin::Clock& clock, tavlin::PcClock pc_clock,
                  QWidget* parent = nullptr);
  ~TForm_BOIZarvel() override;

  // Where invalid-input messages go; a modal message box by default.
  using MessageSink = std::function<void(const QString&)>;
  void SetMessageSink(MessageSink sink) { message_sink_ = std::move(sink); }

  tavlin::BoiZarvelPresenter& presenter() { return *presenter_; }

  // tavlin::BoiZarvelView.
  void Render(const tavlin::BoiZarvelState& state) override;
  void ShowMessage(const std::string& text) override;
  void RepaintNow() override;

  // The handlers, named as in the dialog's design.
  void FormShow();
  void SButton_ConnectClick();
  void SButton_LoadBOIClick();
  void SButton_SaveBOIClick();
  void SButton_SetTimeClick();
  void sLabel8DblClick();
  void Timer_BOIZarvelTimer();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  // Copies what the operator typed into the presenter's state.
  void StoreTyped();

  std::unique_ptr<tavlin::SerialPortSource> ports_;
  std::unique_ptr<tavlin::BoiZarvelPresenter> presenter_;
  MessageSink message_sink_;

  QTreeWidget* ListView_Ks = nullptr;
  std::array<QTreeWidgetItem*, tavlin::kIdentRowCount> rows_{};
  QPushButton* SButton_Connect = nullptr;
  QLabel* Label_BOIDateTime = nullptr;
  QCheckBox* CBox_PCTime = nullptr;
  QLineEdit* Edit_Time = nullptr;
  QLineEdit* Edit_Date = nullptr;
  QPushButton* SButton_SetTime = nullptr;
  QTimer* Timer_BOIZarvel = nullptr;
  QLabel* sLabel8 = nullptr;
  QLineEdit* Edit_N_BOI = nullptr;
  QLineEdit* Edit_MKran = nullptr;
  QLineEdit* Edit_NKran = nullptr;
  QLineEdit* Edit_IzgKran = nullptr;
  QLineEdit* Edit_GodIzgKran = nullptr;
  QLineEdit* Edit_GRN = nullptr;
  QLineEdit* Edit_DataUst = nullptr;
  QLineEdit* Edit_OrgProg = nullptr;
  QPushButton* SButton_SaveBOI = nullptr;
  QPushButton* SButton_LoadBOI = nullptr;
};
