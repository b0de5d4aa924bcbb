// The device search tick against a scripted bridge: what the operator sees,
// what goes over the link, when the search goes on and which worker starts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "link/find_zarvel.h"
#include "link/treadprg_149.h"
#include "link/treadprg_2419.h"
#include "program/twriteprg_149.h"
#include "program/twriteprg_2419.h"
#include "tests/support/fake_window.h"

namespace tavlin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The handshake request and the closing command with their check bytes: 0xFF - (0x80 + 0x20) =
// 0x5F and 0xFF - (0x80 + 0x22) = 0x5D.
const Bytes kHandshakeFrame = {0x80, 0x20, 0x5F};
const Bytes kClosingFrame = {0x80, 0x22, 0x5D};

// A valid handshake reply naming `kind`: the four bytes sum to 0xFF.
Bytes HandshakeReply(std::uint8_t kind) {
  Bytes r = {0x80, 0x20, kind, 0};
  // For kind 0x0B: 0xFF - (0x80 + 0x20 + 0x0B) = 0xFF - 0xAB = 0x54. For kinds above 0x5F the
  // difference is negative and the cast wraps it modulo 256, so the low byte of the sum is still
  // 0xFF.
  r[3] = static_cast<std::uint8_t>(0xFF - (0x80 + 0x20 + kind));
  return r;
}

// What the unit on the other end of every bridge of the factory does, and
// what reached it.
struct Script {
  // Any status other than kOk makes every open fail with open_detail as its text, leaving opens
  // and open_now as they were.
  BridgeOpenStatus open_status = BridgeOpenStatus::kOk;
  std::string open_detail;
  // Queued on each handshake request. An empty or cut-short reply plays a unit that answers badly
  // or not at all.
  Bytes handshake_reply = HandshakeReply(kKindF149);
  std::function<void()> on_reset;  // runs when the bridge is reset
  // Log.
  int opens = 0;
  // Set by a successful open and cleared by Close. Write and Read fail the test while it is false.
  bool open_now = false;
  // Cleared by the tests between cases, so it holds only what the last tick sent.
  std::vector<Bytes> frames;  // one per Write call
};

// Nothing here touches the clock: reads return at once with whatever is pending. So in a test, any
// time that passes comes from the tick itself.
class ScriptedBridge final : public Bridge {
 public:
  explicit ScriptedBridge(Script& s) : s_(s) {}
  BridgeOpenResult OpenByDescription(const std::string& description) override {
    // The tick must open the bridge by its description and by nothing else.
    EXPECT_EQ(description, kBridgeDescription);
    if (s_.open_status != BridgeOpenStatus::kOk) {
      return {s_.open_status, s_.open_detail};
    }
    ++s_.opens;
    s_.open_now = true;
    return {BridgeOpenStatus::kOk, ""};
  }
  void ResetDevice() override {
    if (s_.on_reset) s_.on_reset();
  }
  void Purge() override {}
  void SetLatencyTimer(std::uint8_t) override {}
  std::uint8_t GetLatencyTimer() override { return 16; }
  void SetTimeouts(std::uint32_t, std::uint32_t) override {}
  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    EXPECT_TRUE(s_.open_now) << "write on a released bridge";
    s_.frames.emplace_back(data, data + count);
    // Only an exact handshake frame queues a reply. Any other write, the closing command included,
    // gets none.
    if (s_.frames.back() == kHandshakeFrame) pending_ = s_.handshake_reply;
    return count;
  }
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    EXPECT_TRUE(s_.open_now) << "read on a released bridge";
    // Returns at most what is pending, possibly zero, and never waits.
    const std::size_t n = std::min(count, pending_.size());
    std::copy(pending_.begin(), pending_.begin() + n, buffer);
    pending_.erase(pending_.begin(), pending_.begin() + n);
    return n;
  }
  std::size_t BytesWaiting() override { return pending_.size(); }
  void Close() override { s_.open_now = false; }
  bool IsOpen() const override { return s_.open_now; }

 private:
  Script& s_;
  // Reply bytes not yet read. They belong to the bridge object, so a new bridge from the factory
  // starts with none.
  Bytes pending_;
};

