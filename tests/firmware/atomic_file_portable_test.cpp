// The atomic writer's contract that holds on every system; the POSIX
// specifics (links, modes, pipes, full disks, users) are in
// atomic_file_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "firmware/atomic_file.h"
#include "tests/firmware/temp_folder.h"

namespace tavlin {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempFolder;

// The new content every test writes.
const std::vector<std::uint8_t> kNew = {9, 9, 9};

// Wraps one byte vector as a single run.
AtomicWriteResult Write(const std::string& path,
                        const std::vector<std::uint8_t>& bytes) {
  const ByteRun run{bytes.data(), bytes.size()};
  return WriteFileAtomically(path, std::span<const ByteRun>(&run, 1));
}

// Sorted, so the comparisons below do not depend on the order the folder is listed in.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicWritePortable, WritesNewAndReplacesOldLeavingNothingElse) {
  TempFolder dir;
  const std::string path = dir.File("read.zarvel");
  // The check accepts both a file that does not exist yet and, further on, one that does.
  ASSERT_TRUE(CheckWriteTarget(path).ok);
  ASSERT_TRUE(Write(path, {1, 2, 3, 4}).ok);
  EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  ASSERT_TRUE(CheckWriteTarget(path).ok);
  const AtomicWriteResult w = Write(path, kNew);
  ASSERT_TRUE(w.ok) << w.message;
  // On success the message is empty.
  EXPECT_EQ(w.message, "");
  EXPECT_EQ(ReadBytes(path), kNew);
  // Several runs in order, and no runs at all.
  const std::uint8_t a[] = {1, 2}, b[] = {3};
  const ByteRun runs[] = {{a, sizeof a}, {b, sizeof b}};
  // Several runs are joined in order into one file, and an empty list of runs writes an empty
  // file.
  ASSERT_TRUE(WriteFileAtomically(path, runs).ok);
  EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{1, 2, 3}));
  ASSERT_TRUE(WriteFileAtomically(path, {}).ok);
  EXPECT_TRUE(ReadBytes(path).empty());
  // Only the target is left in the folder: no temporary file stays behind.
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"read.zarvel"});
}

// A refused target fails the same way whether it goes through CheckWriteTarget or through the
// write, and the message names both the path and the reason. A parent that is a plain file counts
// as a folder that is not found.
TEST(AtomicWritePortable, RefusesWhatItMustNotWriteAndSaysWhy) {
  TempFolder dir;
  fs::create_directories(dir.File("folder/inner"));
  dir.Write("plainfile", {0});
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {"", "Не задано имя файла."},
      {dir.File("folder"),
       "Не удалось записать файл " + dir.File("folder") + ": это папка"},
      {dir.File("missing/x.zarvel"), "Не удалось создать файл " +
                                         dir.File("missing/x.zarvel") +
                                         ": папка не найдена"},
      {dir.File("plainfile/x.zarvel"), "Не удалось создать файл " +
                                           dir.File("plainfile/x.zarvel") +
                                           ": папка не найдена"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckWriteTarget(c.path).message, c.message);
    const AtomicWriteResult w = Write(c.path, kNew);
    EXPECT_FALSE(w.ok) << c.path;
    EXPECT_EQ(w.message, c.message);
  }
  // The refusals left the folder's contents and the plain file untouched.
  EXPECT_TRUE(fs::is_directory(dir.File("folder/inner")));
  EXPECT_EQ(ReadBytes(dir.File("plainfile")), std::vector<std::uint8_t>{0});
  // Nothing was created by any refused write.
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{"folder", "plainfile"}));
}

}  // namespace
}  // namespace tavlin
