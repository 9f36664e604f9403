/*
 * Loads the help file once into loaded_help and shows one section of it in a list window.
 * load_help reads the file whole, checks the header and cuts the text into lines up to "[End]".
 * The lines are string_views into loaded_help.text, so they stay valid only while that text is
 * unchanged. On any error both are dropped and only the status is kept, so later calls return it
 * at once. find_help_section finds a section's header line, and SectionCollector walks from there
 * to the next section line, skipping ';' lines and following "+[name]" includes.
 */
#include "ui/help_viewer.h"

#include <algorithm>
#include <array>
#include <new>

#include "console/screen.h"
#include "records/settings.h"
#include "platform/posix_file.h"
#include "ui/format_text.h"
#include "ui/list_window.h"
#include "ui/messages.h"

namespace vorn {

LoadedHelp loaded_help;

namespace {

constexpr std::string_view help_header = "[VornHelp 7.00]";
constexpr std::string_view end_line = "[End]";

// Indexed by -status - 1, so the order must follow help_status: too_long (-1) first, missing_end
// (-5) last.
constexpr std::array<std::string_view, 5> error_messages = {
    "Help file too long", "Not enough memory", "Help file not available", "Invalid helpfile",
    "Missing \"[END]\""};

// Folds ASCII letters only, so matching does not depend on the locale.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return upper(a) == upper(b); });
}

// Reads the whole file; nothing, with the status in `status`, when it cannot be used.
bool read_help_file(const std::string& path, std::string& text, int& status) {
  const SysResult opened = sys_open_existing(path.c_str(), false);
  if (!opened.ok()) {
    status = help_status::not_available;
    return false;
  }
  const int fd = static_cast<int>(opened.value);
  const SysResult size = sys_seek(fd, 0, SEEK_END);
  // Seeking to the end gives the size; seeking back to the start is needed before the read.
  bool ok = size.ok() && sys_seek(fd, 0, SEEK_SET).ok();
  // Any failure from here on other than the size limit or memory is reported as an invalid file,
  // including a short read.
  status = help_status::invalid;
  // Checked before allocating, so an oversized file costs no memory; a file of exactly the limit
  // is accepted.
  if (ok && static_cast<std::uint64_t>(size.value) > help_file_limit) {
    status = help_status::too_long;
    ok = false;
  }
  if (ok) {
    try {
      text.resize(static_cast<std::size_t>(size.value));
      const SysResult read = sys_read(fd, text.data(), text.size());
      // One read must return the whole size; fewer bytes count as a failure.
      ok = read.ok() && read.value == size.value;
    } catch (const std::bad_alloc&) {
      status = help_status::no_memory;
      ok = false;
    }
  }
  // Reached on every path once the file is open, the memory failure included, so the descriptor is
  // always closed.
  sys_close(fd);
  return ok;
}

// Splits the text from the header on into lines and keeps those before the "[End]" line.
int split_help_lines(std::string_view text, std::vector<std::string_view>& lines) {
  // Blank space before the header is allowed; an empty or all-blank file is invalid.
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || !starts_with_nocase(text.substr(start), help_header))
    return help_status::invalid;
  // The header line itself becomes lines[0], which is why find_help_section starts at index 1.
  text.remove_prefix(start);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Lines ending in CR LF are accepted by dropping the trailing carriage return.
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The "[End]" line is matched by prefix with case ignored and is not stored; nothing after it
    // is split.
    if (starts_with_nocase(line, end_line)) return help_status::loaded;
    lines.push_back(line);
    // With no newline left, the rest is the last line and the loop ends, giving missing_end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return help_status::missing_end;
}

// Any line starting with '[' starts a section, so collect stops there.
bool is_section_line(std::string_view line) { return line.starts_with('['); }

// The section an include line names: "+[name]"; nothing for another line.
std::string_view included_section(std::string_view line) {
  // "+[Keys]" gives "Keys"; an unclosed bracket gives nothing, and so does "+[]", which collect
  // then adds as a plain line.
  if (!line.starts_with("+[")) return {};
  const std::size_t close = line.find(']');
  return close == std::string_view::npos ? std::string_view{} : line.substr(2, close - 2);
}

void report_missing_section(std::string_view name) {
  show_message("%s %s", "Section not found:", format_text("[%.*s]", static_cast<int>(name.size()), name.data()));
}

// Gathers the lines of one section into `lines`, following its includes.
struct SectionCollector {
  std::vector<std::string_view> lines;
  std::vector<int> open_sections;  // the sections being collected, outermost first
  bool full = false;

