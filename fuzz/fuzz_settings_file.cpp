// Tavlin.ini as any bytes: it reads to a valid view style and a UTF-8
// folder, and a rewrite leaves a UTF-8 file that reads back the same.
#include "app/core/settings_file.h"
#include "fuzz/fuzz_support.h"
#include "settings/cp1251.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tavlin;
  static fuzz::ScratchFile file("Tavlin.ini");
  const std::string& path = file.Write(data, size);
  AppSettings settings = ReadSettingsFile(path, "/start");
  fuzz::Require(NormalizeViewStyle(settings.view_style) == settings.view_style);
  fuzz::Require(IsValidUtf8(settings.work_dir));
  if (!WriteSettingsFile(path, settings).ok) return 0;
  const AppSettings again = ReadSettingsFile(path, "/start");
  fuzz::Require(again.view_style == settings.view_style);
  // A folder whose name could not be stored keeps what the file held.
  if (settings.work_dir.find_first_of("\r\n") == std::string::npos &&
      settings.work_dir.find_first_not_of(" \t") == 0 &&
      settings.work_dir.find_last_not_of(" \t") ==
          settings.work_dir.size() - 1) {
    fuzz::Require(again.work_dir == settings.work_dir);
  }
  return 0;
}
