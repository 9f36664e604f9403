#include "shell/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

#include "console/error_beep.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/directories.h"
#include "platform/posix_file.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/recovery.h"
#include "records/settings.h"
#include "state/state_database.h"
#include "ui/list_window.h"
#include "ui/messages.h"
#include "ui/view_bars.h"

namespace vorn {

std::vector<std::string> command_line_files;

namespace {

constexpr std::size_t longest_argument = longest_path;
constexpr std::string_view usage_text = " Vorn [options] [/s][filemask]...[/s][filemask]\n";
constexpr int narrowest_list = 12;
// Runs without reading or writing the database of kept names.
constexpr std::string_view no_state_option = "--no-state";

std::string single_name;
bool recursive_search = false;

struct FileListMenu {
  ListRecord list;
  std::string title;
  std::vector<std::string_view> items;  // the names, drawn as their own UTF-8 text
};
FileListMenu file_list_menu;

// Options start with '/', like absolute paths do: an argument is taken as an option only when
// it is one path component that names nothing on disk ("/s" always is one). An argument that
// starts with "--" and names nothing is an option too (--help and --version are taken before
// the command line is read), so a mistyped one gets the usage line, not "File not found".
bool is_option(std::string_view argument) {
  if (argument == "/s" || argument == "/S" || argument == no_state_option) return true;
  const bool option_form = (argument.starts_with('/') && argument.find('/', 1) == std::string_view::npos) ||
                           argument.starts_with("--");
  return option_form && !path_exists(std::string(argument).c_str());
}

void take_option(std::string_view argument) {
  if (argument == "/s" || argument == "/S") {
    recursive_search = !recursive_search;
    return;
  }
  if (argument == no_state_option) {
    turn_state_off();
    return;
  }
  exit_program(ExitStatus::command_line, usage_text);
}

// The progress line of a tree search: the directory being read, on the top row.
void show_search_progress(const std::string& directory, void*) {
  if (!program.console_ready) return;
  const int width = std::max(screen_cols - 2, 1);
  put_system_text_field(0, 0, directory, width, ' ', palette_colour(palette_index::status_line));
  flush_cells(0, 0, width);
}

// The files found before a failure stay listed; the failure is told once the walk has ended.
void report_walk_error(int error) {
  if (error == 0 || !program.console_ready) return;
  if (error == ENOMEM) show_message("%s %s", "Find files:", "not enough memory");
  else show_message("Directory scanning error %u", static_cast<unsigned>(error));
}

bool append_found(const std::string& directory, std::string_view name, void*) {
  command_line_files.push_back(directory + std::string(name));
  return true;
}

void expand_mask(std::string_view directory, std::string_view mask) {
  TreeWalk walk{append_found, show_search_progress, nullptr, 0};
  walk_tree(std::string(directory), mask, recursive_search, walk);
  if (recursive_search && program.console_ready) {
    fill_cells(0, 0, screen_cols, ' ', palette_colour(palette_index::status_line));
    flush_cells(0, 0, screen_cols);
  }
  report_walk_error(walk.error);
}

void take_file_argument(std::string_view argument, bool is_last) {
  const std::size_t split = argument.rfind('/');
  const std::size_t name_start = split == std::string_view::npos ? 0 : split + 1;
  const std::string_view name = argument.substr(name_start);
  if (name.find_first_of("*?") != std::string_view::npos) {
    expand_mask(argument.substr(0, name_start), name);
  } else if (is_last && command_line_files.empty()) {
    single_name = argument;
  } else {
    command_line_files.emplace_back(argument);
  }
}

void prepare_file_list_menu() {
  FileListMenu& menu = file_list_menu;
  menu.items.assign(command_line_files.begin(), command_line_files.end());
  menu.title = std::to_string(command_line_files.size()) + " files";
  list_initialise(menu.list, menu.title, std::max(widest_system_text(menu.items), narrowest_list));
  menu.list.system_text = true;
  list_set_items(menu.list, static_cast<int>(menu.items.size()));
  menu.list.rows = list_height();
  list_set_colours(menu.list, palette_colour(palette_index::list_frame), palette_colour(palette_index::list_selected),
                   palette_colour(palette_index::list_item));
}

}  // namespace

std::uint32_t parse_command_line(int argc, char** argv) {
  command_line_files.clear();
  single_name.clear();
  recursive_search = false;
  std::uint32_t result = 0;
  try {
    for (int index = 1; index < argc; ++index) {
      const std::string_view argument = argv[index];
      if (argument.size() > longest_argument) exit_program(ExitStatus::command_line, "Argument string too long");
      if (is_option(argument)) {
        take_option(argument);
        continue;
      }
      result |= file_argument_given;
      take_file_argument(argument, index == argc - 1);
    }
  } catch (const std::bad_alloc&) {
    exit_program(ExitStatus::command_line, "Filelist error");
  }
  return result;
}

void set_up_file_list(std::uint32_t result) {
  file_list_menu = {};
  if ((result & file_argument_given) != 0 && (!command_line_files.empty() || !single_name.empty())) {
    if (!add_to_ring(command_line_files.empty() ? single_name : command_line_files.front())) {
      exit_program(ExitStatus::command_line);
    }
  }
  const bool several = command_line_files.size() > 1;
  if (several) prepare_file_list_menu();
  set_several_files_named(several);
}

void command_line_files_menu() {
  if (command_line_files.size() < 2) {
    error_beep();
    return;
  }
  const int chosen = run_list(file_list_menu.list, file_list_menu.items);
  if (chosen >= 0) open_listed_file(chosen);
}

void step_listed_file(int direction) {
  const int count = static_cast<int>(command_line_files.size());
  if (count < 2) {
    error_beep();
    return;
  }
  open_listed_file((count + file_list_menu.list.selection + direction) % count);
}

int current_listed_file() { return file_list_menu.list.selection; }

void open_listed_file(int index) {
  file_list_menu.list.selection = index;
  program.recovery_code = 3;
  add_to_ring(command_line_files[static_cast<std::size_t>(index)]);
  restart_file();
}

}  // namespace vorn
