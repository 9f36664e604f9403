// vorn-dis from outside: listings of small files, the options, bad arguments and missing files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "disasm_test_support.h"
#include "temp_files.h"

namespace vorn::testing {
namespace {

// status is vorn-dis's exit code when it exited normally and -1 when popen failed or the process
// ended without exiting; output holds stdout and stderr interleaved as printed.
struct RunResult {
  int status = -1;
  std::string output;
};

// Runs vorn-dis with the arguments (stderr folded into the output) and returns what it printed.
RunResult run_vorn_dis(const std::string& arguments) {
  // VORN_BIN_DIR must be set in the environment; the arguments go through the shell unquoted, so
  // they split on spaces and may carry redirections such as the >/dev/full used below.
  const std::string command = std::string(std::getenv("VORN_BIN_DIR")) + "/vorn-dis " + arguments + " 2>&1";
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> chunk;
  std::size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.output.append(chunk.data(), got);
  const int status = pclose(pipe);
  // A process killed by a signal has no exit code, so it reports -1, which no expectation here
  // accepts.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Reads two hex digits every three characters, so pairs must be separated by exactly one space:
// "8B 45" takes "8B" at 0 and "45" at 3; a lone trailing digit is skipped and an empty text gives
// no bytes.
std::string bytes_of(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 3) bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

struct ListingCase {
  const char* hex;
  const char* options;
  const char* listing;
};

// Each expected listing is compared byte for byte, trailing newlines included; "--start 2" on a
// two-byte file must print nothing and still exit 0.
constexpr ListingCase listings[] = {
    {"8B 45 FC B8 44 43 42 41", "",
     "00000000: 8B45FC            mov         eax,[ebp][-4]\n"
     "00000003: B844434241        mov         eax,041424344 ;'ABCD'\n"},
    {"8B 45 FC B8 44 43 42 41", "--raw",
     "00000000\t3\tmov         eax,[ebp][-4]\n"
     "00000003\t5\tmov         eax,041424344\n"},
    {"90 8B 46 F0 90", "-16 --start 1 --count 1 --bytes 2", "00000001: 8B46  mov         ax,[bp][-010]\n"},
    {"8B 46 F0", "-16 --bytes 0 --no-signed-disp", "00000000:   mov         ax,[bp][0F0]\n"},
    {"90 90 90 C3", "--raw", "00000000\t3\tnop\n00000003\t1\tret\n"},
    {"90 90 C3", "--raw --no-nop-runs", "00000000\t1\tnop\n00000001\t1\tnop\n00000002\t1\tret\n"},
    {"83 C0 F0 6A 05", "--raw --signed-imm --no-short", "00000000\t3\tadd         eax,-010\n00000003\t2\tpush        005\n"},
    {"CD 20 01 00 01 00", "--raw --vxd", "00000000\t6\tvmmcall     0001.0001\n"},
    {"B8 44", "--bytes 4", "00000000: B844      mov         eax,000000044 ;'   D'\n"},  // cut by the end of the file
    {"0F 0B", "--start 2", ""},
    {"41 50 48 8B 05 10 00 00 00 06", "-64",
     "00000000: 4150              push        r8\n"
     "00000002: 488B0510000000    mov         rax,[rip][000000010] ;00000019\n"
     "00000009: 06                #UD(64)\n"},
    {"41 50", "-32 --raw", "00000000\t1\tinc         ecx\n00000001\t1\tpush        eax\n"},
};

TEST(VornDis, ListsFilesInTheDecodeNotation) {
  const TempDir dir;
  int n = 0;
  // n gives every case its own file, code0.bin, code1.bin and so on.
  for (const ListingCase& c : listings) {
    const std::string file = dir.write("code" + std::to_string(n++) + ".bin", bytes_of(c.hex));
    const RunResult result = run_vorn_dis(std::string(c.options) + " " + file);
    EXPECT_EQ(result.status, 0) << c.options;
    EXPECT_EQ(result.output, c.listing) << c.hex << " " << c.options;
  }
}

// Listings longer than the output is gathered in come out whole and in order, and a listing
// that cannot be written is a failure.
TEST(VornDis, WritesLongListingsWholeAndReportsFailedWrites) {
  const TempDir dir;
  // With --no-nop-runs each of the 150,000 single-byte NOPs is its own line, and the expected
  // offset is eight uppercase hex digits: offset 255 gives "000000FF\t1\tnop\n".
  constexpr std::size_t count = 150'000;
  const std::string file = dir.write("nops.bin", std::string(count, '\x90'));
  std::string expected;
  for (std::size_t at = 0; at < count; ++at) {
    char line[32];
    std::snprintf(line, sizeof line, "%08zX\t1\tnop\n", at);
    expected += line;
  }
  const RunResult listed = run_vorn_dis("--raw --no-nop-runs " + file);
  EXPECT_EQ(listed.status, 0);
  // Compared with == rather than EXPECT_EQ so a failure reports only the two sizes instead of
  // printing megabytes of listing.
  EXPECT_TRUE(listed.output == expected) << "a listing of " << listed.output.size() << " bytes, not " << expected.size();
  // Every write to /dev/full fails, and vorn-dis must report that with exit status 1.
  EXPECT_EQ(run_vorn_dis(file + " >/dev/full").status, 1);
}

// Offsets past 4 GiB take sixteen digits joined by a backtick, and every byte column of the
// widest setting is filled: digits for the instruction's bytes, blanks after them.
TEST(VornDis, ListsOffsetsPast4GiBAndTheWidestByteColumns) {
  const LargeSparseFile file(0x1'0000'0020);
  // An empty path means the sparse file could not be created.
  if (file.path().empty()) GTEST_SKIP() << "no file system here takes a sparse file of 4 GiB";
  // Both instructions are ten bytes long, so the second starts at 0xFFFFFFF8 + 10 = 0x1'0000'0002,
  // the first offset needing the sixteen-digit form.
  file.write_at(0xFFFF'FFF8, bytes_of("48 B8 EF CD AB 89 67 45 23 01 66 2E 0F 1F 84 00 00 00 00 00"));
  const RunResult listed = run_vorn_dis("-64 --start FFFFFFF8 --count 2 --bytes 15 " + file.path());
  EXPECT_EQ(listed.output,
            "FFFFFFF8: 48B8EFCDAB8967452301            mov         rax,001234567`89ABCDEF ;'.#Eg....'\n"
            "00000001`00000002: 662E0F1F840000000000            nop         cs:[rax][rax][0]\n");
  const RunResult raw = run_vorn_dis("-64 --raw --start FFFFFFF8 --count 2 " + file.path());
  EXPECT_EQ(raw.output,
            "FFFFFFF8\t10\tmov         rax,001234567`89ABCDEF\n"
            "00000001`00000002\t10\tnop         cs:[rax][rax][0]\n");
}

TEST(VornDis, RefusesBadArgumentsWithTheUsageLine) {
  const TempDir dir;
  const std::string file = dir.write("code.bin", bytes_of("90"));
  // Each list must exit 2; rfind with position 0 only matches at the start, so it checks that the
  // output begins with the lowercase usage line.
  for (const std::string& arguments : {std::string(""), "--bogus " + file, "--start xyz " + file, "--bytes 16 " + file,
                                       "--count " + file, file + " " + file, "-8 " + file, "-128 " + file}) {
    const RunResult result = run_vorn_dis(arguments);
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_EQ(result.output.rfind("usage: vorn-dis ", 0), 0u) << arguments;
  }
}

TEST(VornDis, PrintsItsHelpAndVersion) {
  const RunResult help = run_vorn_dis("--help");
  EXPECT_EQ(help.status, 0);
  // --help begins with a capital "Usage", unlike the usage line printed for bad arguments.
  EXPECT_EQ(help.output.rfind("Usage: vorn-dis ", 0), 0u) << help.output;
  const RunResult version = run_vorn_dis("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("vorn-dis 0.", 0), 0u) << version.output;
}

TEST(VornDis, ReportsAMissingFileInOneLine) {
  const TempDir dir;
  // The file is never created, so only the open fails, giving exit status 1 and exactly one line.
  const RunResult result = run_vorn_dis((dir.path() / "missing.bin").string());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, "vorn-dis: cannot open " + (dir.path() / "missing.bin").string() + "\n");
}

TEST(VornDis, RefusesAFifoAndLeavesItsBytes) {
  const TempDir dir;
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // Held open for writing with two bytes waiting: a reader would take them and then wait for more.
  const int held = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_EQ(write(held, "\x90\x90", 2), 2);
  const RunResult result = run_vorn_dis(fifo);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, "vorn-dis: cannot list " + fifo + ": a FIFO\n");
  char left[4] = {};
  // Getting both bytes back through the nonblocking descriptor shows vorn-dis refused the FIFO
  // without reading from it.
  EXPECT_EQ(read(held, left, sizeof left), 2) << "the waiting bytes are still there";
  close(held);
}

}  // namespace
}  // namespace vorn::testing
