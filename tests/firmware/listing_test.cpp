/*
 * Checks the core of the firmware folder browser. BuildFolderList turns a folder into ordered
 * items with captions, pictures, size strings, descriptions and date strings. ListFirmwareFolder
 * gives raw entries, and an empty list for a path that is missing or is a file. FolderToShow keeps
 * a usable folder and otherwise falls back to the system root. ParseMounts reduces a mounts table
 * to the volumes an operator would pick, each with a drive kind. Every test makes its own
 * TempFolder, and no test depends on another.
 */
#include "firmware/listing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "firmware/volumes.h"
#include "tests/firmware/temp_folder.h"

namespace tavlin {
namespace {

using testing::TempFolder;

// Only the captions are kept, so the whole order can be compared in one assertion.
std::vector<std::string> Captions(const std::vector<ListItem>& items) {
  std::vector<std::string> out;
  for (const ListItem& item : items) out.push_back(item.caption);
  return out;
}

TEST(Listing, ShowsFoldersAndFirmwareFilesInBrowserOrder) {
  TempFolder dir;
  dir.Write("notes.zarvel", {1});
  dir.Write("firmware.zarvel", std::vector<std::uint8_t>(2056));
  dir.Write("Xm10.1v.zarvel", {1});
  dir.Write("Xm2.10v.zarvel", std::vector<std::uint8_t>(61960));
  dir.Write("readme.txt", {1});
  dir.Write("upper.ZARVEL", {1});  // the extension is matched exactly
  std::filesystem::create_directory(dir.File("old"));
  std::filesystem::create_directory(dir.File("box.zarvel"));

  std::vector<ListItem> items = BuildFolderList(dir.path());
  // ".." comes first, then the folders, including one whose name has the extension. The .zarvel
  // files follow, with Xm2.10v before Xm10.1v, an order plain byte comparison would reverse.
  // readme.txt and upper.ZARVEL do not appear.
  EXPECT_EQ(Captions(items),
            (std::vector<std::string>{"..", "box.zarvel", "old",
                                      "Xm2.10v.zarvel", "Xm10.1v.zarvel",
                                      "firmware.zarvel", "notes.zarvel"}));
  EXPECT_EQ(items[0].picture, kPictureParent);
  EXPECT_EQ(items[1].picture, kPictureFolder);
  // A folder shows an empty size string, not "0".
  EXPECT_EQ(items[1].size, "");
  EXPECT_EQ(items[3].picture, kPictureFile);
  // The size is the plain decimal byte count, with no grouping or units.
  EXPECT_EQ(items[3].size, "61960");
  // The 61960-byte file and the 2056-byte file get different descriptions, though both hold only
  // zero bytes.
  EXPECT_EQ(items[3].description, "F149: Программа + Настройка");
  EXPECT_EQ(items[5].description, "F149-F2419: Настройка");
  // "dd.mm.yyyy hh:mm"
  ASSERT_EQ(items[3].date.size(), 16u);
  // Indexes 2, 10 and 13 are the separators of the 16-character form. The digits depend on the
  // local time zone, so only the shape is checked.
  EXPECT_EQ(items[3].date[2], '.');
  EXPECT_EQ(items[3].date[10], ' ');
  EXPECT_EQ(items[3].date[13], ':');
}

TEST(Listing, RootHasNoParentAndAMissingFolderIsEmpty) {
  // Listing the real root must not offer a way up.
  for (const DirEntry& e : ListFirmwareFolder("/")) {
    EXPECT_NE(e.name, "..");
  }
  TempFolder dir;
  // A missing path gives an empty list, not an error.
  EXPECT_TRUE(ListFirmwareFolder(dir.File("gone")).empty());
  // A file given as the folder.
  EXPECT_TRUE(ListFirmwareFolder(dir.Write("f.zarvel", {1})).empty());
}

TEST(Listing, StartFolderFallsBackToTheRoot) {
  TempFolder dir;
  // "/" here, "C:" on Windows.
  const std::string root = FallbackFolder(SystemPathStyle());
  // An existing folder comes back unchanged. A deleted folder, a regular file and an empty string
  // each give the fallback root.
  EXPECT_EQ(FolderToShow(dir.path()), dir.path());
  EXPECT_EQ(FolderToShow(dir.File("deleted")), root);
  EXPECT_EQ(FolderToShow(dir.Write("file", {1})), root);
  EXPECT_EQ(FolderToShow(""), root);
}

TEST(Listing, LocalTimeFormat) {
  std::tm tm{};
  tm.tm_year = 2012 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 14;
  tm.tm_min = 7;
  tm.tm_isdst = -1;
  // tm_isdst = -1 lets mktime settle daylight saving itself. Going through mktime and back must
  // then give the same local fields in whatever zone the test runs.
  EXPECT_EQ(FormatLocalTime(std::mktime(&tm)), "05.03.2012 14:07");
}

TEST(Volumes, ParseMountsKeepsOperatorVolumesWithTheirKinds) {
  const std::string mounts =
      "overlay / overlay rw,relatime 0 0\n"
      "proc /proc proc rw 0 0\n"
      "tmpfs /dev tmpfs rw 0 0\n"
      "devpts /dev/pts devpts rw 0 0\n"
      "sysfs /sys sysfs ro 0 0\n"
      "cgroup2 /sys/fs/cgroup cgroup2 ro 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "tmpfs /run/user/1000 tmpfs rw 0 0\n"
      "tmpfs /tmp tmpfs rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "/dev/sdb1 /media/usb vfat rw 0 0\n"
      "/dev/sdc1 /run/media/ivan/My\\040Disk exfat rw 0 0\n"
      "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
      "//srv/fw /mnt/share cifs rw 0 0\n"
      "srv:/export /mnt/nfs nfs4 rw 0 0\n"
      "mqueue /dev/mqueue mqueue rw 0 0\n"
      "binfmt_misc /proc/sys/fs/binfmt_misc binfmt_misc rw 0 0\n"
      "\n"
      "garbage\n"
      "/dev/sdd1 /home ext4 rw 0 0\n";
  struct Row {
    const char* path;
    DriveKind kind;
  };
  const Row rows[] = {
      {"/", DriveKind::kFixed},
      {"/home", DriveKind::kFixed},
      {"/media/cdrom", DriveKind::kCdRom},
      {"/media/usb", DriveKind::kRemovable},
      {"/mnt/nfs", DriveKind::kNetwork},
      {"/mnt/share", DriveKind::kNetwork},
      {"/run/media/ivan/My Disk", DriveKind::kRemovable},
      {"/tmp", DriveKind::kFixed},
  };
  // Expected results: proc, sysfs, devpts, cgroup2, mqueue, binfmt_misc and the tmpfs mounts under
  // /dev and /run are dropped, while tmpfs on /tmp stays. The blank line and "garbage" are
  // skipped, and the second /home mount does not add a row. The escaped \040 becomes a space, and
  // the rows come out sorted by path.
  std::vector<Volume> volumes = ParseMounts(mounts);
  ASSERT_EQ(volumes.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(volumes[i].mount_path, rows[i].path);
    EXPECT_EQ(volumes[i].kind, rows[i].kind) << rows[i].path;
  }
  // Empty input gives no volumes at all.
  EXPECT_TRUE(ParseMounts("").empty());
}

// SystemVolumes of this system: tests/firmware/volumes_system_test.cpp.

}  // namespace
}  // namespace tavlin
