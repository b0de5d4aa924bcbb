// Building the sorted list model of a folder with 10,000 firmware files and
// 1,000 sub-folders: the listing, the items with their order keys and the
// three stable sorts, i.e. everything ListFolder does before drawing; and,
// where the window is built, the whole fill of the window's list (offscreen)
// beside `ls -l` of the same folder, with their ratio and the peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "firmware/listing.h"

#ifdef TAVLIN_BENCH_GUI
#include <QApplication>
#include <QCoreApplication>
#include <chrono>
#include <memory>

#include "app/gui/file_list_view.h"
#endif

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

#ifdef TAVLIN_BENCH_GUI

// The window's list as ListFolder fills it: listing, sorting, rows with
// their pictures, the name column sized, and the visible part painted.
tavlin::FileListView& ListView() {
  static tavlin::FileListView* view = [] {
    auto* v = new tavlin::FileListView();
    v->resize(871, 300);
    v->SetViewStyle(tavlin::ViewStyle::kReport);
    v->show();
    return v;
  }();
  return *view;
}

void FillOnce(tavlin::FileListView& view, const std::string& folder) {
  view.Fill(tavlin::BuildFolderList(folder));
  QCoreApplication::processEvents();
}

void BM_FillQtList(benchmark::State& state) {
  const std::string& folder = BigFolder();
  tavlin::FileListView& view = ListView();
  for (auto _ : state) FillOnce(view, folder);
  state.counters["rows"] = view.Count();
}
BENCHMARK(BM_FillQtList)->Unit(benchmark::kMillisecond);

std::string LsCommand() { return "ls -l '" + BigFolder() + "' > /dev/null"; }

void BM_LsL(benchmark::State& state) {
  const std::string command = LsCommand();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ls failed");
  }
}
BENCHMARK(BM_LsL)->Unit(benchmark::kMillisecond);

// Peak resident memory of this process, MiB (VmHWM).
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kib = 0;
      status >> kib;
      return kib / 1024.0;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

// Best of five of each, side by side in this run.
void PrintFillAgainstLs() {
  using Ms = std::chrono::duration<double, std::milli>;
  auto best_of = [](auto run) {
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
      const auto start = std::chrono::steady_clock::now();
      run();
      best =
          std::min(best, Ms(std::chrono::steady_clock::now() - start).count());
    }
    return best;
  };
  const std::string folder = BigFolder();
  const double fill = best_of([&] { FillOnce(ListView(), folder); });
  const std::string command = LsCommand();
  const double ls = best_of([&] { (void)std::system(command.c_str()); });
  std::printf(
      "Qt list fill of %d files + %d folders: %.1f ms; ls -l: %.1f ms; "
      "ratio %.2fx (goal <= 2x); peak memory %.1f MiB\n",
      kFiles, kFolders, fill, ls, fill / ls, PeakMiB());
}

#endif  // TAVLIN_BENCH_GUI

}  // namespace

int main(int argc, char** argv) {
#ifdef TAVLIN_BENCH_GUI
  // The list is drawn offscreen: no display is needed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
#endif
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#ifdef TAVLIN_BENCH_GUI
  PrintFillAgainstLs();
#endif
  if (std::getenv("TAVLIN_BENCH_KEEP") == nullptr) {
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / "tavlin-bench-browser", ec);
  }
  return 0;
}
