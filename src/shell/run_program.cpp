#include "shell/run_program.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console_hooks.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "shell/command_line.h"
#include "records/file_ring.h"
#include "shell/common_commands.h"
#include "shell/kept_history.h"
#include "shell/kept_names.h"
#include "shell/kept_views.h"
#include "shell/main_loop.h"
#include "shell/name_exchange.h"
#include "shell/program_info.h"
#include "view_services/offset_text.h"
#include "records/program_state.h"
#include "records/recovery.h"
#include "browser/file_browser.h"
#include "browser/file_history.h"
#include "browser/ring_moves.h"
#include "disasm/decode_view.h"
#include "exe/bound_procedures.h"
#include "exe/executable_hooks.h"
#include "exe/executable_state.h"
#include "file/buffer_window.h"
#include "file/device_errors.h"
#include "file/file_context.h"
#include "file/file_hooks.h"
#include "nav/calculator.h"
#include "nav/jump_stack.h"
#include "names/name_lookup.h"
#include "names/names_menu.h"
#include "nav/offsets_table.h"
#include "platform/clipboard.h"
#include "platform/directories.h"
#include "platform/posix_file.h"
#include "search/file_search.h"
#include "search/files_pass.h"
#include "search/replace.h"
#include "search/search_window.h"
#include "state/state_database.h"
#include "ui/help_viewer.h"
#include "ui/input_history.h"
#include "ui/keybar.h"
#include "ui/line_editor.h"
#include "ui/list_window.h"
#include "ui/messages.h"
#include "ui/progress.h"
#include "ui/status_line.h"
#include "ui/ui_hooks.h"
#include "ui/view_bars.h"
#include "views/block.h"
#include "views/code_pages.h"
#include "views/hex_view.h"
#include "views/strings_listing.h"
#include "views/text_view.h"

