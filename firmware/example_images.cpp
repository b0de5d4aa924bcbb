#include "firmware/example_images.h"

#include <cstring>
#include <filesystem>

#include "firmware/firmware_file.h"
#include "firmware/utf8_path.h"

namespace tavlin {
namespace {

// Numerical Recipes LCG; the seed names the area so areas differ.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed) {}
  std::uint8_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(state_ >> 24);
  }

 private:
  std::uint32_t state_;
};

// Banner text, a 256-byte ramp, then LCG bytes up to `size`.
void FillArea(std::uint8_t* area, std::size_t size, const std::string& banner,
              std::uint32_t seed) {
  std::size_t i = 0;
  for (char c : banner) {
    if (i < size) area[i++] = static_cast<std::uint8_t>(c);
  }
  for (int b = 0; b < 256 && i < size; ++b) {
    area[i++] = static_cast<std::uint8_t>(b);
  }
  Lcg lcg(seed);
  while (i < size) area[i++] = lcg.Next();
}

}  // namespace

const std::vector<ExampleFile>& ExampleFiles() {
  // Names sorted by the browser's order key (001009 < 001010 < 002000 <
  // 002001 < 010000), where a plain name sort would put 1.10 before 1.9.
  // The prefixes hold no "m", "." or "v": the key reads the first of each.
  static const std::vector<ExampleFile> files = {
      {"F149_m1.9v_prog.zarvel", kKindF149, true, false},
      {"F149_m1.10v_prog_set.zarvel", kKindF149, true, true},
      {"F2419_m2.0v_prog.zarvel", kKindF2419, true, false},
      {"F2419_m2.1v_prog_set.zarvel", kKindF2419, true, true},
      {"settings_m10.0v_F149.zarvel", kKindF149, false, true},
  };
  return files;
}

std::vector<std::uint8_t> MakeExampleImage(UnitKind kind, bool program,
                                           bool settings) {
  const KindLayout* layout = LayoutOf(kind);
  if (layout == nullptr) return {};
  // Laid out as a read-out thread assembles its buffer.
  FirmwareImage image;
  image[kHdrKind] = kind;
  if (program) {
    image[kHdrExtraMark] = layout->extra_mark;
    image[kHdrMarkA] = layout->mark_a;
    image[kHdrMarkB] = layout->mark_b;
    FillArea(image.data() + kHeaderSize, layout->program_size,
             std::string("TAVLIN EXAMPLE ") + layout->name + " PROGRAM ",
             0x5EED0000u + kind);
  }
  if (settings) {
    image[kHdrSettingsMark] = kSettingsMark;
    FillArea(image.data() + layout->SettingsOffset(), kSettingsAreaSize,
             std::string("TAVLIN EXAMPLE ") + layout->name + " SETTINGS ",
             0x5E770000u + kind);
  }
  std::vector<std::uint8_t> file;
  auto append = [&](std::size_t offset, std::size_t count) {
    file.insert(file.end(), image.data() + offset,
                image.data() + offset + count);
  };
  if (program) append(0, layout->ProgramFileSize());
  if (!program && settings) append(0, kHeaderSize);
  if (settings) append(layout->SettingsOffset(), kSettingsAreaSize);
  return file;
}

bool WriteExampleFiles(const std::string& folder, std::string* error) {
  for (const ExampleFile& ex : ExampleFiles()) {
    // The read-out writer builds the file from an image, so the examples
    // also go through the same rule the program uses.
    std::vector<std::uint8_t> bytes =
        MakeExampleImage(ex.kind, ex.program, ex.settings);
    FirmwareImage image;
    const KindLayout* layout = LayoutOf(ex.kind);
    const std::size_t head =
        ex.program ? layout->ProgramFileSize() : kHeaderSize;
    std::memcpy(image.data(), bytes.data(), head);
    if (ex.settings) {
      std::memcpy(image.data() + layout->SettingsOffset(), bytes.data() + head,
                  kSettingsAreaSize);
    }
    const std::string path =
        Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(ex.file_name));
    WriteResult r =
        WriteReadoutFile(path, image, ex.kind, ex.program, ex.settings);
    if (!r.ok) {
      if (error != nullptr) *error = r.message;
      return false;
    }
  }
  return true;
}

}  // namespace tavlin