class ScriptedFactory final : public BridgeFactory {
 public:
  explicit ScriptedFactory(Script& s) : s_(s) {}
  std::unique_ptr<Bridge> Create() override {
    // Every bridge made shares the same Script.
    return std::make_unique<ScriptedBridge>(s_);
  }
  std::string Spec() const override { return "scripted"; }

 private:
  Script& s_;
};

// Records which worker the tick started and the state it started it in;
// the worker itself is dropped unrun.
class RecordingLauncher final : public JobLauncher {
 public:
  RecordingLauncher(const Script& s, const testing::FakeWindow& w)
      : s_(s), w_(w) {}
  // Captures the bridge's open state and the window's link setting at the moment of launch. The
  // worker is destroyed when the call returns, since the unique_ptr goes out of scope.
  void Launch(std::unique_ptr<WorkerThread> worker) override {
    started.push_back(Name(*worker));
    bridge_open_at_start = s_.open_now;
    link_enabled_at_start = w_.settings_link;
  }
  static std::string Name(const WorkerThread& w) {
    if (dynamic_cast<const TWritePRG_149*>(&w)) return "TWritePRG_149";
    if (dynamic_cast<const TWritePRG_2419*>(&w)) return "TWritePRG_2419";
    if (dynamic_cast<const TReadPRG_149*>(&w)) return "TReadPRG_149";
    if (dynamic_cast<const TReadPRG_2419*>(&w)) return "TReadPRG_2419";
    // Any other worker is recorded under its typeid name, which is implementation-defined, so no
    // expected list relies on it.
    return typeid(w).name();
  }
  std::vector<std::string> started;
  // Both start true, so a test that expects false sees that a launch really set them.
  bool bridge_open_at_start = true;
  bool link_enabled_at_start = true;

 private:
  const Script& s_;
  const testing::FakeWindow& w_;
};

// The window with a scripted LoadImage: the file's kind and how loading went.
class TickWindow final : public testing::FakeWindow {
 public:
  LoadResult load;
  LoadResult LoadImage() override {
    ++load_calls;
    // Any load that opened the file, kShort included, makes the file's kind the window's current
    // kind.
    if (load.status != LoadStatus::kCannotOpen) current_kind = load.kind;
    return load;
  }
};

LoadResult LoadedFile(UnitKind kind) {
  LoadResult r;
  r.status = LoadStatus::kOk;
  r.kind = kind;
  return r;
}

class FindZarvelTick : public ::testing::Test {
 protected:
  // Members are built in declaration order, so script_ and window_ exist before factory_ and
  // launcher_ take references to them. env_ is filled in the body once every member it points to
  // is built.
  FindZarvelTick() : factory_(script_), launcher_(script_, window_) {
    env_.sync = &sync_;
    env_.bridges = &factory_;
    env_.clock = &clock_;
    env_.launcher = &launcher_;
    window_.timer_enabled = true;
    // The command starts as the connecting text, so a test can see whether the tick replaced it.
    window_.cmd = "Подключение БОИ...";
  }
  void Tick() { FindZarvelTimerTick(window_, env_); }
  // Scans every frame written since the last clear.
  bool ClosingSent() const {
    for (const Bytes& f : script_.frames)
      if (f == kClosingFrame) return true;
    return false;
  }

  Script script_;
  ScriptedFactory factory_;
  TickWindow window_;
  RecordingLauncher launcher_;
  InPlaceSynchronizer sync_;
  VirtualClock clock_;
  JobEnvironment env_;
};

constexpr const char* kWrongKindHint =
    "Несоответствие версии загрузчика программе.";

