#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

// Keys of every kind the views and their windows take; F10 is left out so that sessions last,
// and F9 too: the file browser it opens could walk to any folder of the machine and create a
// file there with Ins (the browser's own tests run it inside a temporary tree).
std::vector<std::string> session_keys() {
  std::vector<std::string> keys = {"Enter", "Esc",   "Tab",    "Backspace", "Ins",    "Del",   "Space",
                                   "Alt-=", "Alt-0", "Alt-1",  "Alt--",     "Alt-L",  "Alt-T", "Alt-I",
                                   "Alt-D", "Alt-S", "Alt-O",  "Ctrl-Enter", "Shift-Tab", "*", "+",
                                   "-",     "[",     "]",      "0",         "1",      "9",     "a",
                                   "f",     "h",     "t",      "%",         "$",      ";",     "/",
                                   "q",     "Resize:100x30", "Resize:80x25"};
  for (const char* prefix : {"", "Shift-", "Ctrl-", "Alt-"}) {
    for (int f = 1; f <= 12; ++f) {
      if (f != 10 && !(f == 9 && std::string_view(prefix).empty())) keys.push_back(prefix + std::string("F") + std::to_string(f));
    }
    for (const char* key : {"Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn"}) keys.push_back(prefix + std::string(key));
  }
  return keys;
}

std::string random_script(std::mt19937& random, const std::vector<std::string>& keys, int length) {
  std::string script;
  std::uniform_int_distribution<std::size_t> pick(0, keys.size() - 1);
  for (int i = 0; i < length; ++i) script += (script.empty() ? "" : " ") + keys[pick(random)];
  return script;
}

// Random keys, resizes included, over files of every shape and on screens of several sizes: the
// viewer never crashes, never hangs and either ends or waits for the next key.
TEST(RandomSessions, AnyKeysOnAnyFile) {
  testing::TempDir dir;
  std::vector<std::uint8_t> random_bytes(70'000);
  std::mt19937 random(20261213);
  for (auto& byte : random_bytes) byte = static_cast<std::uint8_t>(random());
  const std::array<std::string, 5> files = {
      dir.write("empty", ""), dir.write("text", "line one\r\nline two\r\n\tand a tab\n"),
      dir.write("binary", random_bytes), dir.write("code", std::string("\x55\x8B\xEC\xE8\x00\x10\x00\x00\xC3", 9)),
      dir.sparse("big", (5ull << 30) + 7)};
  const std::vector<std::string> keys = session_keys();
  const std::array<ConsoleSize, 3> sizes = {{{80, 25}, {132, 43}, {250, 150}}};
  for (int session = 0; session < 200; ++session) {
    const std::string& file = files[static_cast<std::size_t>(session) % files.size()];
    const ConsoleSize size = sizes[static_cast<std::size_t>(session / 5) % sizes.size()];
    const std::string script = random_script(random, keys, 200);
    const testing::HeadlessRun run = testing::run_headless({file}, script, size);
    ASSERT_FALSE(run.rows.empty()) << script;
    if (run.ended) {
      EXPECT_EQ(run.message, "") << script;
    }
  }
}

}  // namespace
}  // namespace vorn
