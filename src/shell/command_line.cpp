#include "shell/command_line.h"

#include <cstring>

#include "console/keyboard.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/recovery.h"
#include "platform/posix_file.h"

namespace vorn {

std::vector<std::string> command_line_files;

namespace {

constexpr std::size_t longest_argument = 259;
constexpr std::string_view usage_text = " Vorn [options] [/s][filemask]...[/s][filemask]\n";

std::string single_name;
bool recursive_search = false;

// Options start with '/', like absolute paths do: an argument is taken as an option only when
// it is one path component that names nothing on disk ("/s" always is one).
bool is_option(std::string_view argument) {
  if (argument == "/s" || argument == "/S") return true;
  return argument.starts_with('/') && argument.find('/', 1) == std::string_view::npos &&
         !path_exists(std::string(argument).c_str());
}

void take_option(std::string_view argument) {
  if (argument == "/s" || argument == "/S") {
    recursive_search = !recursive_search;
    return;
  }
  exit_program(usage_text);
}

void take_file_argument(std::string_view argument, bool is_last) {
  if (is_last && command_line_files.empty()) {
    single_name = argument;
    return;
  }
  command_line_files.emplace_back(argument);
}

}  // namespace

std::uint32_t parse_command_line(int argc, char** argv) {
  command_line_files.clear();
  single_name.clear();
  recursive_search = false;
  std::uint32_t result = 0;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument.size() > longest_argument) exit_program("Argument string too long");
    if (is_option(argument)) {
      take_option(argument);
      continue;
    }
    result |= file_argument_given;
    take_file_argument(argument, index == argc - 1);
  }
  return result;
}

void set_up_file_list(std::uint32_t result) {
  if ((result & file_argument_given) == 0) return;
  add_to_ring(command_line_files.empty() ? single_name : command_line_files.front());
}

void add_to_ring(std::string_view name) {
  if (file_ring.count == 0) {
    program.file_start_marker = 0;
  } else {
    const std::uint8_t inverse = program.file_start_marker == 4 ? 0xFF : 0;
    program.file_start_marker = file_ring.state_switch ^ inverse;
  }
  const bool reuse_current = program.search_across_files && !program.match_seen && file_ring.count > 0;
  FileState& state = reuse_current ? current_file() : insert_ring_head();
  state.set_name(full_path(name));
  state.marked = 0;
  clear_navigation_record();
}

}  // namespace vorn
