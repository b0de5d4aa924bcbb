// The built tavlin-cli: options, exit codes and the hidden test options, on
// the in-process emulated unit with the virtual clock.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/cli/cli_fixture.h"

namespace tavlin::cli {
namespace {

using testing::Bytes;
using testing::MakeFile;
using testing::ReadBytes;
using testing::WriteBytes;

// Outcome of one run of the built program: its exit status and the text of both streams merged
// into one string.
struct CliRun {
  // Stays -1 when popen fails or the child did not exit normally, such as when a signal killed it,
  // so such a run never matches an expected code.
  int code = -1;
  std::string output;  // stdout and stderr
};

// Runs the binary through the shell, with "2>&1" folding stderr into the pipe. args is spliced
// into the shell line unquoted, so the shell splits it into words.
CliRun RunCli(const std::string& args) {
  const std::string command =
      std::string(TAVLIN_BIN_DIR) + "/tavlin-cli " + args + " 2>&1";
  CliRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buf[4096];
  std::size_t n;
  // Reads until fread returns 0 at end of output, appending each chunk by its byte count n.
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
    run.output.append(buf, n);
  // pclose waits for the child and returns its wait status, which WEXITSTATUS decodes only after
  // WIFEXITED confirms a normal exit.
  const int status = ::pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The codes these cases expect: 0 for success, 1 for a failed or refused run, 2 for a bad command
// line or unusable file, and 3 for no unit found within --wait.
TEST(TavlinCli, ExitCodesOfUploadAndRead) {
  testing::TempDir dir;
  const std::string f149 = dir.File("f149.zarvel");
  WriteBytes(f149, MakeFile(kF149Layout, true, true));
  const std::string refuse = dir.File("refuse.txt");
  // A fault script for the emulated unit, handed to --sim-faults and ending in a newline.
  WriteBytes(refuse, Bytes{'r', 'e', 'f', 'u', 's', 'e', ' ', 'c', 'm', 'd',
                           '=', '0', 'x', '2', '8', '\n'});
  // Appended to every command so that searches and protocol pauses pass on the virtual clock, not
  // in real time.
  const std::string vc = " --virtual-clock";
  struct Case {
    std::string args;
    int code;
    const char* said;
  } cases[] = {
      {"upload " + f149 + " --bridge sim:f149 --verify" + vc, 0,
       "Загрузка завершена."},
      {"upload " + f149 + " --bridge sim:f149 --sim-faults " + refuse + vc, 1,
       "Ошибка записи"},
      {"upload " + f149 + " --bridge sim:f2419" + vc, 1, "Несоответствие"},
      {"upload " + f149 + " --bridge tty:/nonexistent/tty --wait 1" + vc, 3,
       "БОИ не найден"},
      {"upload " + dir.File("none.zarvel") + " --bridge sim:f149" + vc, 2,
       "Файл нельзя загрузить"},
      {"upload " + f149 + " --program --no-program --bridge sim:f149" + vc, 2,
       ""},
      {"upload " + f149 + " --bridge bogus" + vc, 2, "bogus"},
      {"upload " + f149 + " --bridge usb --sim-faults " + refuse + vc, 2,
       "sim:"},
      // The read-back runs unless --no-verify; --verify is still taken.
      {"upload " + f149 + " --bridge sim:f149" + vc, 0, "Проверка пройдена"},
      {"upload " + f149 + " --bridge sim:f149 --verify --no-verify" + vc, 2,
       "--no-verify"},
      {"read", 2, "OUT"},
      {"read " + dir.File("w0.zarvel") + " --wait 0 --bridge sim:f149" + vc, 0,
       "сохранена"},
      {"read " + dir.File("k.zarvel") + " --keep-complete --bridge sim:f149" +
           vc,
       0, "сохранена"},
      {"read " + dir.File("r.zarvel") + " --settings --bridge sim:f149" + vc, 0,
       "сохранена"},
  };
  // Each case is a separate process run. SCOPED_TRACE tags a failure with its command line, and
  // the whole output is printed on any mismatch.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.code, c.code) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
  }
  // --no-verify skips the read-back.
  const CliRun plain =
      RunCli("upload " + f149 + " --no-verify --bridge sim:f149" + vc);
  EXPECT_EQ(plain.code, 0) << plain.output;
  // The read-back's success text must be absent when --no-verify is given.
  EXPECT_EQ(plain.output.find("Проверка пройдена"), std::string::npos) << plain.output;
  // A settings-only read-out: header 0B 00 00 00 00 00 00 08 and 2048 bytes.
  const Bytes read = ReadBytes(dir.File("r.zarvel"));
  // 2056 is the 8-byte header plus the 2048-byte settings area, with no program area, because
  // --settings selected settings alone.
  ASSERT_EQ(read.size(), 2056u);
  EXPECT_EQ(Bytes(read.begin(), read.begin() + 8),
            (Bytes{11, 0, 0, 0, 0, 0, 0, 8}));
}

// With --trace the frames sent and received are printed as hex bytes, and 2>&1 brings them into
// the captured output.
TEST(TavlinCli, TraceShowsTheFramesOnStderr) {
  testing::TempDir dir;
  const CliRun run =
      RunCli("read " + dir.File("r.zarvel") +
             " --settings --trace --bridge sim:f149 --virtual-clock");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("80 20 5F"), std::string::npos);  // handshake
  EXPECT_NE(run.output.find("80 22 5D"), std::string::npos);  // closing
}

}  // namespace
}  // namespace tavlin::cli
