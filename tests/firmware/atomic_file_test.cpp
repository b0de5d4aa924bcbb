/*
 * POSIX tests for WriteFileAtomically and CheckWriteTarget: a write goes through symbolic links
 * and keeps them, keeps the mode of the file it replaces, and refuses anything that is not a
 * regular file. The tests also cover long names, a full disk in a private mount namespace, and
 * read-only files and folders as an ordinary user. WriteFailureReason turns an errno into the
 * reason shown to the operator. Leftovers counts names starting with ".tavlin-" to show that no
 * temporary file stays behind after a write succeeds or fails. Tests needing root or another user
 * run in a child through RunInChild and skip when they cannot.
 */
#include "firmware/atomic_file.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/firmware/child_process.h"
#include "tests/firmware/temp_folder.h"

namespace tavlin {
namespace {

namespace fs = std::filesystem;
using testing::ChildReport;
using testing::ReadBytes;
using testing::RunInChild;
using testing::TempFolder;

const std::vector<std::uint8_t> kOld = {1, 2, 3, 4};
const std::vector<std::uint8_t> kNew = {9, 9, 9};

AtomicWriteResult Write(const std::string& path,
                        const std::vector<std::uint8_t>& bytes) {
  const ByteRun run{bytes.data(), bytes.size()};
  return WriteFileAtomically(path, std::span<const ByteRun>(&run, 1));
}

// lstat does not follow links, so a link's own mode is what comes back.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// Names beginning with the temporary file's prefix left in `folder`.
int Leftovers(const std::string& folder) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().filename().string().rfind(".tavlin-", 0) == 0) ++n;
  }
  return n;
}

void ReportSkip(const std::string& report) {
  // A child report starting with the skip prefix turns into a skipped test. Any other non-empty
  // report fails it.
  if (report.rfind(ChildReport::kSkipPrefix, 0) == 0) GTEST_SKIP() << report;
  EXPECT_EQ(report, "");
}

TEST(AtomicWrite, WritesTheFileALinkNamesAndKeepsTheLink) {
  TempFolder dir;
  fs::create_directories(dir.File("real"));
  const std::string real = dir.Write("real/fw.zarvel", kOld);
  // A relative link, a link to that link, and an absolute one.
  fs::create_symlink("real/fw.zarvel", dir.File("rel"));
  fs::create_symlink("rel", dir.File("chain"));
  fs::create_symlink(real, dir.File("abs"));
  for (const char* name : {"rel", "chain", "abs"}) {
    const std::string link = dir.File(name);
    ASSERT_TRUE(Write(link, kNew).ok) << name;
    // The write replaced the target file, not the link, which is still a link.
    EXPECT_TRUE(fs::is_symlink(link)) << name;
    EXPECT_EQ(ReadBytes(real), kNew) << name;
    // The old content is put back so that each link's write is checked afresh.
    dir.Write("real/fw.zarvel", kOld);
  }
  // A dangling link: the file it names is created, the link stays.
  fs::create_symlink("real/new.zarvel", dir.File("dangling"));
  // Through a dangling link, the missing target is created where the link points.
  ASSERT_TRUE(Write(dir.File("dangling"), kNew).ok);
  EXPECT_TRUE(fs::is_symlink(dir.File("dangling")));
  EXPECT_EQ(ReadBytes(dir.File("real/new.zarvel")), kNew);
  // A loop of links is refused with its reason.
  fs::create_symlink("loop2", dir.File("loop1"));
  fs::create_symlink("loop1", dir.File("loop2"));
  const AtomicWriteResult loop = Write(dir.File("loop1"), kNew);
  EXPECT_FALSE(loop.ok);
  // A loop of links fails with the wording for ELOOP.
  EXPECT_EQ(loop.message, "Не удалось записать файл " + dir.File("loop1") +
                              ": слишком много символических ссылок");
  EXPECT_EQ(Leftovers(dir.File("real")), 0);
  EXPECT_EQ(Leftovers(dir.path()), 0);
}

TEST(AtomicWrite, KeepsTheModeOfTheFileItReplacesAndTheMaskForNewOnes) {
  TempFolder dir;
  for (mode_t mode : {0600, 0640, 0664, 0700}) {
    const std::string path = dir.Write("f" + std::to_string(mode), kOld);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(Write(path, kNew).ok);
    // Only the permission bits are compared; the file-type bits are masked off.
    EXPECT_EQ(ModeOf(path) & 07777, mode) << std::oct << mode;
    EXPECT_EQ(ReadBytes(path), kNew);
  }
  // A new file gets 0666 minus the umask: 0666 & ~027 = 0640.
  const mode_t old_mask = ::umask(027);
  const bool ok = Write(dir.File("fresh"), kNew).ok;
  ::umask(old_mask);
  // The mask is restored before asserting, so a failure cannot leave the process with 027.
  ASSERT_TRUE(ok);
  EXPECT_EQ(ModeOf(dir.File("fresh")) & 07777, 0640u);
}

