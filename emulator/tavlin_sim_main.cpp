// tavlin-sim: the emulated unit on a pseudo-terminal. Prints the path of the
// pty's slave side as the first line of standard output, then serves the
// unit until SIGTERM or SIGINT (exit 0), or until a hang-up fault ends the
// line (exit 0). Bad options or files: a Russian message, exit 2. With
// --reenter-after MS the bootloader answers again MS milliseconds after its
// closing command, so one emulator serves several sessions. With --tcp PORT
// the unit is served on 127.0.0.1:PORT instead (0: a free port), and the
// first line is "127.0.0.1:PORT".
#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/core/version.h"
#include "emulator/bootloader_unit.h"
#include "emulator/faults.h"
#include "emulator/pty_server.h"
#include "emulator/running_unit.h"
#include "emulator/tcp_server.h"
#include "firmware/firmware_file.h"
#include "link/clock.h"
#include "link/trace_bridge.h"

namespace {

std::atomic<bool> g_stop{false};

extern "C" void OnSignal(int) { g_stop.store(true); }

std::optional<tavlin::UnitKind> VariantKind(const std::string& name) {
  if (name == "f149") return tavlin::kKindF149;
  if (name == "f2419") return tavlin::kKindF2419;
  if (name.empty() || name.size() > 3 ||
      name.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int value = std::stoi(name);
  if (value > 0xFF) return std::nullopt;
  return static_cast<tavlin::UnitKind>(value);
}

// A bootloader that the operator restarts into bootloader mode a while after
// its closing command: without it the unit on the pty answers no further
// session after the first, as the real unit until it is replugged.
class ReenteringUnit final : public tavlin::UnitEndpoint {
 public:
  ReenteringUnit(std::unique_ptr<tavlin::BootloaderUnit> unit,
                 std::uint64_t after_ms)
      : unit_(std::move(unit)), after_ms_(after_ms) {}

  void Receive(const std::uint8_t* data, std::size_t count,
               std::uint64_t now_ms) override {
    Restart(now_ms);
    unit_->Receive(data, count, now_ms);
  }
  std::size_t Available(std::uint64_t now_ms) const override {
    Restart(now_ms);
    return unit_->Available(now_ms);
  }
  std::size_t Take(std::uint8_t* out, std::size_t max,
                   std::uint64_t now_ms) override {
    return unit_->Take(out, max, now_ms);
  }
  std::uint64_t NextReadyAt() const override { return unit_->NextReadyAt(); }
  bool HungUp() const override { return unit_->HungUp(); }
  void DropPending() override { unit_->DropPending(); }

 private:
  void Restart(std::uint64_t now_ms) const {
    if (!unit_->Closed()) {
      closed_at_.reset();
      return;
    }
    if (!closed_at_) closed_at_ = now_ms;
    if (now_ms - *closed_at_ >= after_ms_) {
      unit_->Reenter();
      closed_at_.reset();
    }
  }

  std::unique_ptr<tavlin::BootloaderUnit> unit_;
  std::uint64_t after_ms_;
  mutable std::optional<std::uint64_t> closed_at_;
};

int Fail(const std::string& message) {
  std::cerr << "tavlin-sim: " << message << std::endl;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Эмулятор БОИ на псевдотерминале"};
  app.set_version_flag("--version", tavlin::VersionText("tavlin-sim"),
                       "версия программы");
  std::string mode = "boot";
  std::string variant = "f149";
  std::string load_file, faults_file, log_file;
  app.add_option("--mode", mode, "boot: загрузчик, run: рабочая программа")
      ->check(CLI::IsMember({"boot", "run"}));
  app.add_option("--variant", variant, "f149, f2419 или код типа БОИ");
  app.add_option("--load", load_file, "файл прошивки для памяти БОИ");
  app.add_option("--faults", faults_file, "список неисправностей");
  app.add_option("--log", log_file, "журнал принятых кадров");
  std::optional<std::uint64_t> reenter_after_ms;
  app.add_option("--reenter-after", reenter_after_ms,
                 "мс после команды завершения, через которые загрузчик "
                 "снова отвечает (как после перезапуска БОИ в режим "
                 "загрузчика); без него — только после перезапуска эмулятора")
      // An unsigned option would take "-1" as a huge wait: only digits.
      ->check(CLI::Validator(
          [](const std::string& text) {
            const bool digits =
                !text.empty() &&
                text.find_first_not_of("0123456789") == std::string::npos;
            return digits ? std::string()
                          : "нужно неотрицательное число миллисекунд: " + text;
          },
          "MS"));
  std::optional<std::uint16_t> tcp_port;
  app.add_option("--tcp", tcp_port,
                 "обслуживать БОИ на порту TCP 127.0.0.1:PORT (0: свободный "
                 "порт) вместо псевдотерминала");
  CLI11_PARSE(app, argc, argv);

  std::unique_ptr<tavlin::UnitEndpoint> unit;
  std::ofstream log;
  if (!log_file.empty()) {
    log.open(log_file, std::ios::out | std::ios::trunc);
    if (!log) return Fail("не удалось открыть журнал " + log_file);
  }

  if (mode == "run") {
    tavlin::RunningUnitOptions options;
    options.faults_file = faults_file;
    options.log_file = log_file;
    if (log.is_open()) log.close();  // the running unit writes it itself
    std::string error;
    unit = tavlin::MakeRunningUnit(options, &error);
    if (!unit) {
      return Fail(error.empty() ? "рабочая программа БОИ недоступна" : error);
    }
  } else {
    const auto kind = VariantKind(variant);
    if (!kind) return Fail("неизвестный вариант БОИ: " + variant);
    auto boot = std::make_unique<tavlin::BootloaderUnit>(*kind);
    if (!load_file.empty()) {
      tavlin::FirmwareImage image;
      tavlin::LoadResult loaded = tavlin::LoadImageFile(load_file, image);
      if (loaded.status != tavlin::LoadStatus::kOk) {
        return Fail(loaded.message.empty() ? "не удалось загрузить " + load_file
                                           : loaded.message);
      }
      if (loaded.kind != *kind) {
        return Fail("файл " + load_file + " не для этого варианта БОИ");
      }
      const tavlin::ImageHeader header = image.Header();
      const tavlin::KindLayout* layout = tavlin::LayoutOf(*kind);
      boot->LoadImage(image, layout && header.HasProgram(*layout),
                      header.HasSettings());
    }
    if (!faults_file.empty()) {
      tavlin::FaultParseResult faults = tavlin::LoadFaultFile(faults_file);
      if (!faults.ok()) return Fail(faults.error);
      boot->faults() = tavlin::FaultSet(faults.faults);
    }
    if (log.is_open()) {
      boot->SetFrameObserver([&log](const std::vector<std::uint8_t>& frame) {
        log << tavlin::HexLine(frame.data(), frame.size()) << '\n';
        log.flush();
      });
    }
    if (reenter_after_ms) {
      unit =
          std::make_unique<ReenteringUnit>(std::move(boot), *reenter_after_ms);
    } else {
      unit = std::move(boot);
    }
  }

  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::string error;
  if (tcp_port) {
    auto server = tavlin::TcpServer::Listen(*tcp_port, &error);
    if (!server) return Fail(error);
    std::cout << "127.0.0.1:" << server->port() << std::endl;
    server->Serve(*unit, tavlin::RealClock(), g_stop);
    return 0;
  }
  auto server = tavlin::PtyServer::Open(&error);
  if (!server) return Fail(error);
  std::cout << server->slave_path() << std::endl;
  server->Serve(*unit, tavlin::RealClock(), g_stop);
  return 0;
}
