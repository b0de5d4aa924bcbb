/*
 * Loads firmware files into an image according to what their 8-byte header marks, decides whether
 * a short load can still be written, writes read-out files whose header is trimmed to the areas
 * actually written, and maps exact file sizes and headers to description texts and area presets.
 * LoadImageFile opens through OpenFirmwareFile, reads the header, picks one or two spans, reads
 * them into a cleared image and reports expected against received bytes. UnwritableReason then
 * judges that LoadResult. WriteReadoutFile passes the header, program and settings runs to
 * WriteFileAtomically. Both private tables are searched in declared order, and the first match
 * wins.
 */
#include "firmware/firmware_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "firmware/atomic_file.h"
#include "firmware/firmware_texts.h"
#include "firmware/utf8_path.h"

namespace tavlin {
namespace {

// Replaces %1 and %2 in `pattern`.
std::string Format2(const std::string& pattern, const std::string& a,
                    const std::string& b) {
  std::string out;
  // Example: pattern "%1 of %2" with a = "10" and b = "3" gives "10 of 3". A '%' not followed by 1
  // or 2, including a trailing '%', is copied unchanged.
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
      out += pattern[i + 1] == '1' ? a : b;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// Reads up to `count` bytes at the file's current offset; returns how many
// arrived.
std::size_t ReadSome(std::FILE* f, std::uint8_t* dst, std::size_t count) {
  std::size_t total = 0;
  // fread may deliver fewer bytes than asked, so it is repeated until it returns 0 (end of file or
  // error). Callers detect a short file by comparing the total with `count`.
  while (total < count) {
    std::size_t n = std::fread(dst + total, 1, count - total, f);
    if (n == 0) break;
    total += n;
  }
  return total;
}

struct SizeRow {
  std::uint64_t size;
  const char* description;
  AreaPreset preset;
};

// Kinds of file by exact size: the "Описание" column and the area buttons
// a double click presets.
constexpr SizeRow kSizeTable[] = {
    {kF149Layout.ProgramFileSize(), texts::kDescF149Program, {true, false}},
    {kF149Layout.FullFileSize(), texts::kDescF149Full, {true, true}},
    {kF2419Layout.ProgramFileSize(), texts::kDescF2419Program, {true, false}},
    {kF2419Layout.FullFileSize(), texts::kDescF2419Full, {true, true}},
    {kSettingsFileSize, texts::kDescSettingsOnly, {false, true}},
};

// Exact size match only. If two rows had the same size, the earlier row would win.
const SizeRow* RowBySize(std::uint64_t size) {
  for (const SizeRow& row : kSizeTable) {
    if (row.size == size) return &row;
  }
  return nullptr;
}

struct HeaderRow {
  UnitKind kind;
  bool program;  // marks A and B of the kind; else both zero and settings 8
  const char* text;
};

constexpr HeaderRow kHeaderTable[] = {
    {kKindF149, true, texts::kHdrF149Program},
    {kKindF149, false, texts::kHdrF149Settings},
    {kKindF2419, true, texts::kHdrF2419Program},
    {kKindF2419, false, texts::kHdrF2419Settings},
};

bool IsSettingsOnly(const ImageHeader& h) {
  // The extra mark is not checked here, only marks A and B and the settings mark.
  return h.mark_a() == 0 && h.mark_b() == 0 && h.HasSettings();
}

}  // namespace

std::FILE* OpenFirmwareFile(const std::string& path) {
  std::error_code ec;
  // Folders and missing paths yield nullptr. The error_code overload keeps the check from
  // throwing. A non-null result must be closed by the caller.
  if (!std::filesystem::is_regular_file(PathFromUtf8(path), ec)) {
    return nullptr;
  }
  return OpenUtf8File(path, "rb");
}

LoadResult LoadImageFile(const std::string& path, FirmwareImage& image) {
  LoadResult result;
  std::FILE* f = OpenFirmwareFile(path);
  if (f == nullptr) {
    result.status = LoadStatus::kCannotOpen;
    result.message = std::string(texts::kCannotOpenPrefix) + path;
    return result;
  }
  ImageHeader header;
  std::size_t header_got = ReadSome(f, header.bytes.data(), kHeaderSize);
  // The kind is recorded before the length check, so a short or unmarked result still carries it.
  result.kind = header.kind();
  // Clearing happens only after a successful open, so short and unmarked loads leave no bytes from
  // an earlier load in the image.
  image.Clear();
  if (header_got < kHeaderSize) {
    // Not even a whole header: the file promises at least its 8 bytes.
    std::fclose(f);
    result.expected = kHeaderSize;
    result.got = header_got;
    result.status = LoadStatus::kShort;
    result.message = Format2(texts::kShortFile, std::to_string(result.expected),
                             std::to_string(result.got));
    return result;
  }

  // Which bytes the header promises, as (file offset, image offset, count).
  struct Span {
    std::size_t file_offset, image_offset, count;
  };
  Span spans[2] = {};
  int span_count = 0;
  // Bytes the file must hold for its program, for its settings (0: that
  // area is not marked).
  std::size_t program_end = 0, settings_end = 0;
  const KindLayout* layout = header_got > 0 ? LayoutOf(header.kind()) : nullptr;
  // Cases in order: program without a settings mark reads ProgramFileSize bytes from 0. Program
  // with settings reads FullFileSize bytes from 0, so the file and the image share offsets.
  // Settings-only reads the header, then places file bytes from kHeaderSize at SettingsOffset in
  // the image.
  if (layout != nullptr && header.HasProgram(*layout) &&
      header.settings_mark() == 0) {
    spans[span_count++] = {0, 0, layout->ProgramFileSize()};
    program_end = layout->ProgramFileSize();
  } else if (layout != nullptr && header.HasProgram(*layout) &&
             header.HasSettings()) {
    spans[span_count++] = {0, 0, layout->FullFileSize()};
    program_end = layout->ProgramFileSize();
    settings_end = layout->FullFileSize();
  } else if (layout != nullptr && IsSettingsOnly(header)) {
    spans[span_count++] = {0, 0, kHeaderSize};
    spans[span_count++] = {kHeaderSize, layout->SettingsOffset(),
                           kSettingsAreaSize};
    settings_end = kSettingsFileSize;
  }
  // Nothing matched, so the image stays cleared.
  if (span_count == 0) {
    std::fclose(f);
    result.status = LoadStatus::kUnmarked;
    result.message = texts::kUnmarkedFile;
    return result;
  }
  for (int i = 0; i < span_count; ++i) {
    const Span& s = spans[i];
    // expected grows before the seek, so a failed seek still leaves got below expected and yields
    // kShort.
    result.expected += s.count;
    if (std::fseek(f, static_cast<long>(s.file_offset), SEEK_SET) != 0) break;
    result.got += ReadSome(f, image.data() + s.image_offset, s.count);
  }
  std::fclose(f);
  result.program_marked = program_end > 0;
  result.settings_marked = settings_end > 0;
  // For example, a full file whose length lies between ProgramFileSize and FullFileSize loads with
  // the program whole and the settings cut.
  result.program_whole = result.program_marked && result.got >= program_end;
  result.settings_whole = result.settings_marked && result.got >= settings_end;
  if (result.got < result.expected) {
    result.status = LoadStatus::kShort;
    result.message = Format2(texts::kShortFile, std::to_string(result.expected),
                             std::to_string(result.got));
    return result;
  }
  result.status = LoadStatus::kOk;
  return result;
}

std::optional<std::string> UnwritableReason(const LoadResult& load,
                                            bool program_selected,
                                            bool settings_selected) {
  if (load.status == LoadStatus::kCannotOpen) return load.message;
  if (load.status != LoadStatus::kShort) return std::nullopt;
  // A header that itself was cut blocks writing regardless of which areas are selected.
  if (load.got < kHeaderSize) return load.message;
  const bool program_cut = load.program_marked && !load.program_whole;
  const bool settings_cut = load.settings_marked && !load.settings_whole;
  // A short load stays writable when the cut area is not selected. For example, with only the
  // program selected and only the settings cut, the result is nullopt.
  if (program_selected && program_cut) return std::string(texts::kShortProgram);
  if (settings_selected && settings_cut) {
    return std::string(texts::kShortSettings);
  }
  return std::nullopt;
}

WriteResult WriteReadoutFile(const std::string& path,
                             const FirmwareImage& image, UnitKind kind,
                             bool with_program, bool with_settings) {
  WriteResult result;
  const KindLayout* layout = LayoutOf(kind);
  if (layout == nullptr) {
    result.message = texts::kUnknownKind;
    return result;
  }
  // The header marks exactly the areas written: a read-out that began its
  // settings phase and lost it must not leave a settings mark on a program
  // file (the file would then be shorter than its header promises).
  ImageHeader header = image.Header();
  if (!with_program) {
    header.bytes[kHdrExtraMark] = 0;
    header.bytes[kHdrMarkA] = 0;
    header.bytes[kHdrMarkB] = 0;
  }
  if (!with_settings) header.bytes[kHdrSettingsMark] = 0;
  ByteRun runs[3] = {};
  std::size_t run_count = 0;
  // With neither area requested, no run at all is written, not even the header.
  if (with_program || with_settings) {
    runs[run_count++] = {header.bytes.data(), kHeaderSize};
  }
  if (with_program) {
    // The header comes from the trimmed copy above, so the program run starts after it.
    runs[run_count++] = {image.data() + kHeaderSize,
                         layout->ProgramFileSize() - kHeaderSize};
  }
  if (with_settings) {
    // Settings follow directly after whatever precedes them. A settings-only file is therefore
    // header plus settings, the layout the loader's settings-only spans expect.
    runs[run_count++] = {image.data() + layout->SettingsOffset(),
                         kSettingsAreaSize};
  }
  const AtomicWriteResult written =
      WriteFileAtomically(path, std::span<const ByteRun>(runs, run_count));
  result.ok = written.ok;
  result.message = written.message;
  return result;
}

std::string DescriptionBySize(std::uint64_t size) {
  const SizeRow* row = RowBySize(size);
  // Sizes that match no table row give an empty string.
  return row != nullptr ? row->description : "";
}

std::optional<AreaPreset> AreaPresetBySize(std::uint64_t size) {
  const SizeRow* row = RowBySize(size);
  if (row == nullptr) return std::nullopt;
  return row->preset;
}

std::optional<std::string> DescriptionByHeader(const ImageHeader& header) {
  const KindLayout* layout = LayoutOf(header.kind());
  if (layout == nullptr) return std::nullopt;
  // For each kind, the program row precedes the settings row, so a header matching both checks is
  // described as a program. A header matching neither gives nullopt.
  for (const HeaderRow& row : kHeaderTable) {
    if (row.kind != header.kind()) continue;
    if (row.program ? header.HasProgram(*layout) : IsSettingsOnly(header)) {
      return std::string(row.text);
    }
  }
  return std::nullopt;
}

}  // namespace tavlin
