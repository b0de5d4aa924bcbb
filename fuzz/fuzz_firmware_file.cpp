// The firmware loader and inspect's report on any file: a result for every
// input, and a loaded image only from a file whose header says so.
#include <iostream>
#include <sstream>

#include "app/cli/commands.h"
#include "firmware/firmware_file.h"
#include "fuzz/fuzz_support.h"

namespace tavlin::fuzz {
namespace {

void Inspect(const std::string& path) {
  CLI::App app;
  int exit_code = -1;
  cli::AddInspectCommand(app, &exit_code);
  std::ostringstream out, err;
  auto* cout_buf = std::cout.rdbuf(out.rdbuf());
  auto* cerr_buf = std::cerr.rdbuf(err.rdbuf());
  try {
    app.parse(std::vector<std::string>{path, "inspect"});  // reversed order
  } catch (const CLI::ParseError&) {
  }
  std::cout.rdbuf(cout_buf);
  std::cerr.rdbuf(cerr_buf);
  Require(exit_code == cli::kExitOk || exit_code == cli::kExitUsage);
}

}  // namespace
}  // namespace tavlin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tavlin;
  static fuzz::ScratchFile file("image.zarvel");
  const std::string& path = file.Write(data, size);
  FirmwareImage image;
  const LoadResult load = LoadImageFile(path, image);
  fuzz::Require(load.got <= size);
  if (load.status == LoadStatus::kOk) {
    fuzz::Require(size > 0 && load.kind == data[0]);
  }
  (void)DescriptionBySize(size);
  fuzz::Inspect(path);
  return 0;
}
