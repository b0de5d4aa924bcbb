// The atomic writer on a POSIX file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "firmware/atomic_file.h"
#include "firmware/firmware_texts.h"

namespace tavlin {
namespace {

namespace fs = std::filesystem;

// Symbolic links followed before the chain counts as a loop (the kernel's
// own limit).
constexpr int kMaxLinkHops = 40;

// Mode of a new file when the process' mask cannot be read.
constexpr mode_t kFallbackUmask = 022;

AtomicWriteResult Failure(const char* prefix, const std::string& path,
                          const std::string& reason) {
  return {false, std::string(prefix) + path + texts::kReasonSeparator + reason};
}

AtomicWriteResult FailureByCode(const char* prefix, const std::string& path,
                                int error_code) {
  return Failure(prefix, path, WriteFailureReason(error_code));
}

// What the target is, once its links have been followed.
struct Target {
  std::string real;    // the file that is written (may not exist yet)
  std::string folder;  // the folder that holds it
  bool exists = false;
  struct stat st {};  // valid when `exists`
  bool folder_writable = false;
};

// Follows `path` through symbolic links to the name of the file they lead
// to. A dangling link leads to the name it holds, which the writer then
// creates, as a shell redirection does.
std::optional<std::string> FollowLinks(const std::string& path, int& error) {
  fs::path p = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      return p.string();
    }
    std::error_code ec;
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) {
      error = ec.value();
      return std::nullopt;
    }
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  error = ELOOP;
  return std::nullopt;
}

// The process' file creation mask, read without changing it (umask() sets
// it while it reads it, and another thread may create a file meanwhile).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
  }
  return kFallbackUmask;
}