TEST_F(FindZarvelTick, CountingHintShowsMinutesAndSecondsUnbounded) {
  struct Case {
    int seconds_before;
    const char* shown;
  } cases[] = {{0, "00:01"},  {1, "00:02"},   {59, "01:00"},
               {60, "01:01"}, {599, "10:00"}, {5999, "100:00"}};
  // With no bridge found, each tick only advances the counting hint.
  script_.open_status = BridgeOpenStatus::kNotFound;
  window_.upload_down = true;
  // The counter is raised before it is shown as minutes:seconds. 59 becomes 60 and shows 01:00,
  // and 5999 becomes 6000 and shows 100:00, with no wrap at an hour.
  for (const Case& c : cases) {
    window_.search_seconds = c.seconds_before;
    Tick();
    EXPECT_EQ(window_.search_seconds, c.seconds_before + 1);
    EXPECT_EQ(window_.hint, std::string("Поиск БОИ Zarvel...\n") + c.shown);
  }
}

TEST_F(FindZarvelTick, NoBridgeKeepsSearchingOnlyWhileAButtonIsDown) {
  struct Case {
    bool upload, read, timer_after;
  } cases[] = {{true, false, true},
               {false, true, true},
               {true, true, true},
               {false, false, false}};
  // The search timer stays armed while either button is down, and is switched off once both are
  // up.
  script_.open_status = BridgeOpenStatus::kNotFound;
  for (const Case& c : cases) {
    window_.upload_down = c.upload;
    window_.read_down = c.read;
    window_.timer_enabled = true;
    window_.hint_history.clear();
    Tick();
    EXPECT_EQ(window_.timer_enabled, c.timer_after);
    EXPECT_EQ(window_.cmd, "Подключение БОИ...");  // no message
    EXPECT_EQ(window_.hint_history.size(), 1u);    // the counting text only
  }
  EXPECT_EQ(clock_.NowMs(), 0u);  // looked for again next second, no pause
  EXPECT_TRUE(launcher_.started.empty());
}

TEST_F(FindZarvelTick, AccessDeniedBridgeIsReportedAndSearchGoesOn) {
  script_.open_status = BridgeOpenStatus::kAccessDenied;
  // The backend's own text is shown above the counter.
  script_.open_detail = "Нет прав доступа к USB БОИ Zarvel.";
  window_.read_down = true;
  Tick();
  EXPECT_EQ(window_.hint, "Нет прав доступа к USB БОИ Zarvel.\n00:01");
  EXPECT_TRUE(window_.timer_enabled);

  script_.open_detail.clear();  // a backend without words of its own
  Tick();
  // Without that text the tick falls back to one of its own, still followed by the counter.
  EXPECT_NE(window_.hint.find("недоступен"), std::string::npos);
  EXPECT_NE(window_.hint.find("00:02"), std::string::npos);
}

TEST_F(FindZarvelTick, MissingDriverSaysWhatToInstallAndSearchGoesOn) {
  script_.open_status = BridgeOpenStatus::kNoDriver;
  script_.open_detail = "Не установлен драйвер USB-моста БОИ.";
  window_.upload_down = true;
  Tick();
  // Two ticks bring the counter to 00:02 while the driver text stays.
  Tick();
  EXPECT_EQ(window_.hint, "Не установлен драйвер USB-моста БОИ.\n00:02");
  EXPECT_TRUE(window_.timer_enabled);
  EXPECT_TRUE(launcher_.started.empty());
}

TEST_F(FindZarvelTick, ConfiguringTextIsShownBeforeTheBridgeIsConfigured) {
  window_.read_down = true;
  std::string hint_at_reset;
  // on_reset runs inside ResetDevice, so it records the hint as it stood while the bridge was
  // being configured.
  script_.on_reset = [&] { hint_at_reset = window_.hint; };
  Tick();
  EXPECT_EQ(hint_at_reset, "USB БОИ Zarvel.\nНастройка подключения...");
  // The counting hint comes first, then the configuring hint, which is set before the reset.
  ASSERT_GE(window_.hint_history.size(), 2u);
  EXPECT_EQ(window_.hint_history[0], "Поиск БОИ Zarvel...\n00:01");
  EXPECT_EQ(window_.hint_history[1],
            "USB БОИ Zarvel.\nНастройка подключения...");
}

