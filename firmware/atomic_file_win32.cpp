// The atomic writer on a Windows file system. Names arrive in UTF-8 and
// go to the system's wide calls, so a folder named in any alphabet is
// written into whatever the system's 8-bit code page is; messages name the
// file as the caller gave it.
#include <windows.h>

#include <optional>
#include <string>

#include "firmware/atomic_file.h"
#include "firmware/firmware_texts.h"
#include "firmware/wide_text_win32.h"

namespace tavlin {
namespace {

// The longest path the plain (not "\\?\") calls take, with its terminating
// zero, and the longest name one folder entry may have, in UTF-16 units.
constexpr std::size_t kMaxPath = MAX_PATH;
constexpr std::size_t kMaxName = 255;

// Prefix of the temporary file's name; GetTempFileNameW adds a unique
// number and ".tmp".
constexpr const wchar_t* kTempPrefix = L"tvl";

// Attributes of the replaced file that its successor takes over.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The operator's reason for a Win32 error code (GetLastError).
std::string Win32Reason(DWORD code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return texts::kReasonNoSpace;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return texts::kReasonNoAccess;
    case ERROR_WRITE_PROTECT:
      return texts::kReasonReadOnlyFs;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_DIRECTORY:
      return texts::kReasonNoFolder;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return texts::kReasonNameTooLong;
    case ERROR_CANT_RESOLVE_FILENAME:
      return texts::kReasonLinkLoop;
    default:
      return texts::kReasonSystemCode + std::to_string(code);
  }
}

AtomicWriteResult Failure(const char* prefix, const std::string& path,
                          const std::string& reason) {
  return {false, std::string(prefix) + path + texts::kReasonSeparator + reason};
}

AtomicWriteResult FailureByCode(const char* prefix, const std::string& path,
                                DWORD code) {
  return Failure(prefix, path, Win32Reason(code));
}

// Closes a handle when it leaves scope.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (ok()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // Closes now; false (GetLastError set) when the close failed.
  bool Close() {
    const bool closed = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE h_;
};

struct Target {
  std::wstring real;    // the file that is written (links followed)
  std::wstring folder;  // the folder that holds it
  bool exists = false;
  DWORD attributes = 0;  // valid when `exists`
};

// The folder part of `path` ("." for a bare name).
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) {
    return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : L".";
  }
  if (slash == 0 || (slash == 2 && path[1] == L':')) {
    return path.substr(0, slash + 1);  // the root of a drive
  }
  return path.substr(0, slash);
}

std::wstring NameOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/:");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Whether `path` names a device of the system (NUL, CON, COM1, LPT1 in any
// folder, or a \\.\ name): the system resolves such names to "\\.\NAME".
bool IsDeviceName(const std::wstring& path) {
  wchar_t full[kMaxPath];
  const DWORD n = GetFullPathNameW(path.c_str(), kMaxPath, full, nullptr);
  return n > 0 && n < kMaxPath &&
         std::wstring(full, n).rfind(L"\\\\.\\", 0) == 0;
}

// The name of the file an existing `path` leads to through symbolic links
// and junctions; `path` itself where the system cannot say.
std::wstring FinalName(HANDLE h, const std::wstring& path) {
  wchar_t name[kMaxPath];
  const DWORD n = GetFinalPathNameByHandleW(
      h, name, kMaxPath, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0 || n >= kMaxPath) return path;
  std::wstring real(name, n);
  // "\\?\C:\..." is turned back into the plain form the other calls take.
  if (real.rfind(L"\\\\?\\", 0) == 0 && real.size() > 6 && real[5] == L':') {
    real.erase(0, 4);
  }
  return real;
}

