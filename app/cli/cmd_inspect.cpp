// tavlin-cli inspect FILE: what the window would make of a firmware file.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/cli/commands.h"
#include "firmware/firmware_file.h"
#include "firmware/firmware_texts.h"
#include "firmware/utf8_path.h"

namespace tavlin::cli {
namespace {

// Keeps only the low byte and prints two upper-case hex digits, so 0x1A5 prints "A5"; the
// four-byte buffer holds the two digits and the terminator.
std::string Hex2(unsigned value) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", value & 0xFFu);
  return buf;
}

// Only a file that cannot be opened stops at once. A short or unmarked file is still described in
// full, then its load message goes to stderr and the result is kExitUsage.
int Inspect(const std::string& path) {
  FirmwareImage image;
  const LoadResult load = LoadImageFile(path, image);
  if (load.status == LoadStatus::kCannotOpen) {
    std::cerr << load.message << "\n";
    return kExitUsage;
  }
  std::error_code ec;
  // If the size cannot be read, ec is set and the size is shown and described as 0.
  const std::uintmax_t size = std::filesystem::file_size(PathFromUtf8(path), ec);

  // The header straight from the image: a short or unmarked file still has
  // its first bytes there only when they were read, so read them again.
  ImageHeader header;
  // Bytes past the end of a short file stay zero in the header, since only `got` bytes are filled.
  if (std::FILE* f = OpenFirmwareFile(path)) {
    std::size_t got = std::fread(header.bytes.data(), 1, kHeaderSize, f);
    (void)got;  // a shorter file leaves zeros, shown as such
    std::fclose(f);
  }
  // An unknown kind gives a null layout, so the program mark counts as absent and no areas are
  // listed.
  const KindLayout* layout = LayoutOf(header.kind());

  std::cout << texts::kInspectFile << path << "\n";
  std::cout << texts::kInspectSize << (ec ? 0 : size) << texts::kInspectBytes
            << "\n";
  std::cout << texts::kInspectKind
            << (layout ? layout->name : texts::kInspectUnknownKind) << " ("
            << static_cast<unsigned>(header.kind()) << ")\n";
  std::cout << texts::kInspectHeader;
  for (std::size_t i = 0; i < kHeaderSize; ++i) {
    std::cout << (i ? " " : "") << Hex2(header.bytes[i]);
  }
  std::cout << "\n";
  const bool program = layout != nullptr && header.HasProgram(*layout);
  std::cout << texts::kInspectMarks << texts::kInspectMarkProgram
            << (program ? texts::kInspectYes : texts::kInspectNo) << " (A "
            << Hex2(header.mark_a()) << ", B " << Hex2(header.mark_b()) << "), "
            << texts::kInspectMarkSettings
            << (header.HasSettings() ? texts::kInspectYes : texts::kInspectNo)
            << " (" << Hex2(header.settings_mark()) << ")\n";

  std::cout << texts::kInspectAreas;
  // An unmarked load or an unknown kind lists no areas, whatever the marks show.
  if (load.status == LoadStatus::kUnmarked || layout == nullptr) {
    std::cout << texts::kInspectNoAreas;
  } else {
    if (program) {
      std::cout << texts::kInspectAreaProgram << layout->program_size
                << texts::kInspectBytes;
    }
    if (header.HasSettings()) {
      // The comma is printed only when a program area was printed before.
      std::cout << (program ? ", " : "") << texts::kInspectAreaSettings
                << kSettingsAreaSize << texts::kInspectBytes;
    }
  }
  std::cout << "\n";
  std::cout << texts::kInspectDescription << DescriptionBySize(ec ? 0 : size)
            << "\n";
  std::cout << texts::kInspectByHeader
            << DescriptionByHeader(header).value_or(texts::kInspectNone)
            << "\n";

  if (load.status == LoadStatus::kShort ||
      load.status == LoadStatus::kUnmarked) {
    std::cerr << load.message << "\n";
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace

void AddInspectCommand(CLI::App& app, int* exit_code) {
  auto* cmd = app.add_subcommand(
      "inspect", "Показать вид БОИ, метки и области файла прошивки");
  auto path = std::make_shared<std::string>();
  // The path lives in a shared_ptr because CLI11 writes into it at parse time and the callback
  // reads it after AddInspectCommand has returned.
  cmd->add_option("FILE", *path, "Файл прошивки (.zarvel)")->required();
  cmd->callback([path, exit_code] { *exit_code = Inspect(*path); });
}

}  // namespace tavlin::cli
