#include "program/twriteprg_2419.h"

#include <vector>

#include "program/program_texts.h"

namespace tavlin {

TWritePRG_2419::TWritePRG_2419(JobWindow& window, const JobEnvironment& env)
    : TWritePRG_Base(window, env, kF2419Layout, kF2419Layout.FullFileSize()) {}

CommandReply TWritePRG_2419::AwaitWithGauge(Bridge& bridge,
                                            std::uint32_t interval_ms,
                                            bool show_full) {
  Percent = 0;
  PollCount = 0;
  AwaitReply(bridge, *env_.clock, kAwaitPolls, interval_ms, [this] {
    PercentChanged = true;
    Percent = PollCount;
    RunShowStatus();
    ++PollCount;
  });
  if (show_full) {
    PercentChanged = true;
    Percent = 100;
    RunShowStatus();
    env_.clock->SleepMs(kFullGaugePauseMs);
  }
  return ReadReply(bridge);
}

bool TWritePRG_2419::Transfer(Bridge& bridge) {
  if (WithProgram) {
    bridge.SetTimeouts(kF2419ProgramTimeoutMs, kF2419ProgramTimeoutMs);
    // The whole-area frame is the largest buffer of the run; the short
    // frames are built in it too.
    std::vector<std::uint8_t> frame(kWriteProgramAreaLength);

    // A failed erase or erase check is shown and the program is written all
    // the same: the unit's answer to the program frame decides the outcome.
    // A frame the unit did not take in full is another matter: nothing more
    // will go through, so the run ends there with the phase's failure texts
    // (the reply that never came leaves its code at 00).
    std::size_t n = EraseProgramMemory(frame);
    if (!WriteFrame(bridge, std::span(frame.data(), n))) {
      PublishWriteFailure(F2419EraseFailureHint(CommandReply{}.code()));
      return false;
    }
    CommandReply reply = AwaitWithGauge(bridge, kLongPollMs, true);
    if (!reply.ok()) PublishWriteFailure(F2419EraseFailureHint(reply.code()));

    n = CheckErased(frame);
    if (!WriteFrame(bridge, std::span(frame.data(), n))) {
      PublishWriteFailure(F2419CheckFailureHint(CommandReply{}.code()));
      return false;
    }
    reply = AwaitWithGauge(bridge, kLongPollMs, true);
    if (!reply.ok()) PublishWriteFailure(F2419CheckFailureHint(reply.code()));

    BeginPhase(program_texts::kWritingProgram);
    WriteProgramArea(frame, Image.data() + kHeaderSize);
    Percent = 0;
    bool sent = WriteFrame(bridge, std::span(frame.data(), kProgramFrameHead));
    for (int i = 0; sent && i < kProgramFramePieces; ++i) {
      sent = WriteFrame(bridge, std::span(frame.data() + kProgramFrameHead +
                                              kProgramFramePiece * i,
                                          kProgramFramePiece));
      PercentChanged = true;
      Percent = i;
      RunShowStatus();
    }
    if (!sent) {
      PublishWriteFailure(F2419WriteFailureHint(CommandReply{}.code()));
      return false;
    }

    BeginPhase(program_texts::kCheckingProgram);
    reply = AwaitWithGauge(bridge, kLongPollMs, true);
    if (!reply.ok()) {
      // The program did not go in: the window stays in its programming
      // state with the failure texts.
      PublishWriteFailure(F2419WriteFailureHint(reply.code()));
      return false;
    }
  }
  if (WithSettings) {
    BeginPhase(program_texts::kWritingSettings);
    std::vector<std::uint8_t> frame(kWriteSettingsAreaLength);
    WriteSettingsArea(frame, Image.data() + layout_.SettingsOffset());
    if (!WriteFrame(bridge, frame)) {
      PublishWriteFailure(F2419WriteFailureHint(CommandReply{}.code()));
      return false;
    }
    const CommandReply reply = AwaitWithGauge(bridge, kSettingsPollMs, false);
    if (!reply.ok()) {
      PublishWriteFailure(F2419WriteFailureHint(reply.code()));
      return false;
    }
  }
  FinishTransfer(bridge);
  return true;
}

}  // namespace tavlin