// Judges the target; on a refusal `result` holds the reason.
std::optional<Target> Examine(const std::string& path,
                              AtomicWriteResult& result) {
  if (path.empty()) {
    result = {false, texts::kNoFileName};
    return std::nullopt;
  }
  const std::wstring wide = WideFromUtf8(path);
  if (IsDeviceName(wide)) {
    result = Failure(texts::kCannotWritePrefix, path, texts::kReasonNotRegular);
    return std::nullopt;
  }
  if (wide.size() >= kMaxPath || NameOf(wide).size() > kMaxName) {
    result = FailureByCode(texts::kCannotCreatePrefix, path,
                           ERROR_FILENAME_EXCED_RANGE);
    return std::nullopt;
  }
  Target t;
  t.real = wide;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      result = Failure(texts::kCannotWritePrefix, path, texts::kReasonIsFolder);
      return std::nullopt;
    }
    // No access asked for: only what the name leads to is looked at.
    Handle h(CreateFileW(
        wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok()) {
      result = FailureByCode(texts::kCannotWritePrefix, path, GetLastError());
      return std::nullopt;
    }
    if (GetFileType(h.get()) != FILE_TYPE_DISK) {
      result =
          Failure(texts::kCannotWritePrefix, path, texts::kReasonNotRegular);
      return std::nullopt;
    }
    t.real = FinalName(h.get(), wide);
    t.exists = true;
    t.attributes = GetFileAttributesW(t.real.c_str());
    if (t.attributes == INVALID_FILE_ATTRIBUTES) t.attributes = attributes;
    if (t.attributes & FILE_ATTRIBUTE_READONLY) {
      result =
          Failure(texts::kCannotWritePrefix, path, texts::kReasonReadOnlyFile);
      return std::nullopt;
    }
  } else {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) {
      // The name cannot be reached (a missing folder, a file where a folder
      // should be): no file of that name can be made there either.
      result = FailureByCode(texts::kCannotCreatePrefix, path, code);
      return std::nullopt;
    }
  }
  t.folder = FolderOf(t.real);
  const DWORD folder_attributes = GetFileAttributesW(t.folder.c_str());
  if (folder_attributes == INVALID_FILE_ATTRIBUTES ||
      !(folder_attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    result =
        FailureByCode(texts::kCannotCreatePrefix, path, ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  return t;
}

// Writes every run to `h`; false with GetLastError set when a write fails.
bool WriteAll(HANDLE h, std::span<const ByteRun> runs) {
  for (const ByteRun& run : runs) {
    const char* data = static_cast<const char*>(run.data);
    std::size_t left = run.size;
    while (left > 0) {
      const DWORD chunk = left > 0x40000000 ? 0x40000000 : DWORD(left);
      DWORD written = 0;
      if (!WriteFile(h, data, chunk, &written, nullptr)) return false;
      if (written == 0) {
        SetLastError(ERROR_DISK_FULL);
        return false;
      }
      data += written;
      left -= written;
    }
  }
  return true;
}

// Writes the runs into the file `h` opened for writing, flushes and closes
// it; 0 on success, else the error code.
DWORD WriteAndClose(Handle& h, std::span<const ByteRun> runs) {
  DWORD code = 0;
  if (!WriteAll(h.get(), runs) || !FlushFileBuffers(h.get())) {
    code = GetLastError();
  }
  if (!h.Close() && code == 0) code = GetLastError();
  return code;
}

// Rewrites the existing file itself where its folder takes no new file: not
// atomic, but every write, the flush and the close are checked.
AtomicWriteResult WriteInPlace(const std::string& path, const Target& t,
                               std::span<const ByteRun> runs) {
  Handle h(CreateFileW(t.real.c_str(), GENERIC_WRITE, 0, nullptr,
                       TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok()) {
    return FailureByCode(texts::kCannotWritePrefix, path, GetLastError());
  }
  const DWORD code = WriteAndClose(h, runs);
  if (code != 0) return FailureByCode(texts::kCannotWritePrefix, path, code);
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

  // A short unique name in the same folder (so the move stays on one
  // volume); GetTempFileNameW creates the empty file.
  wchar_t temp[kMaxPath];
  if (GetTempFileNameW(t->folder.c_str(), kTempPrefix, 0, temp) == 0) {
    const DWORD code = GetLastError();
    if (t->exists && code == ERROR_ACCESS_DENIED) {
      return WriteInPlace(path, *t, runs);
    }
    return FailureByCode(texts::kCannotCreatePrefix, path, code);
  }
  Handle h(CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD code = h.ok() ? WriteAndClose(h, runs) : GetLastError();
  if (code != 0) {
    DeleteFileW(temp);
    return FailureByCode(texts::kCannotWritePrefix, path, code);
  }
  if (!MoveFileExW(temp, t->real.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    code = GetLastError();
    DeleteFileW(temp);
    return FailureByCode(texts::kCannotReplacePrefix, path, code);
  }
  // Not judged: a stick's file system may keep no such attributes.
  if (t->exists && (t->attributes & kKeptAttributes) != 0) {
    SetFileAttributesW(t->real.c_str(), t->attributes & kKeptAttributes);
  }
  return {true, {}};
}

}  // namespace tavlin