namespace vorn {
namespace {

}  // namespace

void reset_records() {
  reset_program_state();
  reset_file_ring();
  reset_keyboard();
  file_context = FileContext{};
  buffer_window = BufferWindow{};
  device_error = 0;
  file_hooks = FileHooks{};
  discard_windows();
  reset_status_line();
  reset_progress();
  clear_quick_search();
  reset_offsets_table();
  reset_calculator();
  reset_histories();
  reset_help();
  reset_clipboard();
  reset_code_pages();
  reset_strings_listing();
  reset_working_directory_stack();
  reset_file_browser();
  reset_names_menu();
  reset_file_search();
  reset_files_pass();
  reset_replace();
  reset_user_state();
}

namespace {

void take_over(ConsoleBackend& backend) {
  const std::string failure = take_over_console(backend);
  if (!failure.empty()) exit_program(ExitStatus::console, failure);
  program.console_ready = true;
}

// A new file state (always the current one) starts with an empty jump stack.
void forget_navigation(FileState&) { clear_positions(); }

// The per-file data of the subsystems above the file layer: built at every open and reload,
// dropped when the file is closed. The file layer has one hook for an opened file: the code
// pages install theirs there, and it runs before the detection.
void (*code_pages_file_opened)(FileState& state) = nullptr;
void build_file_data(FileState& state) {
  call_hook(code_pages_file_opened, state);
  detect_open_file(state);
  names_file_detected();
  load_kept_names(state);
  // A kept translation table may no longer be in the list.
  call_hook(code_pages_file_opened, state);
}
void drop_file_data() {
  release_executable();
  keep_open_file_view();
  keep_ring_history();
  forget_open_file_key();
  clear_names();
  drop_strings();
}

const char* cursor_offset_text(std::uint64_t offset) { return offset_text(offset, ' ', offset_flags::width_64); }

OpenFileFacts facts_of_open_file() {
  return OpenFileFacts{file_context.handle > 0, file_context.file_size, write_state_letter(), long_offsets()};
}

int listed_file_count() { return static_cast<int>(command_line_files.size()); }

// A listed file that cannot be opened while a search walks through the list is passed over.
void skip_missing_listed_file() {
  const int step = files_pass_step();
  if (step != 0) step_listed_file(step);
}

bool pick_file_in_browser(std::string& name) { return browse(file_context.handle > 0, &name); }

// Each layer hands the layers below it the calls they make upwards.
void install_hooks() {
  install_ui_hooks();
  console_hooks.keep_file_times = [] { file_context.keep_file_time = true; };
  console_hooks.open_file_resized = open_file_resized;
  console_hooks.screen_shown = check_state_when_shown;
  status_hooks.offset_text = cursor_offset_text;
  status_hooks.open_file = facts_of_open_file;
  status_hooks.hex64_text = hex64_text;
  install_common_commands();
  listed_file_hooks = ListedFileHooks{listed_file_count, current_listed_file};
  file_hooks.skip_to_next_listed_file = skip_missing_listed_file;
  install_calculator();
  file_hooks.push_position = push_position;
  file_hooks.reset_navigation = forget_navigation;
  file_hooks.file_closing = drop_file_data;
  file_hooks.offset_visible = update_effective_kind;
  install_executable_formats();
  install_names();
  install_name_keeping();
  install_history_keeping();
  install_hex_view();
  install_decode_view();
  install_text_view();
  install_code_pages();
  code_pages_file_opened = file_hooks.file_opened;
  file_hooks.file_opened = build_file_data;
  status_hooks.draw_block_indicator = draw_block_indicator;
  line_editor_hooks.pick_file = pick_file_in_browser;
}

void start_up(int argc, char** argv, ConsoleBackend& backend) {
  take_over(backend);
  const std::uint32_t command_line = parse_command_line(argc, argv);
  install_hooks();
  load_kept_input_histories();
  reset_view_bars();
  set_up_file_list(command_line);
  // Before the first file opens, so that the files of earlier runs are offered when it cannot be.
  join_kept_history_files();
  locate_help_file();
  load_xlat_file(data_directory());
  load_chv_file(data_directory());
  redraw_status_line();
  draw_key_numbers();
}

// The entry of the file ring, other than the current one, that holds the file `name`; -1 when
// there is none.
int other_ring_entry(std::string_view name) {
  for (int index = 0; index < file_ring.count; ++index) {
    if (index != file_ring.current && file_ring.entries[static_cast<std::size_t>(index)].name() == name) return index;
  }
  return -1;
}

// Leaving the recovery: when another file could not be opened while `shown_before` was shown,
// that file is opened again and resumes where it was; else the program ends.
[[noreturn]] void leave_recovery(ExitStatus leaving, std::string_view shown_before) {
  const int index = shown_before.empty() ? -1 : other_ring_entry(shown_before);
  if (index < 0) exit_program(leaving);
  program.file_start_marker = 3;
  switch_to_ring_entry(index);
}

// The open file could not be used, or there was none. With several files the file history is
// offered: choosing an entry opens it, Esc leaves the recovery and an emptied ring goes on to
// the browser. Else the file browser picks a file. Leaving the recovery goes back to the file
// shown before (`shown_before`, taken), or ends the program, as a failure when a file could not
// be used.
[[noreturn]] void recover_from_fatal(const FatalJump& fatal, std::string& shown_before) {
  const ExitStatus leaving = fatal.file_failed ? ExitStatus::file_failed : ExitStatus::normal;
  if (fatal.code == 2 && file_history(false) >= 0) leave_recovery(leaving, std::exchange(shown_before, {}));
  std::string chosen;
  if (!browse(false, &chosen)) leave_recovery(leaving, std::exchange(shown_before, {}));
  add_to_ring(chosen);
  restart_file();
}

// Gives back what the program took over; a key awaited on the way out ends the wait.
void shut_down() {
  release_bound_procedures();
  if (!program.console_ready) return;
  try {
    close_file();
  } catch (const InputExhausted&) {
  } catch (const EndRequested&) {
  } catch (const ProgramExit&) {
  } catch (const RestartJump&) {
  }
  give_back_console();
  program.console_ready = false;
}

// A restart abandons whatever windows were open and redraws the whole screen (the console may
// have a new size).
void clear_abandoned_screen() {
  drop_abandoned_cursors();
  draw_key_numbers();
  if (open_window_count() > 0) {
    close_all_windows();
  } else {
    flush_screen();
  }
}

// The current entry of the file ring is the file that is open (the file history may have moved
// the entries while it was shown).
bool current_entry_is_open() {
  return file_context.handle > 0 && current_file().name() == std::string_view(file_context.name());
}

// Opens the current file and runs its modes; a restart opens the (new) current entry
// again, a fatal jump goes to the recovery of the fatal point. A redraw (the screen changed
// its size) keeps the open file as it is and only starts its modes again, or the recovery
// under way again.
[[noreturn]] void run_files() {
  std::optional<FatalJump> fatal_jump;
  bool keep_open_file = false;
  // The file shown when a restart went to open another entry, until that one is open.
  std::string shown_before;
  for (;;) {
    try {
      if (fatal_jump) recover_from_fatal(*fatal_jump, shown_before);
      if (std::exchange(keep_open_file, false)) {
        show_file_name(current_file().name());
      } else {
        start_file();
        shown_before.clear();
      }
      run_mode_loop();
    } catch (const FatalJump& fatal) {
      fatal_jump = fatal;
    } catch (const RestartJump& restart) {
      clear_abandoned_screen();
      if (!restart.keep_open_file) {
        fatal_jump.reset();
        if (file_context.handle > 0) shown_before = file_context.name();
      }
      keep_open_file = restart.keep_open_file && !fatal_jump && current_entry_is_open();
    }
  }
}

}  // namespace

RunResult run_program(int argc, char** argv, ConsoleBackend& backend) {
  // --help and --version print without taking the terminal, so they work in a pipe too.
  if (std::optional<std::string> text = informational_text(argc, argv)) {
    text->pop_back();  // the caller ends the message with its own newline
    return RunResult{.ended = true, .message = std::move(*text), .end_signal = 0, .status = 0};
  }
  reset_records();
  // The exchange of kept names is the whole run: the terminal is not taken.
  if (std::optional<int> status = run_name_exchange(std::vector<std::string>(argv + std::min(argc, 1), argv + argc))) {
    return RunResult{.ended = true, .message = {}, .end_signal = 0, .status = *status};
  }
  try {
    start_up(argc, argv, backend);
    program.recovery_code = file_ring.count <= 1 ? 1 : 2;
    run_files();
  } catch (const ProgramExit& exit) {
    shut_down();
    return RunResult{.ended = true, .message = exit.message, .end_signal = 0, .status = static_cast<int>(exit.status)};
  } catch (const InputExhausted&) {
    shut_down();
    return RunResult{.ended = false, .message = {}, .end_signal = 0, .status = 0};
  } catch (const EndRequested& end) {
    shut_down();
    // Ended by a signal: reported as a shell reports a program the signal ended.
    return RunResult{.ended = true, .message = {}, .end_signal = end.signal_number, .status = 128 + end.signal_number};
  }
}

}  // namespace vorn
