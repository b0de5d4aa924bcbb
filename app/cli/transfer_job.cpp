#include "app/cli/transfer_job.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/cli/cli_texts.h"
#include "app/cli/commands.h"
#include "app/cli/console_window.h"
#include "firmware/atomic_file.h"
#include "firmware/firmware_file.h"
#include "link/bootloader.h"
#include "link/find_zarvel.h"
#include "link/job_launchers.h"
#include "link/search_texts.h"
#include "link/treadprg_texts.h"
#include "program/program_commands.h"
#include "program/program_texts.h"

namespace tavlin::cli {
namespace {

constexpr std::uint32_t kTimerIntervalMs = 1000;

// F149 settings bytes the programming thread sends (the rest of the area is
// the unit's own): from its first settings block to past its last.
const std::size_t kF149SettingsWrittenBegin = F149SettingsWriteAddress(0);
const std::size_t kF149SettingsWrittenEnd =
    F149SettingsWriteAddress(kF149SettingsWriteBlocks);

std::string Hex(unsigned value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, value);
  return buf;
}

std::string Mismatch(std::uint32_t address, std::uint8_t in_file,
                     std::uint8_t in_unit) {
  return std::string(cli_texts::kVerifyMismatch) + Hex(address, 4) +
         cli_texts::kVerifyInFile + Hex(in_file, 2) + cli_texts::kVerifyInUnit +
         Hex(in_unit, 2);
}

VerifyResult ReadFailed(std::uint32_t address) {
  return {false, cli_texts::kVerifyReadFailed + Hex(address, 4)};
}

// The first byte of `count` that differs, or -1.
long FirstDifference(const std::uint8_t* a, const std::uint8_t* b,
                     std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return static_cast<long>(i);
  }
  return -1;
}

VerifyResult VerifyF149(Bridge& bridge, const FirmwareImage& image,
                        bool with_program, bool with_settings) {
  // The read-back runs with the read-out's time-outs.
  bridge.SetTimeouts(kF149ReadTimeoutMs, kF149ReadWriteTimeoutMs);
  if (with_program) {
    std::uint8_t block[kF149ProgramBlockSize];
    for (int b = 0; b < kF149ProgramBlocks; ++b) {
      const std::uint16_t address = F149ProgramBlockAddress(b);
      if (ReadF149ProgramBlock(bridge, b, block) != ReadStatus::kOk) {
        return ReadFailed(address);
      }
      const std::uint8_t* expected =
          image.data() + kHeaderSize + kF149ProgramBlockSize * b;
      const long i = FirstDifference(expected, block, sizeof block);
      if (i >= 0) return {false, Mismatch(address + i, expected[i], block[i])};
    }
  }
  if (with_settings) {
    std::uint8_t block[kF149SettingsBlockSize];
    const std::uint8_t* area = image.data() + kF149Layout.SettingsOffset();
    for (int n = 0; n < kF149SettingsBlocks; ++n) {
      const std::uint16_t address = F149SettingsBlockAddress(n);
      if (ReadF149SettingsBlock(bridge, n, block) != ReadStatus::kOk) {
        return ReadFailed(address);
      }
      for (std::size_t j = 0; j < sizeof block; ++j) {
        const std::size_t offset = address + j;
        if (offset < kF149SettingsWrittenBegin ||
            offset >= kF149SettingsWrittenEnd) {
          continue;
        }
        if (area[offset] != block[j]) {
          return {false, Mismatch(static_cast<std::uint32_t>(offset),
                                  area[offset], block[j])};
        }
      }
    }
  }
  return {true, cli_texts::kVerifyOk};
}

// F2419 memory has no addresses on the link: the offset within the area is
// reported.
VerifyResult VerifyF2419(Bridge& bridge, const FirmwareImage& image,
                         bool with_program, bool with_settings) {
  bridge.SetTimeouts(kF2419ReadTimeoutMs, kF2419ReadWriteTimeoutMs);
  auto back = std::make_unique<FirmwareImage>();
  if (with_program) {
    if (ReadF2419Program(bridge, *back, [](int) {}) != ReadStatus::kOk) {
      return ReadFailed(0);
    }
    const long i =
        FirstDifference(image.data() + kHeaderSize, back->data() + kHeaderSize,
                        kF2419ProgramSize);
    if (i >= 0) {
      return {false,
              Mismatch(static_cast<std::uint32_t>(i), image[kHeaderSize + i],
                       (*back)[kHeaderSize + i])};
    }
  }
  if (with_settings) {
    if (ReadF2419Settings(bridge, *back) != ReadStatus::kOk) {
      return ReadFailed(0);
    }
    const std::size_t at = kF2419Layout.SettingsOffset();
    const long i = FirstDifference(image.data() + at, back->data() + at,
                                   kSettingsAreaSize);
    if (i >= 0) {
      return {false, Mismatch(static_cast<std::uint32_t>(i), image[at + i],
                              (*back)[at + i])};
    }
  }
  return {true, cli_texts::kVerifyOk};
}

