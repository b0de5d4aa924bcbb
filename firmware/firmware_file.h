// Reading and writing .zarvel files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "firmware/firmware_image.h"

namespace tavlin {

enum class LoadStatus {
  kOk,          // the header's promise was read whole (a padded file too)
  kCannotOpen,  // missing, no access, a folder...: image and kind untouched
  kShort,       // shorter than its header promises: image filled as far as
                // the file reaches, the rest zero
  kUnmarked,    // header fits no case: image all zero (kind set)
};

struct LoadResult {
  LoadStatus status = LoadStatus::kCannotOpen;
  UnitKind kind = 0;         // first byte of the file (when opened)
  std::size_t expected = 0;  // bytes the header promises
  std::size_t got = 0;       // bytes that were there
  std::string message;       // Russian text for the operator, empty on kOk
  // The areas the header marks, and those of them the file holds whole (a
  // short file may still hold one of them whole).
  bool program_marked = false;
  bool settings_marked = false;
  bool program_whole = false;
  bool settings_whole = false;
};

// Why a loaded file must not be written with these area buttons: an area
// both marked and selected is cut short (the text names it), or the file
// could not be opened; nullopt when every selected area is there whole.
// An area that is cut but not selected is never written, so it does not
// stop the others.
std::optional<std::string> UnwritableReason(const LoadResult& load,
                                            bool program_selected,
                                            bool settings_selected);

// Opens a firmware file for binary reading, or nullptr. Only a regular file
// (or a link to one) is opened: a folder cannot be read, and a pipe or a
// device could keep the window waiting forever on its first byte.
std::FILE* OpenFirmwareFile(const std::string& path);

// Loads a file into `image` by its header alone (the size is not looked at).
// On kCannotOpen `image` is left as it was.
LoadResult LoadImageFile(const std::string& path, FirmwareImage& image);

struct WriteResult {
  bool ok = false;
  std::string message;  // Russian text with the reason, empty on success
};

// Writes a read-out file from an image of `kind`: header + program when
// `with_program`, then the settings when `with_settings`; settings alone
// give 8 + 2048 bytes. Writes a temporary file beside `path` and renames it
// over `path` only when every byte went out: an existing file survives.
WriteResult WriteReadoutFile(const std::string& path,
                             const FirmwareImage& image, UnitKind kind,
                             bool with_program, bool with_settings);

// "Описание" column: description by exact file size, "" for other sizes.
std::string DescriptionBySize(std::uint64_t size);

// Area presets of a double click by exact size: {program down, settings down},
// nullopt for sizes that leave the buttons as they are.
struct AreaPreset {
  bool program;
  bool settings;
};
std::optional<AreaPreset> AreaPresetBySize(std::uint64_t size);

// `Label_Date` text by header, nullopt when the header fits no row.
std::optional<std::string> DescriptionByHeader(const ImageHeader& header);

}  // namespace tavlin
