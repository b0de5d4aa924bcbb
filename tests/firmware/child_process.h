// Runs part of a test in a forked child: as another user (rights only a
// non-root user is refused), or in a mount namespace of its own (a small
// file system that is gone when the child ends).
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace tavlin::testing {

// Collects what went wrong in a child, where gtest's own checks do not
// reach the parent.
class ChildReport {
 public:
  void Check(bool ok, const std::string& what) {
    if (!ok) text_ += what + "\n";
  }
  void Skip(const std::string& why) { text_ = kSkipPrefix + why; }
  const std::string& text() const { return text_; }

  static constexpr const char* kSkipPrefix = "SKIP: ";

 private:
  std::string text_;
};

// Runs `body` in a child process and returns its report: "" when every
// check held, kSkipPrefix + reason when it skipped, else the failures.
inline std::string RunInChild(const std::function<void(ChildReport&)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    ::close(fds[0]);
    ChildReport report;
    body(report);
    const std::string& text = report.text();
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    text += "child ended abnormally";
  }
  return text;
}

// The user a root test drops to: "nobody", which every Debian system has.
// Returns false when the process is root and no such user exists.
inline bool OtherUser(uid_t& uid, gid_t& gid) {
  if (::geteuid() != 0) {
    uid = ::geteuid();
    gid = ::getegid();
    return true;
  }
  const passwd* pw = ::getpwnam("nobody");
  if (pw == nullptr) return false;
  uid = pw->pw_uid;
  gid = pw->pw_gid;
  return true;
}

// In a child: becomes `uid`/`gid` for good (a no-op when already them).
inline bool BecomeUser(uid_t uid, gid_t gid) {
  if (::geteuid() == uid) return true;
  return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
         ::setresuid(uid, uid, uid) == 0;
}

}  // namespace tavlin::testing