TEST_F(FindZarvelTick, HandshakeFailureShowsItsClassPausesAndRetries) {
  // Flipping the low bit of the check byte breaks the sum while the reply keeps all four bytes.
  Bytes garbled = HandshakeReply(kKindF149);
  garbled[3] ^= 1;
  // An empty reply and a three-byte reply both count as no programming mode. Only a whole
  // four-byte reply with a bad sum gets the checksum hint.
  struct Case {
    Bytes reply;
    const char* hint;
  } replies[] = {
      {{}, "Недоступен режим программирования.\nПерезагрузите БОИ!"},
      {{0x80, 0x20, 0x0B},
       "Недоступен режим программирования.\nПерезагрузите БОИ!"},
      {garbled, "Сбой контрольной суммы ответа БОИ."},
  };
  struct Path {
    bool upload, read;
  } paths[] = {{true, false}, {false, true}, {true, true}};
  // Every handshake failure is checked on the upload path, on the read-out path and with both
  // buttons down.
  for (const Path& p : paths) {
    for (const Case& c : replies) {
      SCOPED_TRACE(::testing::Message() << "upload " << p.upload << " read "
                                        << p.read << " hint " << c.hint);
      script_.handshake_reply = c.reply;
      script_.frames.clear();
      window_.upload_down = p.upload;
      window_.read_down = p.read;
      window_.load_calls = 0;
      const std::uint64_t before = clock_.NowMs();
      Tick();
      EXPECT_EQ(window_.cmd, "Ошибка подключения...");
      EXPECT_EQ(window_.hint, c.hint);
      EXPECT_TRUE(window_.timer_enabled);
      EXPECT_FALSE(script_.open_now);
      EXPECT_FALSE(ClosingSent());
      // The file is loaded only after a good handshake, so a failed handshake costs no file read
      // on either path.
      EXPECT_EQ(window_.load_calls, 0);
      // 5 ms of opening plus the 2000 ms pause on the window's thread.
      EXPECT_GE(clock_.NowMs() - before, 2000u);
      EXPECT_LT(clock_.NowMs() - before, 2100u);
    }
  }
  EXPECT_TRUE(launcher_.started.empty());
}

TEST_F(FindZarvelTick, UploadOfAnotherKindSendsClosingCommandAndRetries) {
  window_.upload_down = true;
  // The file names kind F2419 while the unit answers F149.
  window_.load = LoadedFile(kKindF2419);
  script_.handshake_reply = HandshakeReply(kKindF149);
  Tick();
  EXPECT_EQ(window_.cmd, "Ошибка подключения...");
  EXPECT_EQ(window_.hint, kWrongKindHint);
  ASSERT_FALSE(script_.frames.empty());
  // The closing command is the last frame. After it the unit no longer answers a handshake until
  // the bridge is opened again.
  EXPECT_EQ(script_.frames.back(), kClosingFrame);
  EXPECT_FALSE(script_.open_now);
  EXPECT_TRUE(window_.timer_enabled);
  EXPECT_GE(clock_.NowMs(), 2000u);
  EXPECT_EQ(window_.load_calls, 1);  // the file is read again on each attempt
  EXPECT_TRUE(launcher_.started.empty());

  window_.upload_down = false;  // raised meanwhile: no re-arm
  window_.read_down = false;
  Tick();
  EXPECT_FALSE(window_.timer_enabled);
}