TEST(AtomicWrite, OnlyARegularFileIsEverReplaced) {
  TempFolder dir;
  fs::create_directories(dir.File("folder/inner"));
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  // A socket bound in the folder.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = dir.File("sock");
  // sun_path has a fixed size, and the length is checked before strcpy copies into it.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sock_path.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // A null device node of our own, reached through a link (never the
  // system's: a fault here must not cost the machine its /dev/null).
  const bool have_device =
      ::mknod(dir.File("chardev").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  fs::create_symlink("chardev", dir.File("null"));

  struct Case {
    std::string path;
    const char* reason;
    // `still` checks that the refused target remains what it was.
    bool (*still)(const fs::path&);
  } cases[] = {
      {dir.File("folder"), "это папка",
       [](const fs::path& p) { return fs::is_directory(p / "inner"); }},
      {dir.File("fifo"), "это не обычный файл (устройство, канал или сокет)",
       [](const fs::path& p) { return fs::is_fifo(p); }},
      {sock_path, "это не обычный файл (устройство, канал или сокет)",
       [](const fs::path& p) { return fs::is_socket(p); }},
      {dir.File("null"), "это не обычный файл (устройство, канал или сокет)",
       [](const fs::path& p) { return fs::is_character_file(p); }},
  };
  for (const Case& c : cases) {
    if (!have_device && c.path == dir.File("null")) continue;  // not root
    const std::string expected =
        "Не удалось записать файл " + c.path + ": " + c.reason;
    // Both the write and the check give the same full message for each kind of target.
    const AtomicWriteResult w = Write(c.path, kNew);
    EXPECT_FALSE(w.ok) << c.path;
    EXPECT_EQ(w.message, expected);
    EXPECT_EQ(CheckWriteTarget(c.path).message, expected);
    EXPECT_TRUE(c.still(c.path)) << c.path;
  }
  ::close(sock);
  EXPECT_EQ(Leftovers(dir.path()), 0);
}

TEST(AtomicWrite, NamesAndFoldersAreJudgedBeforeAnythingIsWritten) {
  TempFolder dir;
  dir.Write("plainfile", {0});
  // The longest name the file system takes is written whole: the temporary
  // file's name must not be what fails.
  const std::string longest = dir.File(std::string(255, 'a'));
  EXPECT_TRUE(CheckWriteTarget(longest).ok);
  ASSERT_TRUE(Write(longest, kNew).ok);
  EXPECT_EQ(ReadBytes(longest), kNew);
  const std::string name253 = dir.File(std::string(253, 'b'));
  // 253 characters work as well.
  EXPECT_TRUE(Write(name253, kNew).ok);

  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {"", "Не задано имя файла."},
      {dir.File(std::string(256, 'c')), "Не удалось создать файл " +
                                            dir.File(std::string(256, 'c')) +
                                            ": слишком длинное имя"},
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
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.message, c.message);
  }
  // No refused write left a temporary file behind.
  EXPECT_EQ(Leftovers(dir.path()), 0);
}

TEST(AtomicWrite, FullDiskKeepsTheOldFileAndSaysSo) {
  TempFolder dir;
  const std::string mount_point = dir.File("small");
  fs::create_directories(mount_point);
  // The work runs in a child, so the namespace and mount stay in the child, and its checks come
  // back as a report string.
  const std::string report = RunInChild([&](ChildReport& r) {
    // A mount namespace of our own: the small file system vanishes with
    // the child, whatever happens in it.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tavlin-test", mount_point.c_str(), "tmpfs", 0, "size=64k") !=
            0) {
      r.Skip("a small file system cannot be mounted here (needs root): " +
             std::string(std::strerror(errno)));
      return;
    }
    const std::string path = mount_point + "/fw.zarvel";
    ::close(::creat(path.c_str(), 0644));
    // The target exists before the large write, so there is an old file to keep.
    r.Check(Write(path, kOld).ok, "old file written");
    // 150000 bytes exceed the 64 KiB (65536 bytes) file system, so the write fails with ENOSPC.
    const std::vector<std::uint8_t> big(150000, 0x5A);
    const AtomicWriteResult w = Write(path, big);
    r.Check(!w.ok, "a file larger than the disk is refused");
    r.Check(w.message ==
                "Не удалось записать файл " + path + ": нет места на диске",
            "message: " + w.message);
    r.Check(ReadBytes(path) == kOld, "old file kept");
    // A failed write removes its temporary file as well as keeping the old one.
    r.Check(Leftovers(mount_point) == 0, "temporary file removed");
  });
  ReportSkip(report);
}