// Marks the console window when the tick hands a worker over, then runs it
// in place: the job is over when Launch returns.
class ConsoleLauncher final : public JobLauncher {
 public:
  explicit ConsoleLauncher(ConsoleWindow& window) : window_(window) {}
  void Launch(std::unique_ptr<WorkerThread> worker) override {
    window_.BeginJob();
    in_place_.Launch(std::move(worker));
  }

 private:
  ConsoleWindow& window_;
  InPlaceLauncher in_place_;
};

enum class SearchEnd { kJobRan, kStopped, kTimedOut };

// Arms Timer_FindZarvel as the transfer buttons do and runs its ticks until
// it stays off or `wait_seconds` are used up. The window waits for the
// timer's first tick; a command has no reason to, so the first attempt is
// made at once and the next ones one interval apart, the last at N seconds
// for --wait N (--wait 0: a single attempt).
SearchEnd Search(ConsoleWindow& window, JobEnvironment& env, const JobIo& io,
                 int wait_seconds) {
  ConsoleLauncher launcher(window);
  env.launcher = &launcher;
  window.SetCmd(search_texts::kArmedCmd);
  window.SetHint(search_texts::kSearching);
  // The tick counts before it shows: from -1 its first attempt, made at
  // once, shows 00:00, and every hint shows the time really searched.
  window.SetSearchSeconds(-1);
  window.SetTimerEnabled(true);
  const std::uint64_t start = io.clock.NowMs();
  const std::uint64_t limit_ms =
      static_cast<std::uint64_t>(wait_seconds < 0 ? 0 : wait_seconds) * 1000;
  SearchEnd end = SearchEnd::kTimedOut;
  for (;;) {
    FindZarvelTimerTick(window, env);
    if (!window.TimerEnabled()) {
      end = window.JobStarted() ? SearchEnd::kJobRan : SearchEnd::kStopped;
      break;
    }
    if (io.clock.NowMs() - start + kTimerIntervalMs > limit_ms) {
      window.SetTimerEnabled(false);
      break;
    }
    io.clock.SleepMs(kTimerIntervalMs);
  }
  env.launcher = nullptr;
  return end;
}

// Remembers how the last open of the bridge ended, so that a search that
// ran out can tell "no unit" from a unit the system keeps from us (access
// rights, another program holding it).
class OpenWatchFactory final : public BridgeFactory {
 public:
  explicit OpenWatchFactory(BridgeFactory& inner) : inner_(inner) {}
  std::unique_ptr<Bridge> Create() override {
    return std::make_unique<Watch>(inner_.Create(), last_);
  }
  std::string Spec() const override { return inner_.Spec(); }
  const BridgeOpenResult& last() const { return last_; }

 private:
  class Watch final : public ForwardingBridge {
   public:
    Watch(std::unique_ptr<Bridge> inner, BridgeOpenResult& last)
        : ForwardingBridge(std::move(inner)), last_(last) {}
    BridgeOpenResult OpenByDescription(const std::string& d) override {
      last_ = ForwardingBridge::OpenByDescription(d);
      return last_;
    }

   private:
    BridgeOpenResult& last_;
  };

  BridgeFactory& inner_;
  BridgeOpenResult last_;
};

// Exit code and message of a search that started no worker.
int SearchFailure(SearchEnd end, const ConsoleWindow& window, const JobIo& io,
                  const OpenWatchFactory& opens, int wait_seconds) {
  if (window.Cmd() == search_texts::kFileErrorCmd) {
    io.err << cli_texts::kFileUnusable << window.Hint() << '\n';
    return kExitUsage;
  }
  if (end == SearchEnd::kTimedOut && !window.FailureSeen() &&
      opens.last().status == BridgeOpenStatus::kAccessDenied) {
    io.err << cli_texts::kUnitRefused << opens.last().detail << '\n';
    return kExitFailed;
  }
  if (end == SearchEnd::kTimedOut && !window.FailureSeen()) {
    if (opens.last().status == BridgeOpenStatus::kNoDriver) {
      io.err << opens.last().detail << '\n';
    }
    io.err << cli_texts::kNoUnit << wait_seconds << '\n';
    return kExitNoUnit;
  }
  const std::string why =
      window.FailureSeen() ? window.LastFailure() : window.Hint();
  io.err << cli_texts::kUnitRefused << why << '\n';
  return kExitFailed;
}