TEST_F(FindZarvelTick, MatchingUnitStartsItsWorkerOnAReleasedBridge) {
  struct Case {
    bool upload;
    UnitKind kind;
    const char* worker;
  } cases[] = {{true, kKindF149, "TWritePRG_149"},
               {true, kKindF2419, "TWritePRG_2419"},
               {false, kKindF149, "TReadPRG_149"},
               {false, kKindF2419, "TReadPRG_2419"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.worker);
    launcher_.started.clear();
    window_.upload_down = c.upload;
    window_.read_down = !c.upload;
    window_.timer_enabled = true;
    window_.settings_link = true;
    // Reset to 0 so the test sees the load set it to the file's kind.
    window_.current_kind = 0;
    window_.load = LoadedFile(c.kind);
    script_.handshake_reply = HandshakeReply(c.kind);
    script_.frames.clear();
    Tick();
    ASSERT_EQ(launcher_.started, std::vector<std::string>{c.worker});
    // By the time Launch runs, the bridge is already released and settings_link already false, so
    // both happen before the worker is handed over.
    EXPECT_FALSE(launcher_.bridge_open_at_start);
    EXPECT_FALSE(launcher_.link_enabled_at_start);
    EXPECT_FALSE(window_.timer_enabled);
    EXPECT_EQ(window_.current_kind, c.kind);
    EXPECT_EQ(window_.hint, "USB БОИ Zarvel.\nНастройка подключения...");
    // The tick itself writes nothing beyond the handshake to a matching unit.
    EXPECT_EQ(script_.frames, std::vector<Bytes>{kHandshakeFrame});
    EXPECT_EQ(window_.upload_down, c.upload);  // stays down while it runs
  }
}

// A read-out takes even an unknown reported kind as the window's current kind. Unlike an upload of
// the wrong kind, it sends no closing command and keeps settings_link.
TEST_F(FindZarvelTick, ReadOutOfAnUnknownKindKeepsSearchingWithoutClosing) {
  window_.read_down = true;
  script_.handshake_reply = HandshakeReply(13);
  Tick();
  EXPECT_EQ(window_.cmd, "Ошибка подключения...");
  EXPECT_EQ(window_.hint, kWrongKindHint);
  EXPECT_EQ(window_.current_kind, 13);
  EXPECT_FALSE(ClosingSent());
  EXPECT_FALSE(script_.open_now);
  EXPECT_TRUE(window_.timer_enabled);
  EXPECT_GE(clock_.NowMs(), 2000u);
  EXPECT_TRUE(launcher_.started.empty());
  EXPECT_TRUE(window_.settings_link);
}

TEST_F(FindZarvelTick, UploadOfKindOtherThanF149OrF2419StopsTheSearch) {
  struct Case {
    UnitKind kind;
    const char* cmd;
    const char* hint;
  } cases[] = {
      {0, "Ошибка загрузки", "Версия программы не определена!"},
      {13, "Подключение БОИ...", "USB БОИ Zarvel.\nНастройка подключения..."},
  };
  // Kind 0 ends with a file-version error. Kind 13 stops the search with the configuring hint left
  // in place. Neither starts a worker or releases the upload button.
  for (const Case& c : cases) {
    window_.cmd = "Подключение БОИ...";
    window_.upload_down = true;
    window_.timer_enabled = true;
    window_.load = LoadedFile(c.kind);
    script_.handshake_reply = HandshakeReply(c.kind);
    Tick();
    EXPECT_EQ(window_.cmd, c.cmd);
    EXPECT_EQ(window_.hint, c.hint);
    EXPECT_FALSE(window_.timer_enabled);
    EXPECT_TRUE(window_.upload_down);
    EXPECT_FALSE(script_.open_now);
    EXPECT_TRUE(window_.settings_link);
  }
  EXPECT_TRUE(launcher_.started.empty());
}

TEST_F(FindZarvelTick, BothButtonsDownTheUploadPathEndsTheTick) {
  struct Case {
    UnitKind kind;
    std::vector<std::string> started;
  } cases[] = {{kKindF149, {"TWritePRG_149"}}, {13, {}}};
  // With both buttons down only the upload path runs. The bridge is opened once even for kind 13,
  // where no worker starts and the read-out path is never tried.
  for (const Case& c : cases) {
    launcher_.started.clear();
    script_.opens = 0;
    window_.upload_down = true;
    window_.read_down = true;
    window_.load = LoadedFile(c.kind);
    script_.handshake_reply = HandshakeReply(c.kind);
    Tick();
    EXPECT_EQ(launcher_.started, c.started);
    EXPECT_EQ(script_.opens, 1);  // the read-out path never reopened it
    EXPECT_FALSE(window_.timer_enabled);
    EXPECT_TRUE(window_.read_down);
  }
}

