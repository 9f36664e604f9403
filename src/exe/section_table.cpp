/*
 * Lists the sections of the PE image held in the global executable state and returns a file offset
 * to go to, or section_table_escaped on Esc. Rows are formatted by section_row_text, and the list
 * opens on the section that holds the current file's cursor. Enter goes to a section's raw start,
 * and Ctrl-Enter goes to its raw start plus its mapped size minus one. F2 fills the two
 * text-window columns through collect_section_flags and then shows them, and the F2 label is
 * recomputed before each draw because it depends on the selected section.
 */
#include "exe/section_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "exe/executable_state.h"
#include "records/file_ring.h"
#include "records/settings.h"
#include "ui/help_viewer.h"
#include "ui/keybar.h"
#include "ui/keybar_labels.h"
#include "ui/list_window.h"
#include "ui/text_window.h"
#include "ui/windows.h"

namespace vorn {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view caption = "Number  Name   VirtSize   RVA    PhysSize  Offset    Flag";
constexpr std::string_view out_of_sections = " Cursor's out of sections ";
constexpr int table_rows = 12;
// Matches the row format: 5 digits, a space, an 8-character name, then five fields of a space and
// 8 hex digits, so 5 + 1 + 8 + 5 × 9 = 59.
constexpr int table_width = 59;
constexpr int flag_column_width = 25;
// The right column's sixteen content names set the height. The left column needs at most thirteen
// lines: eight names, the alignment line and four names.
constexpr int flag_rows = 16;
// Bits 23 to 20 of Characteristics hold an alignment code rather than single flags.
constexpr std::uint32_t alignment_field = 0x00F00000;

// Bits 31 to 24 of the left column, then (after the alignment line) bits 19 to 16; bits 15 to 0
// of the right column. Names are NUL-separated, 0x01 ends a list early.
constexpr std::string_view upper_flags =
    "Writeable\0Readable\0Executable\0Shareable\0Not pageable\0Not cachable\0Discarded\0Extended relocs\0\x01"sv;
constexpr std::string_view memory_flags = "Preload\0Locked\0Purgeable\0Sysheap\0\x01"sv;
// Sixteen names cover bits 15 to 0 exactly, so this list needs no 0x01 end mark.
constexpr std::string_view content_flags =
    "GPrel\0Protected\0?\0Comdat\0Remove\0Over\0Comments\0Other\0Uninitialized\0Initialized\0Code\0Copy\0"
    "No pad\0Group\0Noload\0Dsect"sv;

const PeImage& image() { return *executable.image.pe; }

// The returned pointer lasts only until the next row is drawn, because all rows share one static
// buffer.
const char* row_of(int index, void*) {
  static std::string text;
  text = section_row_text(static_cast<std::size_t>(index));
  return text.c_str();
}

// A section with no file offset or no raw extent has no bytes to go to. Enter on it is ignored and
// the list stays open.
bool enterable(std::size_t index) {
  return image().sections()[index].pointer_to_raw_data != 0 && image().raw_extent(index) != 0;
}

// F2 is there for a selected section with flags.
void set_flags_key(Keybar& bar, const ListRecord& list) {
  // The label is recomputed on each pass of the loop because it follows the selection, and F2 is
  // disabled for an empty list or a section whose Characteristics is zero.
  const bool flags = list.count > 0 && image().sections()[static_cast<std::size_t>(list.selection)].characteristics != 0;
  set_key(bar, BarVariant::plain, 1, label_number("Flags"), flags);
}

}  // namespace

std::string section_row_text(std::size_t index) {
  const SectionHeader& s = image().sections()[index];
  std::array<char, 80> text{};
  const std::string name(s.name_text());
  // The first column is 1-based, and the name is cut or padded to exactly 8 characters so the
  // columns stay under the caption.
  std::snprintf(text.data(), text.size(), "%5u %-8.8s %.8X %.8X %.8X %.8X %.8X", static_cast<unsigned>(index + 1),
                name.c_str(), s.virtual_size, s.virtual_address, s.size_of_raw_data, s.pointer_to_raw_data,
                s.characteristics);
  return text.data();
}

void collect_section_flags(std::uint32_t value) {
  text_window_start_columns(flag_rows, flag_column_width);
  text_window_add_flags(TextColumn::left, 4, value, 0x80000000, upper_flags);
  if (const std::uint32_t field = value & alignment_field; field != 0) {
    // Field values 0x00100000 to 0x00F00000 give codes 1 to 15.
    const unsigned n = field >> 20;
    if (n == 15) {
      text_window_add_to(TextColumn::left, "%.8X:%s", field, "unused");
    } else {
      // Code n means 2 to the power n - 1, so 0x00500000 gives n = 5 and "Align 16 bytes", and
      // 0x00E00000 gives 8192.
      text_window_add_to(TextColumn::left, "%.8X:Align %u bytes", field, 1u << (n - 1));
    }
  }
  text_window_add_flags(TextColumn::left, 4, value, 0x00080000, memory_flags);
  text_window_add_flags(TextColumn::right, 4, value, 0x8000, content_flags);
}

std::int64_t run_section_table(std::size_t count) {
  // A negative result means the cursor lies in no section; the list then starts at row 0 and the
  // footer says so.
  const int selected = image().offset_to_section(current_file().cursor_offset);
  ListRecord list;
  list_initialise(list, caption, table_width);
  list_set_range(list, 0, std::max(selected, 0), static_cast<int>(count), table_rows);
  list.footer = selected < 0 ? out_of_sections : std::string_view{};
  list.row_width = table_width;
  list_set_colours(list, palette_colour(palette_index::list_frame), palette_colour(palette_index::list_selected),
                   palette_colour(palette_index::list_item));
  list_normalize(list);
  Keybar bar = compact_bar({label_number("Help"), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  save_cursor();
  open_window(list.rows, list.width, {list.title, 'C'}, {list.footer, 'C'}, {}, 'C', list.frame_colour, 0);
  std::int64_t result = section_table_escaped;
  for (bool running = true; running;) {
    // Set before each draw so the bar matches the section now selected.
    set_flags_key(bar, list);
    draw_list_rows(list, false, nullptr, row_of);
    const std::uint16_t code = read_list_key(&bar, list);
    const auto index = static_cast<std::size_t>(list.selection);
    if (code == key::esc) {
      running = false;
    } else if ((code == key::enter || code == key::ctrl_enter) && list.count > 0 && enterable(index)) {
      result = static_cast<std::int64_t>(image().raw_start(index));
      // Raw start 0x400 with mapped size 0x200 gives 0x5FF.
      if (code == key::ctrl_enter) result += static_cast<std::int64_t>(image().mapped_size(index)) - 1;
      running = false;
    } else if (code == key::f1) {
      show_help("PE Object");
    } else if (code == key::f2) {
      // The columns must be filled before text_window_show_and_wait shows them.
      collect_section_flags(image().sections()[index].characteristics);
      text_window_show_and_wait("");
    }
  }
  close_window();
  restore_cursor();
  return result;
}

}  // namespace vorn
