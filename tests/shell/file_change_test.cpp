// Another process shrinks or grows the open file while the viewer waits: at the next key the
// view shows what the file holds now, never bytes it lost, and every key after it works.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "shell/run_program.h"
#include "acting_backend.h"
#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

struct ChangeCase {
  const char* what;
  std::string bytes;                                   // the file at open
  std::function<void(const std::string& path)> change;  // done while the first key is awaited
  std::string before;                                  // keys read before the change
  std::string keys;                                    // the first one is read after the change
  std::vector<std::string> shown, gone;
};

std::string screen_of(const testing::ActingBackend& backend) {
  std::string text;
  for (const std::string& row : backend.text_rows()) text += row + "\n";
  return text;
}

void append(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

TEST(FileChange, TheViewFollowsTheFileAtTheNextKey) {
  const std::string lines = "first line\nsecond line\nthird line\n";
  const auto truncate_to = [](off_t size) {
    return [size](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), size), 0); };
  };
  const ChangeCase cases[] = {
      {"a shrink in the Text view", lines, truncate_to(11), "", "Down", {"first line"}, {"second line", "third line"}},
      {"a shrink to nothing, then every view and movement", lines, truncate_to(0), "",
       "Down End PgDn Ctrl-End Enter End PgUp Enter PgDn Ctrl-End Up Enter", {}, {"first", "second", "third"}},
      {"a shrink in the Hex view", std::string(3000, 'x') + "TAIL", truncate_to(16), "Enter", "Down Up", {"xxxxxxxxxxxxxxxx"},
       {"TAIL"}},
      {"a growth", lines, [](const std::string& path) { append(path, "fourth line\n"); }, "", "Down",
       {"third line", "fourth line"}, {}},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string path = dir.write("f", c.bytes);
    testing::ActingBackend backend({80, 25});
    testing::queue_keys(backend, c.before);
    const std::size_t before_events = backend.queued_events();
    testing::queue_keys(backend, c.keys);
    backend.act_when_left(backend.queued_events() - before_events, [&] { c.change(path); });
    std::vector<std::string> words = {"vorn", path};
    std::vector<char*> argv = {words[0].data(), words[1].data(), nullptr};
    const RunResult result = run_program(2, argv.data(), backend);
    EXPECT_FALSE(result.ended) << "still running: " << result.message;
    const std::string screen = screen_of(backend);
    for (const std::string& text : c.shown) EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    for (const std::string& text : c.gone) EXPECT_EQ(screen.find(text), std::string::npos) << text << "\n" << screen;
  }
}

}  // namespace
}  // namespace vorn
