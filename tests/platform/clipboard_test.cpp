#include "platform/clipboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/headless_backend.h"
#include "temp_files.h"

namespace vorn {
namespace {

TEST(Clipboard, Utf8BecomesCp866WithQuestionMarksForTheRest) {
  const struct {
    const char* utf8;
    const char* cp866;
  } cases[] = {
      {"12AB", "12AB"},
      {"\xD0\x9F\xD1\x80\xD0\xB8", "\x8F\xE0\xA8"},  // Cyrillic letters
      {"\xE2\x95\x91", "\xBA"},                      // a frame line
      {"\xE2\x82\xAC" "5", "?5"},                    // the euro sign is not in CP866
      {"\xF0\x9F\x98\x80", "?"},                     // four bytes, outside CP866
      {"\xC3(", "?("},                               // a sequence cut short
      {"\xFF\xD0", "??"},                            // no sequence at all, and a lone lead byte
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_to_cp866(c.utf8), c.cp866) << c.utf8;
}

// The system clipboard played by a script named like a clipboard tool in a folder that is the
// whole PATH; the environment is put back afterwards.
class SystemClipboard : public ::testing::Test {
 protected:
  SystemClipboard() : path(saved("PATH")), display(saved("DISPLAY")), wayland(saved("WAYLAND_DISPLAY")) {
    reset_clipboard();
    clipboard.terminal = &terminal;
    setenv("PATH", dir.path().c_str(), 1);
    setenv("DISPLAY", ":99", 1);
    unsetenv("WAYLAND_DISPLAY");
  }
  ~SystemClipboard() override {
    restore("PATH", path);
    restore("DISPLAY", display);
    restore("WAYLAND_DISPLAY", wayland);
    reset_clipboard();
  }
  static std::optional<std::string> saved(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // An "xclip" that runs `script` (a /bin/sh text; $0.data is its store).
  void install_xclip(const std::string& script) {
    const std::string file = dir.write("xclip", "#!/bin/sh\n" + script);
    chmod(file.c_str(), 0755);
  }
  std::string store() const { return testing::read_whole_file((dir.path() / "xclip.data").string()); }

  testing::TempDir dir;
  HeadlessBackend terminal;  // the console taken over, with its own clipboard
  std::optional<std::string> path, display, wayland;
};

constexpr const char* storing_xclip =
    "if [ \"$3\" = \"-o\" ]; then /bin/cat \"$0.data\"; else /bin/cat > \"$0.data\"; fi\n";

TEST_F(SystemClipboard, CopyAndPasteGoThroughTheToolAsUtf8) {
  install_xclip(storing_xclip);
  copy_to_clipboard("\x8F\xE0\xA8 1");
  EXPECT_EQ(store(), "\xD0\x9F\xD1\x80\xD0\xB8 1");
  EXPECT_EQ(clipboard.text, "\xD0\x9F\xD1\x80\xD0\xB8 1");  // the in-process copy is kept too
  EXPECT_EQ(terminal.clipboard_text(), "") << "the tool took it";
  dir.write("xclip.data", "\xE2\x82\xAC" "12");
  EXPECT_EQ(paste_from_clipboard(), "?12");
}

TEST_F(SystemClipboard, InProcessTextWithoutAUsableTool) {
  const struct {
    const char* name;
    const char* script;  // nullptr: no tool on PATH
    bool display;
  } cases[] = {
      {"no tool", nullptr, true},
      {"no display", storing_xclip, false},
      {"the tool fails", "exit 1\n", true},
      {"the tool hangs", "exec /bin/sleep 30\n", true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir.path() / "xclip");
    if (c.script != nullptr) install_xclip(c.script);
    if (c.display) {
      setenv("DISPLAY", ":99", 1);
    } else {
      unsetenv("DISPLAY");
    }
    dir.write("xclip.data", "from the tool");
    copy_to_clipboard(c.name);
    EXPECT_EQ(paste_from_clipboard(), c.name);
    EXPECT_EQ(terminal.clipboard_text(), c.name) << "no tool took it: the terminal's clipboard";
  }
}

TEST_F(SystemClipboard, SwitchedOffToolsAreNotRun) {
  install_xclip(storing_xclip);
  clipboard.system_clipboard = false;
  dir.write("xclip.data", "from the tool");
  copy_to_clipboard("kept");
  EXPECT_EQ(store(), "from the tool");
  EXPECT_EQ(paste_from_clipboard(), "kept");
  EXPECT_EQ(terminal.clipboard_text(), "");
}

}  // namespace
}  // namespace vorn
