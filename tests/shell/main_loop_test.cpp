/*
 * Drives the whole program through run_program with a headless backend: each test queues
 * KeyEvents, prepends a program name to the arguments and checks the RunResult's ended flag,
 * message and status. When the queued keys run out the program does not end, so ended stays false
 * and the shown file can be inspected through current_file(). StartedFileTest skips run_program
 * and brings up one started file by hand, so that pieces of the loop (run_mode_loop, confirm_quit,
 * QuickLeave) can be called alone; its TearDown closes the file before giving the console back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "shell/command_line.h"
#include "records/file_ring.h"
#include "shell/main_loop.h"
#include "shell/mode_keys.h"
#include "records/program_state.h"
#include "records/quick_leave.h"
#include "records/recovery.h"
#include "shell/run_program.h"
#include "file/file_context.h"
#include "platform/headless_backend.h"
#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

// The last field holds the control-key flags, set here only for Ctrl-C.
constexpr KeyEvent enter_key{true, 0x0D, 0x1C, 13, 0};
constexpr KeyEvent esc_key{true, 0x1B, 0x01, 27, 0};
constexpr KeyEvent f10_key{true, 0x79, 0x44, 0, 0};
constexpr KeyEvent ctrl_c_key{true, 0x43, 0x2E, 3, control_key::left_ctrl};

// A typed key carries only its character, with both codes zero; the cast to uint8_t keeps a byte
// above 0x7F from being sign-extended.
KeyEvent typed(char character) { return KeyEvent{true, 0, 0, static_cast<std::uint8_t>(character), 0}; }

class MainLoopTest : public ::testing::Test {
 protected:
  // Keys are queued before the call so that run_program reads them in order.
  RunResult run(std::vector<std::string> arguments, std::vector<KeyEvent> keys) {
    for (const KeyEvent& key : keys) backend.queue_event(key);
    arguments.insert(arguments.begin(), "vorn");
    std::vector<char*> argv;
    // The char pointers point into the strings of `arguments`, which is taken by value and lives
    // until run_program returns.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    return run_program(static_cast<int>(argv.size()), argv.data(), backend);
  }

  HeadlessBackend backend{{80, 25}};
  testing::TempDir dir;
};

// From Text, two Enters reach Decode (mode 3) and the input runs out there; a third Enter wraps
// round to Text (mode 1), and Esc then ends with an empty message.
TEST_F(MainLoopTest, EnterStepsThroughTheModesAndEscEnds) {
  const std::string file = dir.write("text", "hello\r\n");
  RunResult result = run({file}, {enter_key, enter_key});
  EXPECT_FALSE(result.ended) << "waiting for a key in the Decode mode";
  EXPECT_EQ(current_file().mode, 3u);
  EXPECT_EQ(program.mode_reentered, 1);

  result = run({file}, {enter_key, enter_key, enter_key, esc_key});
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(current_file().mode, 1u) << "Decode steps back to Text";
  EXPECT_FALSE(backend.started()) << "the console is given back";
}

// The Enter is queued before the resize, so the file is in mode 2 when the restart comes;
// mode_reentered stays 0 because the restart counts as a first call, and screen_cols takes the new
// width of 100.
TEST_F(MainLoopTest, ARestartResumesTheFileInItsModeAsAFirstCall) {
  backend.queue_event(enter_key);
  backend.queue_resize({100, 30});
  const RunResult result = run({dir.write("f", "abc")}, {});
  EXPECT_FALSE(result.ended);
  EXPECT_EQ(current_file().mode, 2u);
  EXPECT_EQ(program.mode_reentered, 0);
  EXPECT_EQ(screen_cols, 100);
}

TEST_F(MainLoopTest, WaysOutOfTheProgram) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<KeyEvent> keys;
    std::string message;
    // Status values in the table: 0 for a quit, 130 for Ctrl-C, 1 when no file could be shown, 2
    // for bad arguments.
    int status;  // 0 only for a normal quit
  };
  const std::string file = dir.write("f", "abc");
  const std::string missing = (dir.path() / "missing").string();
  const Case cases[] = {
      {{file}, {f10_key}, "", 0},
      {{file}, {esc_key}, "", 0},
      {{file}, {ctrl_c_key}, "Ctrl-Break pressed", 130},
      {{}, {esc_key}, "", 0},                     // no file: leaving the file browser ends the program
      {{missing}, {typed('x'), esc_key}, "", 1},  // the create prompt declined, then the browser left
      {{dir.path().string()}, {typed(' '), esc_key}, "", 1},  // "Couldn't open file", then the browser left
      {{std::string(4096, 'a')}, {}, "Argument string too long", 2},  // PATH_MAX bytes with the end
      {{"/x", file}, {}, " Vorn [options] [/s][filemask]...[/s][filemask]\n", 2},
      {{"--bogus", file}, {}, " Vorn [options] [/s][filemask]...[/s][filemask]\n", 2},
  };
  // Every case runs on the same fixture backend; the trace names the last argument, or "no file".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "no file" : c.arguments.back());
    const RunResult result = run(c.arguments, c.keys);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.status, c.status);
  }
}

// Opening another file fails while a file is shown: leaving the recovery (the file browser, or
// the file history after Tab) with Esc goes back to the file shown, in its mode and place.
TEST_F(MainLoopTest, EscFromTheRecoveryGoesBackToTheFileShown) {
  // The second argument is a directory, so opening it fails with "Couldn't open file". "Enter
  // PgDn" puts the shown file in mode 2 and moves the cursor, and `place` records where that
  // leaves it; each case starts with the same keys, so it is compared against the same place.
  const std::string shown = dir.write("shown", std::string(0x1000, 'x'));
  const std::string unusable = dir.path().string();  // a directory: "Couldn't open file"
  testing::run_headless({shown, unusable}, "Enter PgDn");
  const std::uint64_t place = current_file().cursor_offset;
  ASSERT_NE(place, 0u);
  const struct {
    const char* way;
    const char* keys;
  } cases[] = {
      {"the next listed file, then the browser", "Enter PgDn Ctrl-F12 Space Esc"},
      {"and again by Tab, then the file history", "Enter PgDn Ctrl-F12 Space Esc Tab Space Esc"},
      {"the browser redrawn at a new size first", "Enter PgDn Ctrl-F12 Space Resize:100x30 Esc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    const testing::HeadlessRun run = testing::run_headless({shown, unusable}, c.keys);
    EXPECT_FALSE(run.ended) << "waits for a key in the file shown";
    EXPECT_EQ(current_file().name(), shown);
    EXPECT_EQ(current_file().mode, 2u);
    EXPECT_EQ(current_file().cursor_offset, place);
    EXPECT_TRUE(testing::screen_shows(run, "shown"));
  }
}

// A backend without a console stands for redirected input or output, refused with status 3.
TEST_F(MainLoopTest, RedirectionIsRefused) {
  backend.set_console(false);
  const RunResult result = run({dir.write("f", "abc")}, {});
  EXPECT_EQ(result.message, "Do not use redirection");
  EXPECT_EQ(result.status, 3);
}

// rfind(text, 0) == 0 checks a prefix; the extra "ignored" argument does not keep --help from
// printing.
TEST_F(MainLoopTest, HelpAndVersionArePrintedWithoutATerminal) {
  backend.set_console(false);
  const RunResult help = run({"--help", "ignored"}, {});
  EXPECT_EQ(help.message.rfind("Usage: vorn ", 0), 0u) << help.message;
  EXPECT_NE(help.message.find("Esc, F10"), std::string::npos) << "the most used keys are listed";
  EXPECT_EQ(help.status, 0);
  const RunResult version = run({"--version"}, {});
  EXPECT_EQ(version.message.rfind("vorn 0.", 0), 0u) << version.message;
  EXPECT_EQ(version.message.find('\n'), std::string::npos) << "one line, ended by the caller";
  EXPECT_EQ(version.status, 0);
}

// "/s" is taken as a switch, not a name, so the ring holds one file and that file is opened.
TEST_F(MainLoopTest, TheRecursionSwitchIsAnOptionAndTheLastNameIsOpened) {
  const std::string file = dir.write("f", "abc");
  EXPECT_FALSE(run({"/s", file}, {}).ended);
  EXPECT_EQ(current_file().name(), file);
  EXPECT_EQ(file_ring.count, 1);
}

TEST_F(MainLoopTest, F10KeepsTheTimesOfAWrite) {
  // The call returns 0 and leaves keep_file_time set in file_context.
  EXPECT_EQ(mode_switch_key(0xFF44, 2), 0);
  EXPECT_TRUE(file_context.keep_file_time);
}

class StartedFileTest : public MainLoopTest {
 protected:
  // Order matters: the records are reset before the console is taken, console_ready is set by hand
  // because run_program is not called, and the file is put in the ring before start_file opens it.
  void SetUp() override {
    reset_records();
    ASSERT_EQ(take_over_console(backend), "");
    program.console_ready = true;
    add_to_ring(dir.write("f", "0123456789"));
    start_file();
  }
  void TearDown() override {
    close_file();
    give_back_console();
  }
};

TEST_F(StartedFileTest, ACorruptModeEndsWithE01) {
  // Mode 0 is outside the modes the loop knows, so run_mode_loop must throw ProgramExit with "E01"
  // and a non-normal status instead of returning.
  current_file().mode = 0;
  try {
    run_mode_loop();
    FAIL() << "the loop must end the program";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.message, "E01");
    EXPECT_NE(exit.status, ExitStatus::normal);
  }
}

TEST_F(StartedFileTest, EscAsksReallyQuitAfterThreeEscapesInARow) {
  // With a count of 1 no question is asked; at 3 the answer 'n' refuses and 'y' confirms. With no
  // key queued the headless backend throws InputExhausted, and the rows are then searched for the
  // question.
  program.escape_count = 1;
  EXPECT_TRUE(confirm_quit()) << "a single Esc ends without a question";

  program.escape_count = 3;
  backend.queue_event(typed('n'));
  EXPECT_FALSE(confirm_quit());
  EXPECT_EQ(program.escape_count, 0) << "the answer resets the count";

  program.escape_count = 3;
  backend.queue_event(typed('y'));
  EXPECT_TRUE(confirm_quit());

  program.escape_count = 3;
  EXPECT_THROW(confirm_quit(), InputExhausted);
  bool asked = false;
  for (int row = 0; row < screen_rows; ++row) {
    asked = asked || backend.cp866_row(row).find("Really quit") != std::string::npos;
  }
  EXPECT_TRUE(asked);
}

TEST_F(StartedFileTest, PassingThroughAModeUntouchedKeepsThePosition) {
  // A QuickLeave puts top_offset and cursor_offset back when it goes out of scope, unless
  // program.view_untouched was set false inside that scope: the first block gets 4 and 6 back, and
  // the second keeps 9.
  FileState& state = current_file();
  state.top_offset = 4;
  state.cursor_offset = 6;
  {
    const QuickLeave untouched;
    state.top_offset = 0;
    state.cursor_offset = 9;
  }
  EXPECT_EQ(state.top_offset, 4u);
  EXPECT_EQ(state.cursor_offset, 6u);
  {
    const QuickLeave touched;
    state.cursor_offset = 9;
    program.view_untouched = false;
  }
  EXPECT_EQ(state.cursor_offset, 9u);
}

// Defaults for a newly started file: Text mode, unwrapped text, 16-bit decoding and overwrite
// rather than insert.
TEST_F(StartedFileTest, ANewFileGetsTheViewDefaults) {
  const FileState& state = current_file();
  EXPECT_EQ(state.mode, 1u) << "Text";
  EXPECT_EQ(state.address_display, 1);
  EXPECT_EQ(state.wrap, 0) << "text is not wrapped";
  EXPECT_EQ(state.tabs, 1);
  EXPECT_EQ(state.decode_bits, 16);
  EXPECT_EQ(file_ring.insert_mode, 0) << "overwrite";
}

}  // namespace
}  // namespace vorn
