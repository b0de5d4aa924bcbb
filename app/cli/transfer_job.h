// tavlin-cli upload and read: the window's jobs run on a console window.
// The same device search tick as the window, one a second through the
// clock, except that the first one runs at once; the same worker threads
// run in place.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "firmware/firmware_image.h"
#include "link/bridge.h"
#include "link/clock.h"

namespace tavlin::cli {

// Where a job prints, what it waits on and which bridges it opens.
struct JobIo {
  std::ostream& out;
  std::ostream& err;
  bool terminal = false;  // stdout is a terminal: the gauge is a bar
  Clock& clock;
  BridgeFactory& bridges;
};

inline constexpr int kDefaultWaitSeconds = 10;

struct UploadOptions {
  std::string file;
  // Area buttons; nullopt: as the file holds.
  std::optional<bool> program;
  std::optional<bool> settings;
  // Read the written areas back and compare them with the file.
  bool verify = true;
  int wait_seconds = kDefaultWaitSeconds;
};

struct ReadOptions {
  std::string out;
  // Neither given: both areas.
  bool program = false;
  bool settings = false;
  // After a failed read-out, write the areas that arrived whole into OUT
  // (the exit code still reports the failure). Off: a failed read-out
  // never creates or changes OUT.
  bool keep_complete = false;
  int wait_seconds = kDefaultWaitSeconds;
};

// Exit codes of commands.h.
int RunUpload(const UploadOptions& options, const JobIo& io);
int RunRead(const ReadOptions& options, const JobIo& io);

// Reads back the areas a programming run wrote and compares them with the
// image it wrote from. F149 settings: only bytes 10..1945 of the area are
// written by the unit's block commands, so only they are compared.
struct VerifyResult {
  bool ok = false;
  std::string message;  // Russian: the first difference or the read failure
};
VerifyResult VerifyWritten(Bridge& bridge, const FirmwareImage& image,
                           UnitKind kind, bool with_program,
                           bool with_settings);

}  // namespace tavlin::cli
