/*
 * Programs an F149 unit one addressed frame at a time. Transfer writes the program area and then
 * the settings area, each only if selected, and ends with FinishTransfer. Each frame is built in
 * one stack buffer and sent through Exchange, and the gauge follows the frame index through
 * ReportProgressIfChanged. When a block write is refused, EndAfterBlockFailure runs the finish
 * itself and returns false, so that Execute does not run it a second time.
 */
#include "program/twriteprg_149.h"

#include <array>

#include "program/program_commands.h"
#include "program/program_texts.h"

namespace tavlin {

TWritePRG_149::TWritePRG_149(JobWindow& window, const JobEnvironment& env)
    : TWritePRG_Base(window, env, kF149Layout, kF149Layout.FullFileSize()) {}

bool TWritePRG_149::Transfer(Bridge& bridge) {
  if (WithProgram && !WriteProgram(bridge)) {
    // An erase or erase-check failure ends the run without the finishing
    // step: the window stays in its programming state, the upload button
    // down, so the operator sees at once that the unit holds no program.
    // A block-write failure has already run its own finish.
    return false;
  }
  // When a settings block is refused, EndAfterBlockFailure has already closed the bridge and run
  // the finish.
  if (WithSettings && !WriteSettings(bridge)) return false;
  // This runs the optional before_close hook and the closing command. Returning true then lets
  // Execute show the unplug request.
  FinishTransfer(bridge);
  return true;
}

bool TWritePRG_149::WriteProgram(Bridge& bridge) {
  // The 12 s read and write time-outs cover each exchange. A settings-only run skips this call and
  // keeps the bridge's earlier time-outs.
  bridge.SetTimeouts(kF149ProgramTimeoutMs, kF149ProgramTimeoutMs);
  // The buffer is sized for a program block of 135 bytes, and the smaller erase frames are built
  // in it too. Each span takes only the n bytes that were built.
  std::array<std::uint8_t, kWriteProgramBlockLength> frame{};
  for (int i = 0; i < kF149EraseSegments; ++i) {
    const std::uint16_t segment = F149EraseSegmentAddress(i);
    const std::size_t n = EraseSegment(frame, segment);
    if (!Exchange(bridge, std::span(frame.data(), n)).ok()) {
      PublishWriteFailure(F149EraseFailureHint(segment));
      return false;
    }
    // The three small segments leave the gauge at 0.
    if (i >= 3) ReportProgressIfChanged((i - 3) * 100 / 115);
  }

  BeginPhase(program_texts::kCheckingErase);
  // Each poll of the check adds one, so the 100 polls take the gauge from 0 to at most 100.
  Percent = 0;
  const CommandReply check =
      ExchangeCheckErasedF149(bridge, *env_.clock, [this] {
        PercentChanged = true;
        ++Percent;
        RunShowStatus();
      });
  if (!check.ok()) {
    PublishWriteFailure(F149CheckFailureHint());
    return false;
  }

  BeginPhase(program_texts::kWritingProgram);
  for (int k = 0; k < kF149ProgramWriteBlocks; ++k) {
    const std::uint16_t address = F149ProgramWriteAddress(k);
    // Block k takes image bytes from kHeaderSize + 128 k. Block 1, for example, is sent to address
    // 0x1080.
    const std::size_t n = WriteProgramBlock(
        frame, address, Image.data() + kHeaderSize + kProgramBlockData * k);
    if (!Exchange(bridge, std::span(frame.data(), n)).ok()) {
      EndAfterBlockFailure(bridge, F149WriteFailureHint(address));
      return false;
    }
    // The gauge runs from 0 at block 0 to 100 at block 467; block 5 gives 500 / 467 = 1.
    ReportProgressIfChanged(k * 100 / (kF149ProgramWriteBlocks - 1));
  }
  return true;
}

void TWritePRG_149::EndAfterBlockFailure(Bridge& bridge,
                                         const std::string& hint) {
  PublishWriteFailure(hint);
  // Failed is set after the texts are published, because ShowStatus clears it. ShowFinish reads
  // Failed to keep the failure texts in place of the unplug request.
  Failed = true;
  bridge.Close();
  Synchronize([this] { ShowFinish(FinishKind::kAfterRun); });
}

bool TWritePRG_149::WriteSettings(Bridge& bridge) {
  BeginPhase(program_texts::kWritingSettings);
  std::array<std::uint8_t, kWriteSettingsBlockLength> frame{};
  const std::uint8_t* settings = Image.data() + layout_.SettingsOffset();
  for (int n = 0; n < kF149SettingsWriteBlocks; ++n) {
    const std::uint16_t address = F149SettingsWriteAddress(n);
    // The data offset in the settings area equals the frame address. For n = 15, bytes 1825..1945
    // are sent, and byte 1946 onward is left out.
    const std::size_t len =
        WriteSettingsBlock(frame, address, settings + address);
    if (!Exchange(bridge, std::span(frame.data(), len)).ok()) {
      // The hint shows 121 n rather than the frame address; for n = 2 it shows 00F2, where the
      // frame carried 252.
      EndAfterBlockFailure(
          bridge, F149WriteFailureHint(
                      static_cast<std::uint16_t>(kSettingsBlockData * n)));
      return false;
    }
    // The gauge runs from 0 at block 0 to 100 at block 15; block 1 gives 6.
    ReportProgressIfChanged(n * 100 / (kF149SettingsWriteBlocks - 1));
  }
  return true;
}

}  // namespace tavlin
