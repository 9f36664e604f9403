/*
 * Runs the table chooser, a list of translation entries that includes the UTF-16 entry at
 * utf16_entry. choose_table points the file-wide chooser pointer at its own Chooser so the
 * callbacks entry_name and chooser_key can reach it, and it restores the previous pointer when
 * run_menu returns. Keys edit a working copy of the code page record, and only a chosen entry
 * writes the record back through set_code_page_record. show_chart opens a window that draws an
 * entry's characters through its display table, pages between entries and changes the colour.
 */
#include "views/table_chooser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "file/file_context.h"
#include "records/file_ring.h"
#include "records/settings.h"
#include "ui/format_text.h"
#include "ui/help_viewer.h"
#include "ui/input_dialog.h"
#include "ui/keybar.h"
#include "ui/keybar_labels.h"
#include "ui/list_window.h"
#include "ui/messages.h"
#include "ui/windows.h"
#include "views/code_pages.h"

namespace vorn {
namespace {

constexpr int chooser_width = 25;
constexpr int chart_rows = 17;
constexpr int chart_width = 50;
constexpr int code_page_digits = 5;
constexpr int code_page_field_width = 18;  // as wide as the title
constexpr std::array<std::uint16_t, 5> chooser_keys = {key::f1, key::f4, key::f6, key::f8, key::f9};
constexpr std::string_view chart_header = "   00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";

// F6's label reads "Even" when parity is nonzero and "Odd" when it is zero; it is rebuilt whenever
// the parity flips.
Keybar chooser_bar(int parity) {
  constexpr std::uint8_t even = label_number("Even");
  constexpr std::uint8_t odd = label_number("Odd");
  return compact_bar({label_number("Help"), 0, 0, label_number("CodePg"), 0, parity != 0 ? even : odd, 0,
                      label_number("Next"), label_number("Table"), 0, 0, 0});
}

// The dialog's working state: the record as edited so far, the list and its bar.
struct Chooser {
  CodePageRecord record;
  ListRecord list;
  // Kept in the state because list.keybar points at it and F6 replaces it.
  Keybar bar;
  // Keeps the UTF-16 name alive after entry_name returns its c_str.
  std::string utf16_name;
  std::array<std::string, max_tables + first_loaded_entry + 1> names;
};

// Null outside choose_table; it is saved and restored there, so the callbacks always see the
// dialog that is running.
Chooser* chooser = nullptr;
std::uint8_t chart_colour = 0x70;

const char* entry_name(int index, void*) {
  // The UTF-16 name is built on every call because it depends on the edited record; the other
  // names are filled once.
  if (index == utf16_entry()) {
    chooser->utf16_name = table_entry_name(index, chooser->record);
    return chooser->utf16_name.c_str();
  }
  return chooser->names[static_cast<std::size_t>(index)].c_str();
}

bool utf16_options_allowed() {
  // Code page and parity apply only with the UTF-16 row selected and a file holding at least one
  // whole two-byte unit.
  return chooser->list.selection == utf16_entry() && file_context.file_size >= 2;
}

// Asks for a decimal code page until one below 65,536 is given; Esc keeps the old one.
void ask_code_page() {
  std::string text = std::to_string(chooser->record.code_page);
  for (;;) {
    // A zero result leaves the record's code page as it was.
    if (input_dialog(text, code_page_field_width, code_page_digits, " Unicode codepage:", {}, 0, -1, false) == 0) return;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole text, so "12a" or an empty field is refused, as is a value
    // above max_code_page, and the dialog asks again.
    if (error == std::errc{} && end == text.data() + text.size() && !text.empty() && value <= max_code_page) {
      chooser->record.code_page = static_cast<std::int32_t>(value);
      return;
    }
    show_message("Invalid codepage");
  }
}

// What the UTF-8 chart shows in place of the bytes 80-FF, which are no characters of their own.
constexpr std::array<std::string_view, 2> utf8_upper_half = {
    "80-FF  UTF-8 is a multi-byte encoding: these bytes",
    "       make up the characters of 2 to 4 bytes",
};

void draw_chart(int entry) {
  const TranslationTable* table = loaded_table(entry);
  const WindowPlace place = newest_window();
  const int column = center_column(chart_width);
  put_text_attr(place.top + 2, column, chart_header, chart_width, chart_colour);
  // The UTF-8 chart shows byte rows 0 to 7 and fills rows 8 to 15 with the two note lines and
  // blanks; for any other entry the first loop runs no times.
  const int single_byte_rows = entry == utf8_table_entry ? 8 : 16;
  for (int r = single_byte_rows; r < 16; ++r) {
    const auto index = static_cast<std::size_t>(r - single_byte_rows);
    const std::string_view text = index < utf8_upper_half.size() ? utf8_upper_half[index] : "";
    put_text_padded(place.top + 3 + r, column, text, static_cast<int>(text.size()), chart_width, ' ', chart_colour);
  }
  for (int r = 0; r < single_byte_rows; ++r) {
    std::string line = format_text("%X0 ", r);
    for (int c = 0; c < 16; ++c) {
      const auto byte = static_cast<std::uint8_t>(16 * r + c);
      // Without a loaded table each byte is shown as itself, and a zero is shown as a space.
      const std::uint8_t shown = table != nullptr ? table->display[byte] : byte;
      line += ' ';
      line += static_cast<char>(shown == 0 ? ' ' : shown);
      line += ' ';
    }
    // A 3-character label and 16 cells of 3 make 51 characters; the resize to chart_width cuts the
    // last cell's trailing space.
    line.resize(chart_width, ' ');
    put_text_attr(place.top + 3 + r, column, line, chart_width, chart_colour);
  }
  const std::string colour = format_text("Color: %.2X", chart_colour);
  put_text_attr(place.top + place.height - 2, column, colour, static_cast<int>(colour.size()), chart_colour);
}

std::uint8_t stepped(std::uint8_t colour, int shift, int step) {
  // Example: colour 0x0F stepped by +1 at shift 0 wraps the low nibble 15 to 0, giving 0x00; the
  // other nibble is untouched.
  const int nibble = ((colour >> shift) & 0x0F) + step;
  const int wrapped = (nibble + 16) % 16;
  return static_cast<std::uint8_t>((colour & ~(0x0F << shift)) | (wrapped << shift));
}

// Shows the chart of `entry` ("As Is", UTF-8 or a table); returns the entry it ended on.
int show_chart(int entry) {
  static constexpr Keybar chart_bar = compact_bar({label_number("Help"), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  for (;;) {
    const std::string title = " " + table_entry_name(entry, chooser->record) + " ";
    open_window(chart_rows, chart_width, {title, 'C'}, {}, {}, 'L', palette_colour(palette_index::list_frame), 0);
    draw_chart(entry);
    int next = entry;
    while (next == entry) {
      const std::uint16_t key = read_key(&chart_bar);
      if (key == key::enter || key == key::esc) {
        close_window();
        return entry;
      }
      // Up and Down step the high nibble, Left and Right the low one; the chart is redrawn in the
      // new colour below.
      if (key == key::up || key == key::down) chart_colour = stepped(chart_colour, 4, key == key::up ? -1 : 1);
      if (key == key::left || key == key::right) chart_colour = stepped(chart_colour, 0, key == key::left ? -1 : 1);
      if (key == key::f1) show_help("XlatChart");
      if (key == key::pgup || key == key::pgdn) {
        const int target = entry + (key == key::pgup ? -1 : 1);
        // Paging stops at the first entry and before the UTF-16 entry.
        if (target < 0 || target >= utf16_entry()) {
          error_beep();
        } else {
          next = target;
        }
      }
      draw_chart(entry);
    }
    close_window();
    // The window is reopened for the new entry so that its title names it.
    entry = next;
  }
}

int refuse_key() {
  error_beep();
  return list_keep_running;
}

int chooser_key(std::uint16_t key, int, int) {
  ListRecord& list = chooser->list;
  switch (key) {
    case key::f1:
      show_help("XlatTable");
      break;
    case key::f4:
      // refuse_key beeps and keeps the list running.
      if (!utf16_options_allowed()) return refuse_key();
      ask_code_page();
      break;
    case key::f6:
      if (!utf16_options_allowed()) return refuse_key();
      chooser->record.parity ^= 1;
      chooser->bar = chooser_bar(chooser->record.parity);
      break;
    case key::f8:
      // Returns the entry after the record's table index, wrapping from the last entry to 0.
      return (chooser->record.table_index + 1) % table_list_length();
    case key::f9:
      if (list.selection == utf16_entry()) return refuse_key();
      // The list's selection moves to the entry the chart ended on.
      list.selection = show_chart(list.selection);
      list_normalize(list);
      break;
    default:
      break;
  }
  return list_keep_running;
}

}  // namespace

int choose_table(CodePageRecord& record) {
  Chooser state;
  state.record = record;
  state.bar = chooser_bar(record.parity);
  for (int entry = 0; entry < utf16_entry(); ++entry)
    state.names[static_cast<std::size_t>(entry)] = table_entry_name(entry, record);
  Chooser* const outer = chooser;
  chooser = &state;
  ListRecord& list = state.list;
  list_initialise(list, " Select table ", chooser_width);
  list_set_items(list, table_list_length());
  list.item_callback = entry_name;
  list.keybar = &state.bar;
  list.callback_keys = chooser_keys;
  list.key_callback = chooser_key;
  // The starting selection is clamped to the range 0 to utf16_entry.
  const int chosen = run_menu(list, {}, std::clamp(record.table_index, 0, utf16_entry()));
  // Restored whether or not an entry was chosen.
  chooser = outer;
  // On cancel the code page and parity edits of the working copy are dropped and the record is
  // unchanged.
  if (chosen < 0) return -1;
  set_code_page_record(record, chosen, static_cast<std::uint32_t>(state.record.code_page), state.record.parity);
  return chosen;
}

void choose_table_key() { choose_table(current_file().code_page); }

}  // namespace vorn
