// The volume rules of both systems as the window uses them, and this
// system's own list (mount points on Linux, drive letters on Windows).
#include <gtest/gtest.h>

#include "firmware/volumes.h"

namespace tavlin {
namespace {

TEST(SystemVolumes, DriveKindsFromTheSystemsDriveTypes) {
  struct Case {
    unsigned type;
    std::optional<DriveKind> kind;
  };
  const Case cases[] = {
      {0, DriveKind::kUnknown},   {1, std::nullopt},
      {2, DriveKind::kRemovable}, {3, DriveKind::kFixed},
      {4, DriveKind::kNetwork},   {5, DriveKind::kCdRom},
      {6, DriveKind::kUnknown},   {99, DriveKind::kUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DriveKindFromDriveType(c.type), c.kind) << c.type;
  }
}

// Drive letters given as volumes make the Windows combo: drives A to Z,
// the folder's components under its own drive.
TEST(SystemVolumes, LetterVolumesMakeTheDriveCombo) {
  const std::vector<Volume> drives = {{"D:", DriveKind::kCdRom},
                                      {"C:", DriveKind::kFixed}};
  const ComboModel m =
      BuildSystemCombo("C:\\Work\\Fw", drives, PathStyle::kWindows);
  ASSERT_EQ(m.entries.size(), 4u);
  EXPECT_EQ(m.entries[0].text, "Локальный диск (C:)");
  EXPECT_EQ(m.entries[1].target, "C:\\Work");
  EXPECT_EQ(m.entries[2].target, "C:\\Work\\Fw");
  EXPECT_EQ(m.entries[3].text, "CD-ROM дисковод (D:)");
  EXPECT_EQ(m.selected, 2);

  const std::vector<Volume> mounts = {{"/", DriveKind::kFixed}};
  EXPECT_EQ(BuildSystemCombo("/home", mounts, PathStyle::kPosix).selected, 1);
}

TEST(SystemVolumes, ThisSystemListsItsRootFirst) {
  const std::vector<Volume> volumes = SystemVolumes();
  ASSERT_FALSE(volumes.empty());
  if (SystemPathStyle() == PathStyle::kPosix) {
    EXPECT_EQ(volumes.front().mount_path, "/");
  } else {
    for (const Volume& v : volumes) {
      ASSERT_EQ(v.mount_path.size(), 2u);
      EXPECT_EQ(v.mount_path[1], ':');
    }
  }
}

}  // namespace
}  // namespace tavlin
