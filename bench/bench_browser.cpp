// Building the sorted list model of a folder with 10,000 firmware files and
// 1,000 sub-folders: the listing, the items with their order keys and the
// three stable sorts, i.e. everything ListFolder does before drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "firmware/listing.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;
constexpr int kFolders = 1000;

// Created once per process; left for `ls -l` comparisons when
// TAVLIN_BENCH_KEEP is set, removed otherwise.
const std::string& BigFolder() {
  static const std::string folder = [] {
    fs::path dir = fs::temp_directory_path() / "tavlin-bench-browser";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::size_t sizes[] = {59912, 61960, 120584, 122632, 2056, 777};
    for (int i = 0; i < kFiles; ++i) {
      // Names of the usual shape, a few of the key "8" / "9" kinds.
      char name[64];
      if (i % 50 == 0) {
        std::snprintf(name, sizeof name, "notes_%05d.zarvel", i);
      } else {
        std::snprintf(name, sizeof name, "Unit_m%d.%dv_%05d.zarvel", i % 37,
                      i % 113, i);
      }
      std::ofstream out(dir / name, std::ios::binary);
      // Sparse files: the size is what the list shows, not what is written.
      out.seekp(static_cast<std::streamoff>(sizes[i % 6]) - 1);
      out.put('\0');
    }
    for (int i = 0; i < kFolders; ++i) {
      fs::create_directory(dir / ("folder_" + std::to_string(i)));
    }
    return dir.string();
  }();
  return folder;
}

void BM_BuildFolderList(benchmark::State& state) {
  const std::string& folder = BigFolder();
  std::size_t items = 0;
  for (auto _ : state) {
    auto list = tavlin::BuildFolderList(folder);
    items = list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_BuildFolderList)->Unit(benchmark::kMillisecond);

// The sorts alone, on an already listed folder.
void BM_SortListItems(benchmark::State& state) {
  auto entries = tavlin::ListFirmwareFolder(BigFolder());
  auto base = tavlin::BuildListModel(entries);
  for (auto _ : state) {
    auto items = base;
    std::reverse(items.begin(), items.end());
    tavlin::SortListItems(items);
    benchmark::DoNotOptimize(items);
  }
}
BENCHMARK(BM_SortListItems)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (std::getenv("TAVLIN_BENCH_KEEP") == nullptr) {
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / "tavlin-bench-browser", ec);
  }
  return 0;
}
