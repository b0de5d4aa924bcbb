// The bootloader link's reply judges on any bytes from the unit: the
// handshake, the read-out blocks and streams of both variants, and the
// programming replies. Nothing reads or writes past its buffers, and a read
// judged whole took every byte it stored.
#include <array>
#include <vector>

#include "firmware/firmware_image.h"
#include "fuzz/fuzz_support.h"
#include "link/bootloader.h"
#include "program/program_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tavlin;
  if (size < 2) return 0;
  const int block = data[0];
  const int which = data[1] % 6;
  fuzz::ReplyStream replies(data + 2, size - 2);
  fuzz::StreamBridge bridge(replies);
  switch (which) {
    case 0: {
      const SessionResult session = Handshake(bridge);
      if (session.ok()) fuzz::Require(session.received == 4);
      break;
    }
    case 1: {
      std::vector<std::uint8_t> dest(256);
      (void)ReadF149ProgramBlock(bridge, block % kF149ProgramBlocks,
                                 dest.data());
      break;
    }
    case 2: {
      std::vector<std::uint8_t> dest(128);
      (void)ReadF149SettingsBlock(bridge, block % 16, dest.data());
      break;
    }
    case 3: {
      static FirmwareImage image;
      int last_piece = -1;
      (void)ReadF2419Program(bridge, image, [&](int k) {
        fuzz::Require(k == last_piece + 1);
        last_piece = k;
      });
      break;
    }
    case 4: {
      static FirmwareImage image;
      (void)ReadF2419Settings(bridge, image);
      break;
    }
    case 5: {
      const CommandReply reply = ReadReply(bridge);
      fuzz::Require(reply.received <= reply.bytes.size());
      if (reply.received == 0) fuzz::Require(!reply.ok());
      break;
    }
  }
  return 0;
}
