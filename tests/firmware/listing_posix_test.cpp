// The folder reader here: links, pipes and times as the browser lists them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <tuple>

#include "firmware/listing.h"
#include "tests/firmware/temp_folder.h"

namespace tavlin {
namespace {

using testing::TempFolder;
using Shown = std::tuple<bool, std::uint64_t, std::time_t>;  // dir, size, time

// Each name may be listed once. A link gets the folder flag, size and time of what it leads to. A
// link with no target gets zero size and zero time. A fifo gets zero size but its own time. Links,
// pipes and files without the .zarvel ending are left out, and so is notes.txt.
TEST(ListingPosix, LinksPipesAndTimesAsTheBrowserShowsThem) {
  TempFolder dir;
  const std::string file =
      dir.Write("Xm1.5v.zarvel", std::vector<std::uint8_t>(2056));
  const std::time_t when = 1330956420;  // 05.03.2012
  const timespec times[2] = {{when, 0}, {when, 0}};
  // The file and the folder get the same fixed access and modification time, so the entries that
  // reach them through links can be compared with one value.
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  ASSERT_EQ(mkdir(dir.File("real").c_str(), 0755), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, dir.File("real").c_str(), times, 0), 0);
  ASSERT_EQ(symlink("real", dir.File("to_folder").c_str()), 0);
  ASSERT_EQ(symlink("Xm1.5v.zarvel", dir.File("alias.zarvel").c_str()), 0);
  ASSERT_EQ(symlink("Xm1.5v.zarvel", dir.File("alias").c_str()), 0);
  // Nothing named "missing" is ever created, so both of these links lead nowhere.
  ASSERT_EQ(symlink("missing", dir.File("broken.zarvel").c_str()), 0);
  ASSERT_EQ(symlink("missing", dir.File("broken").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.File("pipe.zarvel").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  dir.Write("notes.txt", {1});

  std::map<std::string, Shown> shown;
  // The folder is passed with a trailing slash, and the listing must still come out whole.
  for (const DirEntry& e : ListFirmwareFolder(dir.path() + "/")) {
    EXPECT_TRUE(shown.emplace(e.name, Shown{e.is_dir, e.size, e.mtime}).second)
        << e.name << " listed twice";
  }
  struct stat parent;
  // The ".." entry carries the real parent folder's own modification time, so the expected value
  // is read from the system rather than written into the test.
  ASSERT_EQ(stat((dir.path() + "/..").c_str(), &parent), 0);
  struct stat pipe;
  // stat does not open the fifo, so it cannot block here. The time it gives is the one mkfifo set.
  ASSERT_EQ(stat(dir.File("pipe.zarvel").c_str(), &pipe), 0);
  const std::map<std::string, Shown> expected = {
      {"..", {true, 0, parent.st_mtime}},
      {"Xm1.5v.zarvel", {false, 2056, when}},
      {"real", {true, 0, when}},
      {"to_folder", {true, 0, when}},              // a link to a folder
      {"alias.zarvel", {false, 2056, when}},       // what the link leads to
      {"broken.zarvel", {false, 0, 0}},            // nothing to measure
      {"pipe.zarvel", {false, 0, pipe.st_mtime}},  // no size to show
  };
  EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace tavlin