// Judges the target; on a refusal `result` holds the reason.
std::optional<Target> Examine(const std::string& path,
                              AtomicWriteResult& result) {
  if (path.empty()) {
    result = {false, texts::kNoFileName};
    return std::nullopt;
  }
  int error = 0;
  const std::optional<std::string> real = FollowLinks(path, error);
  if (!real) {
    result = FailureByCode(texts::kCannotWritePrefix, path, error);
    return std::nullopt;
  }
  Target t;
  t.real = *real;
  const fs::path real_path = t.real;
  t.folder = real_path.has_parent_path() ? real_path.parent_path().string()
                                         : std::string(".");
  if (::stat(t.real.c_str(), &t.st) == 0) {
    t.exists = true;
  } else if (errno != ENOENT) {
    // The name cannot be reached (a file where a folder should be, a name
    // too long): no file of that name can be made there either.
    result = FailureByCode(texts::kCannotCreatePrefix, path, errno);
    return std::nullopt;
  }
  if (t.exists && S_ISDIR(t.st.st_mode)) {
    result = Failure(texts::kCannotWritePrefix, path, texts::kReasonIsFolder);
    return std::nullopt;
  }
  if (t.exists && !S_ISREG(t.st.st_mode)) {
    // A device, a pipe or a socket: renaming over it would put a plain
    // file where the system keeps a device (as root, /dev/null), and
    // writing into it would send a firmware image who knows where.
    result = Failure(texts::kCannotWritePrefix, path, texts::kReasonNotRegular);
    return std::nullopt;
  }
  struct stat folder_st;
  if (::stat(t.folder.c_str(), &folder_st) != 0) {
    result = FailureByCode(texts::kCannotCreatePrefix, path, errno);
    return std::nullopt;
  }
  if (!S_ISDIR(folder_st.st_mode)) {
    result = FailureByCode(texts::kCannotCreatePrefix, path, ENOTDIR);
    return std::nullopt;
  }
  const std::string name = real_path.filename().string();
  errno = 0;
  const long name_max = ::pathconf(t.folder.c_str(), _PC_NAME_MAX);
  if (name_max > 0 && name.size() > static_cast<std::size_t>(name_max)) {
    result = FailureByCode(texts::kCannotCreatePrefix, path, ENAMETOOLONG);
    return std::nullopt;
  }
  t.folder_writable =
      ::faccessat(AT_FDCWD, t.folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  const int folder_error = errno;
  if (t.exists) {
    // Only what the user could have written in place is replaced: a file
    // without write permission is the owner's way of keeping it.
    if (::faccessat(AT_FDCWD, t.real.c_str(), W_OK, AT_EACCESS) != 0) {
      const int code = errno;
      result = code == EACCES || code == EPERM
                   ? Failure(texts::kCannotWritePrefix, path,
                             texts::kReasonReadOnlyFile)
                   : FailureByCode(texts::kCannotWritePrefix, path, code);
      return std::nullopt;
    }
  } else if (!t.folder_writable) {
    result = FailureByCode(texts::kCannotCreatePrefix, path, folder_error);
    return std::nullopt;
  }
  return t;
}

// Writes every run to `fd`, through short writes and interrupted calls;
// false with `error` set when a write fails.
bool WriteAll(int fd, std::span<const ByteRun> runs, int& error) {
  for (const ByteRun& run : runs) {
    const char* data = static_cast<const char*>(run.data);
    std::size_t left = run.size;
    while (left > 0) {
      const ssize_t n = ::write(fd, data, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n < 0 ? errno : ENOSPC;
        return false;
      }
      data += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  return true;
}

// Writes `runs`, flushes them to disk and closes `fd`, every step checked;
// on failure `error` holds the first errno. A file system that cannot flush
// (EINVAL) still counts as written.
bool WriteSyncClose(int fd, std::span<const ByteRun> runs, int& error) {
  bool ok = WriteAll(fd, runs, error);
  if (ok && ::fsync(fd) != 0 && errno != EINVAL) {
    error = errno;
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  return ok;
}

// Truncates and rewrites the existing file itself. Used only where the
// folder takes no new file (no write permission on it) while the file may
// be written: no temporary file can be made beside it, so this write is not
// atomic; every write, the flush to disk and the close are still checked,
// and a failure is reported.
AtomicWriteResult WriteInPlace(const std::string& path, const Target& t,
                               std::span<const ByteRun> runs) {
  const int fd = ::open(t.real.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return FailureByCode(texts::kCannotWritePrefix, path, errno);
  int error = 0;
  const bool ok = WriteSyncClose(fd, runs, error);
  if (!ok) return FailureByCode(texts::kCannotWritePrefix, path, error);
  return {true, {}};
}

}  // namespace

AtomicWriteResult CheckWriteTarget(const std::string& path) {
  AtomicWriteResult result;
  if (Examine(path, result)) result = {true, {}};
  return result;
}

AtomicWriteResult WriteFileAtomically(const std::string& path,
                                      std::span<const ByteRun> runs) {
  AtomicWriteResult result;
  const std::optional<Target> t = Examine(path, result);
  if (!t) return result;
  if (!t->folder_writable) return WriteInPlace(path, *t, runs);

  // A short name of our own in the same folder (so the rename stays on one
  // file system): it fits wherever the target's name fits, and mkstemp
  // makes sure it is new.
  std::string temp = (fs::path(t->folder) / ".tavlin-XXXXXX").string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return FailureByCode(texts::kCannotCreatePrefix, path, errno);

  // mkstemp makes the file 0600: give it the mode the replaced file had, or
  // that of a new file under the process' mask. Owner and group follow the
  // replaced file where the system lets us (root writing a user's file).
  // Neither step is judged: a FAT stick takes no modes at all.
  if (t->exists) {
    if (t->st.st_uid != ::geteuid() || t->st.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored =
          ::fchown(fd, t->st.st_uid, t->st.st_gid);
    }
    ::fchmod(fd, t->st.st_mode & 07777);
  } else {
    ::fchmod(fd, 0666 & ~CurrentUmask());
  }

  int error = 0;
  const bool ok = WriteSyncClose(fd, runs, error);
  if (!ok) {
    ::unlink(temp.c_str());
    return FailureByCode(texts::kCannotWritePrefix, path, error);
  }
  if (::rename(temp.c_str(), t->real.c_str()) != 0) {
    error = errno;
    ::unlink(temp.c_str());
    return FailureByCode(texts::kCannotReplacePrefix, path, error);
  }
  return {true, {}};
}

}  // namespace tavlin