TEST_F(FindZarvelTick, UnusableFileStopsTheSearchBeforeAnythingIsErased) {
  struct Case {
    LoadStatus status;
    const char* message;
  } cases[] = {
      {LoadStatus::kCannotOpen, "Файл не открывается: /x/a.zarvel"},
      {LoadStatus::kShort, "Файл короче, чем указано в заголовке."},
  };
  for (const Case& c : cases) {
    window_.upload_down = true;
    window_.timer_enabled = true;
    window_.load = LoadedFile(kKindF149);
    // The status and message replace the loaded file's own, while its kind still matches the unit.
    window_.load.status = c.status;
    window_.load.message = c.message;
    script_.handshake_reply = HandshakeReply(kKindF149);
    script_.frames.clear();
    Tick();
    EXPECT_EQ(window_.cmd, "Ошибка файла!");
    EXPECT_EQ(window_.hint, c.message);
    // A file error releases the upload button and stops the timer, unlike a kind mismatch, which
    // keeps retrying.
    EXPECT_FALSE(window_.upload_down);
    EXPECT_FALSE(window_.timer_enabled);
    EXPECT_FALSE(script_.open_now);
    // Only the handshake went out: no erase, and no closing command either,
    // so the unit waits in its bootloader for a sound file.
    EXPECT_EQ(script_.frames, std::vector<Bytes>{kHandshakeFrame});
  }
  EXPECT_TRUE(launcher_.started.empty());
}

// A file shorter than its header promises stops the search only when an
// area that is both marked and selected is cut; the hint names that area.
// A 59912-byte F149 file marked for settings holds its whole program.
TEST_F(FindZarvelTick, ShortFileStopsOnlyWhenASelectedAreaIsCut) {
  struct Case {
    bool program, settings;  // area buttons
    const char* hint;        // nullptr: the programming thread starts
  } cases[] = {
      {true, false, nullptr},
      {false, true,
       "Файл короче, чем указано в его заголовке: настройки в нём неполные."},
      {true, true,
       "Файл короче, чем указано в его заголовке: настройки в нём неполные."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.program << c.settings);
    launcher_.started.clear();
    window_.upload_down = true;
    window_.timer_enabled = true;
    window_.program_selected = c.program;
    window_.settings_selected = c.settings;
    window_.load = LoadedFile(kKindF149);
    window_.load.status = LoadStatus::kShort;
    // got stops where the program part ends, so program_whole holds and only the settings are cut.
    window_.load.expected = kF149Layout.FullFileSize();
    window_.load.got = kF149Layout.ProgramFileSize();
    window_.load.message = "короче";
    window_.load.program_marked = window_.load.settings_marked = true;
    window_.load.program_whole = true;
    script_.handshake_reply = HandshakeReply(kKindF149);
    Tick();
    if (c.hint == nullptr) {
      EXPECT_EQ(launcher_.started, std::vector<std::string>{"TWritePRG_149"});
    } else {
      EXPECT_TRUE(launcher_.started.empty());
      EXPECT_EQ(window_.cmd, "Ошибка файла!");
      EXPECT_EQ(window_.hint, c.hint);
      EXPECT_FALSE(window_.upload_down);
    }
  }
}

TEST_F(FindZarvelTick, NeitherButtonDownReleasesTheBridgeAndStops) {
  // With neither button down the tick stops at once: no frame is written, the bridge ends released
  // and the timer goes off.
  Tick();
  EXPECT_FALSE(script_.open_now);
  EXPECT_FALSE(window_.timer_enabled);
  EXPECT_TRUE(script_.frames.empty());
  EXPECT_TRUE(launcher_.started.empty());
}

}  // namespace
}  // namespace tavlin