  void add(std::string_view line) {
    // At the limit the line is dropped and full is set, which stops every collect loop, outer ones
    // included, so the message is shown once.
    if (static_cast<int>(lines.size()) == help_section_line_limit) {
      show_message("Too many lines in help section");
      full = true;
      return;
    }
    lines.push_back(line);
  }

  void include(std::string_view name) {
    const int section = find_help_section(name);
    // An unknown section shows its message and adds nothing; a cycle, or nesting with eight
    // sections already open, is skipped without a message.
    if (section < 0) return report_missing_section(name);
    const bool cycle = std::find(open_sections.begin(), open_sections.end(), section) != open_sections.end();
    if (cycle || static_cast<int>(open_sections.size()) >= help_include_depth_limit) return;
    collect(section);
  }

  void collect(int section) {
    // Pushed before the scan and popped after it, so open_sections holds exactly the chain of
    // sections now being collected.
    open_sections.push_back(section);
    const auto& all = loaded_help.lines;
    // Starts after the section's header line and ends at the next section line or at the last
    // line.
    for (std::size_t i = static_cast<std::size_t>(section) + 1; i < all.size() && !full; ++i) {
      const std::string_view line = all[i];
      if (is_section_line(line)) break;
      if (line.starts_with(';')) continue;
      const std::string_view included = included_section(line);
      if (!included.empty()) {
        include(included);
      } else {
        add(line);
      }
    }
    open_sections.pop_back();
  }
};

}  // namespace

void locate_help_file() { loaded_help.path = data_directory() + std::string(help_file_name); }

void reset_help() {
  // The path is moved out and back in, so only it survives; text and lines go, and views taken
  // from them must not be kept.
  std::string path = std::move(loaded_help.path);
  loaded_help = LoadedHelp{};
  loaded_help.path = std::move(path);
}

std::string_view help_error_message(int status) {
  // Status -3 gives index 2, "Help file not available"; 0, 1 and unknown codes give an empty text.
  const int index = -status - 1;
  return index >= 0 && index < static_cast<int>(error_messages.size()) ? error_messages[static_cast<std::size_t>(index)]
                                                                       : std::string_view{};
}

int load_help() {
  // Any status but not_loaded, an error included, is returned without retrying until reset_help.
  if (loaded_help.status != help_status::not_loaded) return loaded_help.status;
  if (loaded_help.path.empty()) locate_help_file();
  int status = help_status::invalid;
  if (read_help_file(loaded_help.path, loaded_help.text, status)) {
    status = split_help_lines(loaded_help.text, loaded_help.lines);
  }
  // Text and lines are cleared together, so no lines are left pointing into dropped text.
  if (status != help_status::loaded) {
    loaded_help.text.clear();
    loaded_help.lines.clear();
  }
  loaded_help.status = status;
  return status;
}

int find_help_section(std::string_view name) {
  const auto& lines = loaded_help.lines;
  // Index 0 is the header line.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // Matches "[name]" exactly with case ignored: the size check keeps line[name.size() + 1] in
    // range, and requiring ']' there keeps "Key" from matching "[Keys]".
    if (line.size() >= name.size() + 2 && is_section_line(line) && starts_with_nocase(line.substr(1), name) &&
        line[name.size() + 1] == ']')
      return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string_view> help_section_lines(std::string_view name) {
  const int section = find_help_section(name);
  // A missing section gives no lines and no message; show_help reports it.
  if (section < 0) return {};
  SectionCollector collector;
  collector.collect(section);
  return collector.lines;
}

void show_help(std::string_view name) {
  const int status = load_help();
  // Errors are the negative statuses; loaded is 1.
  if (status < 0) {
    show_message("%s", std::string(help_error_message(status)).c_str());
    return;
  }
  // Looked up here too so that a missing section gets its message; help_section_lines then
  // searches again.
  if (find_help_section(name) < 0) return report_missing_section(name);
  const std::vector<std::string_view> lines = help_section_lines(name);
  // A section with no lines, or with only ';' lines, opens no window.
  if (lines.empty()) return;
  // Copied into a std::string because the format_text buffer is reused by later calls.
  const std::string title = format_text("[%.*s]", static_cast<int>(name.size()), name.data());
  ListRecord list;
  list_initialise(list, title, message_width());
  list_set_items(list, static_cast<int>(lines.size()));
  list_set_colours(list, palette_colour(palette_index::help_frame), palette_colour(palette_index::help_selected),
                   palette_colour(palette_index::help_text));
  run_list(list, lines);
}

}  // namespace vorn
