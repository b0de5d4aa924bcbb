// The unit settings dialog without its window: the state the dialog shows
// and one implementation of each handler, shared by the Qt dialog, the
// command line and the tests. Every exchange runs on the caller's thread and
// is bounded by the link's time-outs; every pause goes through the Clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/clock.h"
#include "settings/ident_records.h"
#include "settings/link_commands.h"
#include "settings/serial_port.h"
#include "settings/settings_texts.h"
#include "settings/unit_clock.h"

namespace tavlin {

// Everything the dialog shows. The view copies it into its controls; before
// a handler runs the view stores what the operator typed into it.
struct BoiZarvelState {
  // SButton_Connect: toggle state and caption.
  bool connect_down = false;
  std::string connect_caption = settings_texts::kConnect;
  // Timer_BOIZarvel: the clock poll runs 1000 ms after each successful one.
  bool timer_running = false;
  std::string date_time_label = settings_texts::kNoLink;  // Label_BOIDateTime
  bool pc_time = true;                                    // CBox_PCTime
  std::string edit_time = settings_texts::kTimeDefault;   // Edit_Time
  std::string edit_date = settings_texts::kDateDefault;   // Edit_Date
  // ListView_Ks: the value column of the 15 fixed rows.
  std::array<std::string, kIdentRowCount> list_values;
  // The identification editor.
  std::string n_boi;  // Edit_N_BOI
  bool n_boi_enabled = false;
  std::string m_kran;        // Edit_MKran
  std::string n_kran;        // Edit_NKran
  std::string izg_kran;      // Edit_IzgKran
  std::string god_izg_kran;  // Edit_GodIzgKran
  std::string grn;           // Edit_GRN
  std::string data_ust;      // Edit_DataUst
  std::string org_prog;      // Edit_OrgProg
};

class BoiZarvelView {
 public:
  virtual ~BoiZarvelView() = default;
  // Shows `state` (called after each change the operator must see).
  virtual void Render(const BoiZarvelState& state) = 0;
  // Invalid input: a message the operator acknowledges.
  virtual void ShowMessage(const std::string& text) = 0;
  // Paints the window now, before the port work that follows blocks the
  // event loop (the released button must not look pressed meanwhile).
  virtual void RepaintNow() {}
};

// How a handler ended, for callers that need more than the dialog shows.
enum class LinkOutcome {
  kOk,
  kNotConnected,  // no open port: the connect button was reset
  kNoPort,        // connect found no port of the unit
  kNotAPort,      // the port opened but refused the line settings: not a
                  // serial port; nothing was sent
  kRefused,  // a reply was refused: "Ошибка связи!" (or "Нет связи!")
  kInvalidInput,  // typed text refused with a message, nothing sent
};

// The PC's local date and time, injected so the core never reads the wall
// clock itself.
using PcClock = std::function<LocalDateTime()>;

// Reads the system's local time (settings/pc_time.cpp).
LocalDateTime SystemLocalDateTime();

// The acceptance rule of the settings link: the 8-bit sum of all expected
// reply bytes (zeros for bytes that never came) is non-zero.
bool ReplyAccepted(const std::uint8_t* reply, std::size_t length);

class BoiZarvelPresenter {
 public:
  BoiZarvelPresenter(SerialPortSource& ports, Clock& clock, BoiZarvelView& view,
                     PcClock pc_clock);
  ~BoiZarvelPresenter();

  // The state to show; a view writes typed texts and check box here.
  BoiZarvelState& state() { return state_; }
  const BoiZarvelState& state() const { return state_; }
  bool port_open() const { return port_ != nullptr; }

  // The handlers of the dialog.
  void FormShow();
  // `now_down`: the toggle's state after the operator's click.
  LinkOutcome SButton_ConnectClick(bool now_down);
  LinkOutcome SButton_LoadBOIClick();
  LinkOutcome SButton_SaveBOIClick();
  void sLabel8DblClick();
  // True when the typed character `ch` (a Unicode code point) is kept.
  bool Edit_N_BOIKeyPress(char32_t ch) const;
  LinkOutcome Timer_BOIZarvelTimer();
  LinkOutcome SButton_SetTimeClick();

  // What the last save wrote and the unit acknowledged; a save that fails
  // after its first write tells the operator exactly what the unit took.
  struct SaveWritten {
    bool crane = false;            // the crane record (0x30)
    bool unit_number_due = false;  // the unit number had to be sent
    bool unit_number = false;      // the unit number (0x3A)
  };
  const SaveWritten& last_save() const { return last_save_; }

  // Steps 4 to 6 of the request/reply procedure on an open port: builds the
  // frame from `command` and `data` in `buffer_`, writes, pauses, reads.
  // True when the reply is accepted; the reply is left in `buffer_`. A
  // reply that carries a record is refused when it arrives cut short.
  bool ExchangeWithUnit(const LinkCommand& command,
                        const std::vector<std::uint8_t>& data);
  const std::uint8_t* reply() const { return buffer_.data(); }

 private:
  // Steps 1 to 3: false (button reset) when no port is open.
  bool BeginExchange();
  void Refused();
  void ClearListValues();
  void DropPort();
  void Render();
  void FillUnitIdent(const UnitIdentRecord& record);
  void FillCraneIdent(const std::uint8_t* data);
  LinkOutcome ReadIdentification();

  SerialPortSource& ports_;
  Clock& clock_;
  BoiZarvelView& view_;
  PcClock pc_clock_;
  std::unique_ptr<SerialPort> port_;
  BoiZarvelState state_;
  std::array<std::uint8_t, kLinkBufferSize> buffer_{};
  // The crane record as last read: fields left as read go back as the unit
  // gave them, even when they hold no valid date or a byte with no character.
  // Empty while the last identification read did not bring both records.
  std::optional<std::array<std::uint8_t, kCraneIdentSize>> crane_read_;
  SaveWritten last_save_;
};

}  // namespace tavlin