// Label_Cmd texts of a run that went right: the start, the unplugging and
// the idle text of a programming run; the start and the idle text of a
// read-out.
constexpr const char* kSoundUploadCmds[] = {
    program_texts::kFlashing, program_texts::kUnplug, program_texts::kFileOpen};
constexpr const char* kSoundReadCmds[] = {treadprg_texts::kReading,
                                          treadprg_texts::kNoFile};

bool JobCmdShown(const ConsoleWindow& window, const std::string& text) {
  for (const std::string& cmd : window.JobCmds()) {
    if (cmd == text) return true;
  }
  return false;
}

// True when every Label_Cmd text of the job is one of `allowed`.
template <std::size_t N>
bool OnlyJobCmds(const ConsoleWindow& window, const char* const (&allowed)[N]) {
  for (const std::string& cmd : window.JobCmds()) {
    bool known = false;
    for (const char* text : allowed) known = known || cmd == text;
    if (!known) return false;
  }
  return true;
}

// The failure as the window showed it; its last texts when none looked
// like a failure.
std::string FailureReason(const ConsoleWindow& window) {
  const std::string why = window.LastFailure();
  if (!why.empty()) return why;
  std::string shown = window.Cmd() + " " + window.Hint();
  for (char& c : shown) {
    if (c == '\n') c = ' ';
  }
  return shown;
}

JobEnvironment MakeEnv(const JobIo& io, InPlaceSynchronizer& sync,
                       OpenWatchFactory& opens) {
  JobEnvironment env;
  env.sync = &sync;
  env.bridges = &opens;
  env.clock = &io.clock;
  env.hold_finish_texts = false;
  return env;
}

}  // namespace

VerifyResult VerifyWritten(Bridge& bridge, const FirmwareImage& image,
                           UnitKind kind, bool with_program,
                           bool with_settings) {
  if (kind == kKindF2419) {
    return VerifyF2419(bridge, image, with_program, with_settings);
  }
  return VerifyF149(bridge, image, with_program, with_settings);
}