TEST(AtomicWrite, ReadOnlyFilesAndFoldersAsAnOrdinaryUser) {
  uid_t uid;
  gid_t gid;
  if (!testing::OtherUser(uid, gid)) {
    GTEST_SKIP() << "running as root and no user \"nobody\" to drop to";
  }
  TempFolder dir;
  // 0755 lets the other user reach the subfolders.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  // "rw": the user's folder with a file the user made read-only.
  // "ro": a folder the user may not write, holding a file the user may.
  fs::create_directories(dir.File("rw"));
  fs::create_directories(dir.File("ro"));
  const std::string locked = dir.Write("rw/locked.zarvel", kOld);
  const std::string inside = dir.Write("ro/fw.zarvel", kOld);
  for (const std::string& p :
       {dir.File("rw"), dir.File("ro"), locked, inside}) {
    ASSERT_EQ(::chown(p.c_str(), uid, gid), 0);
  }
  // The "rw" folder allows a new file beside locked.zarvel, yet the write is refused because the
  // file itself is read-only.
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  // The in-place write below must keep this 0620.
  ASSERT_EQ(::chmod(inside.c_str(), 0620), 0);
  ASSERT_EQ(::chmod(dir.File("ro").c_str(), 0555), 0);

  const std::string report = RunInChild([&](ChildReport& r) {
    // Dropping to the user happens only in the child, so the test process keeps its own identity.
    if (!testing::BecomeUser(uid, gid)) {
      r.Skip("cannot become the ordinary user");
      return;
    }
    // A temporary folder inside a home the user cannot enter would make every check below fail for
    // the wrong reason.
    if (::access(dir.File("rw").c_str(), W_OK | X_OK) != 0) {
      r.Skip("the temporary folder lies where an ordinary user cannot reach");
      return;
    }
    AtomicWriteResult w = Write(locked, kNew);
    r.Check(!w.ok, "read-only file refused");
    r.Check(w.message == "Не удалось записать файл " + locked +
                             ": файл только для чтения (нет прав на запись в "
                             "него)",
            "message: " + w.message);
    r.Check(ReadBytes(locked) == kOld, "read-only file kept");
    r.Check(!CheckWriteTarget(locked).ok, "check refuses it too");

    // No temporary file can be made in "ro": the file is written in place.
    r.Check(CheckWriteTarget(inside).ok, "check lets the in-place file pass");
    // "ro" allows no temporary file, so the file is overwritten in place; it works because the
    // file itself is writable.
    w = Write(inside, kNew);
    r.Check(w.ok, "in-place write: " + w.message);
    r.Check(ReadBytes(inside) == kNew, "in-place content");
    r.Check((ModeOf(inside) & 07777) == 0620, "in-place mode kept");

    const std::string fresh = dir.File("ro/new.zarvel");
    w = Write(fresh, kNew);
    // Making a new file in a read-only folder fails with EACCES, and nothing appears.
    r.Check(!w.ok, "no new file in a read-only folder");
    r.Check(
        w.message == "Не удалось создать файл " + fresh + ": нет прав доступа",
        "message: " + w.message);
    r.Check(!fs::exists(fresh), "nothing created");
  });
  ::chmod(dir.File("ro").c_str(), 0755);
  ReportSkip(report);
}

// Each errno maps to a reason the operator can act on. ENOSPC and EDQUOT share one reason, as do
// EACCES and EPERM.
TEST(AtomicWrite, ReasonsNameWhatTheOperatorCanDo) {
  struct Case {
    int code;
    const char* reason;
  } cases[] = {
      {ENOSPC, "нет места на диске"},
      {EDQUOT, "нет места на диске"},
      {EACCES, "нет прав доступа"},
      {EPERM, "нет прав доступа"},
      {EROFS, "диск доступен только для чтения"},
      {ENOENT, "папка не найдена"},
      {ENAMETOOLONG, "слишком длинное имя"},
      {EIO, "ошибка системы, код 5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteFailureReason(c.code), c.reason) << c.code;
  }
}

}  // namespace
}  // namespace tavlin
