/*
 * F149 read-out: the program and then the settings are read block by block into fixed offsets of
 * Image, with the F149 time-outs set at the start of each phase. The opening time-outs are
 * restored before the closing command.
 */
#include "link/treadprg_149.h"

#include "link/treadprg_texts.h"
#include "program/program_commands.h"

namespace tavlin {
TReadPRG_149::TReadPRG_149(JobWindow& window, const JobEnvironment& env)
    : TReadPRG_Base(window, env, kF149Layout) {}

bool TReadPRG_149::ReadProgram(Bridge& bridge) {
  bridge.SetTimeouts(kF149ReadTimeoutMs, kF149ReadWriteTimeoutMs);
  BeginProgramPhase();
  for (int b = 0; b < kF149ProgramBlocks; ++b) {
    // A short reply is a failure too: the missing bytes would go into the
    // file as zeros under the marks of a complete program.
    if (ReadF149ProgramBlock(
            bridge, b,
            Image.data() + kHeaderSize + kF149ProgramBlockSize * b) !=
        ReadStatus::kOk) {
      PublishReadFailure(std::string(treadprg_texts::kReadFailedAt) +
                         Hex4(F149ProgramBlockAddress(b)));
      return false;
    }
    // Percent from the block index: with 234 blocks, b = 1 gives 0 and b = 233 gives 100; repeated
    // values are not reported.
    ReportProgressIfChanged(b * 100 / (kF149ProgramBlocks - 1));
  }
  return true;
}

bool TReadPRG_149::ReadSettings(Bridge& bridge) {
  bridge.SetTimeouts(kF149ReadTimeoutMs, kF149ReadWriteTimeoutMs);
  BeginSettingsPhase();
  std::uint8_t* settings = Image.data() + layout_.SettingsOffset();
  for (int i = 0; i < kF149SettingsBlocks; ++i) {
    if (ReadF149SettingsBlock(bridge, i,
                              settings + kF149SettingsBlockSize * i) !=
        ReadStatus::kOk) {
      PublishReadFailure(std::string(treadprg_texts::kReadFailedAt) +
                         Hex4(F149SettingsBlockAddress(i)));
      return false;
    }
    // With 16 settings blocks, i = 1 gives 6 and i = 15 gives 100.
    ReportProgressIfChanged(i * 100 / (kF149SettingsBlocks - 1));
  }
  return true;
}

void TReadPRG_149::SendClosing(Bridge& bridge) {
  // The closing command goes out with the opening time-outs, not the longer read ones.
  bridge.SetTimeouts(kOpenReadTimeoutMs, kOpenWriteTimeoutMs);
  SendClosingCommand(bridge);
}

}  // namespace tavlin