int RunUpload(const UploadOptions& options, const JobIo& io) {
  ConsoleWindow window(io.out, io.err, io.terminal);
  window.file_path = options.file;

  // The file is judged before the unit is touched: an upload that starts
  // erases the unit, and a file that cannot be written whole must not.
  const LoadResult load = window.LoadImage();
  if (load.status == LoadStatus::kCannotOpen ||
      (load.status == LoadStatus::kShort && load.got < kHeaderSize)) {
    io.err << cli_texts::kFileUnusable << load.message << '\n';
    return kExitUsage;
  }
  const KindLayout* layout = LayoutOf(load.kind);
  if (layout == nullptr) {
    io.err << cli_texts::kFileUnusable << cli_texts::kUnknownKindInFile
           << static_cast<int>(load.kind) << ")\n";
    return kExitUsage;
  }
  const ImageHeader header = window.Image().Header();
  const bool has_program = header.HasProgram(*layout);
  const bool has_settings = header.HasSettings();
  // Unless told, the areas the file holds whole are written, as the
  // window's buttons are preset by the file's size: a file cut inside its
  // settings writes its whole program.
  window.program_selected =
      options.program.value_or(has_program && load.program_whole);
  window.settings_selected =
      options.settings.value_or(has_settings && load.settings_whole);
  const bool write_program = window.program_selected && has_program;
  const bool write_settings = window.settings_selected && has_settings;
  // A short file is refused only when an area it is to write is cut.
  if (const std::optional<std::string> cut = UnwritableReason(
          load, window.program_selected, window.settings_selected)) {
    io.err << cli_texts::kFileUnusable << *cut << '\n';
    return kExitUsage;
  }
  if (!write_program && !write_settings) {
    io.err << cli_texts::kFileUnusable << cli_texts::kNoAreaToWrite << '\n';
    return kExitUsage;
  }
  if (window.program_selected && !has_program) {
    io.err << cli_texts::kAreaMissing << cli_texts::kAreaProgram << '\n';
  }
  if (window.settings_selected && !has_settings) {
    io.err << cli_texts::kAreaMissing << cli_texts::kAreaSettings << '\n';
  }

  InPlaceSynchronizer sync;
  OpenWatchFactory opens(io.bridges);
  JobEnvironment env = MakeEnv(io, sync, opens);
  std::optional<VerifyResult> verify;
  if (options.verify) {
    env.before_close = [&](Bridge& bridge, const FirmwareImage& image,
                           UnitKind kind, bool with_program,
                           bool with_settings) {
      io.out << cli_texts::kVerifying << '\n';
      verify = VerifyWritten(bridge, image, kind, with_program, with_settings);
    };
  }

  window.SetUploadDown(true);
  const SearchEnd end = Search(window, env, io, options.wait_seconds);
  if (end != SearchEnd::kJobRan) {
    return SearchFailure(end, window, io, opens, options.wait_seconds);
  }

  // A programming run succeeded when its finishing step asked for the
  // unplugging (it does so only when nothing failed) and its command line
  // showed nothing but the texts of a sound run: every failure puts a text
  // of its own there, and an F2419 erase failure does not end the run, so
  // the unplugging alone proves nothing. Known texts are allowed, not
  // failures listed: a failure worded in a way not foreseen here still
  // fails the command.
  if (!OnlyJobCmds(window, kSoundUploadCmds) ||
      !JobCmdShown(window, program_texts::kUnplug) || window.FailureSeen()) {
    io.err << cli_texts::kUploadFailed << FailureReason(window) << '\n';
    return kExitFailed;
  }
  if (options.verify) {
    if (!verify) {
      io.err << cli_texts::kVerifyNotRun << '\n';
      return kExitFailed;
    }
    if (!verify->ok) {
      io.err << verify->message << '\n';
      return kExitFailed;
    }
    io.out << verify->message << '\n';
  }
  io.out << cli_texts::kUploadDone << '\n';
  return kExitOk;
}

int RunRead(const ReadOptions& options, const JobIo& io) {
  // OUT is written only after the whole read-out: a name that cannot be
  // written (a folder, a missing folder, a device, a read-only file, a
  // name too long) is found before the unit is touched, not after minutes
  // of reading.
  const AtomicWriteResult target = CheckWriteTarget(options.out);
  if (!target.ok) {
    io.err << cli_texts::kOutUnusable << target.message << '\n';
    return kExitUsage;
  }
  ConsoleWindow window(io.out, io.err, io.terminal);
  const bool neither = !options.program && !options.settings;
  window.program_selected = neither || options.program;
  window.settings_selected = neither || options.settings;
  window.save_path = options.out;
  window.keep_complete = options.keep_complete;

  InPlaceSynchronizer sync;
  OpenWatchFactory opens(io.bridges);
  JobEnvironment env = MakeEnv(io, sync, opens);
  window.SetReadDown(true);
  const SearchEnd end = Search(window, env, io, options.wait_seconds);
  if (end != SearchEnd::kJobRan) {
    return SearchFailure(end, window, io, opens, options.wait_seconds);
  }
  // The read-out thread writes OUT (through a temporary file renamed over
  // it) only when the console answered its save dialog, which it does when
  // nothing failed, or with --keep-complete for the areas that arrived
  // whole; a failed write shows an error message.
  if (!OnlyJobCmds(window, kSoundReadCmds) || window.FailureSeen() ||
      !window.SaveAnswered() || !window.Errors().empty()) {
    const std::string why = window.Errors().empty() ? FailureReason(window)
                                                    : window.Errors().back();
    const bool kept = window.SaveAnswered() && window.Errors().empty();
    io.err << (kept ? cli_texts::kReadIncomplete : cli_texts::kReadFailed)
           << why << '\n';
    if (kept) {
      io.err << cli_texts::kKeptComplete << options.out << '\n'
             << (window.PartialSaveTitle() ==
                         treadprg_texts::kSaveWithoutSettings
                     ? cli_texts::kKeptProgramOnly
                     : cli_texts::kKeptSettingsOnly)
             << '\n';
    } else if (!window.PartialSaveTitle().empty()) {
      io.err << cli_texts::kKeepCompleteHint << '\n';
    }
    return kExitFailed;
  }
  io.out << cli_texts::kReadDone << options.out << '\n';
  return kExitOk;
}

}  // namespace tavlin::cli
