/*
 * Shows the current file's eight offset-base slots as a list for editing or picking one. Any key
 * in base_keys goes to base_key, which shows help, stores the negated cursor offset, or opens a
 * line editor over the row whose text base_of_text parses. base_list points at the running list
 * only during run_menu, so the callbacks can reach its selection. Unless the list is escaped, the
 * selected slot becomes the active base, and next_slot records where the list opens next time.
 */
#include "nav/offset_base_window.h"

#include <array>
#include <cstdio>
#include <string>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "records/file_ring.h"
#include "view_services/offset_text.h"
#include "records/settings.h"
#include "file/file_context.h"
#include "expressions/number_reader.h"
#include "ui/help_viewer.h"
#include "ui/keybar.h"
#include "ui/keybar_labels.h"
#include "ui/line_editor.h"
#include "ui/list_window.h"
#include "ui/messages.h"
#include "ui/windows.h"

namespace vorn {
namespace {

constexpr int slot_count = 8;
constexpr int list_width = 18;
constexpr std::uint32_t star_sign_first = 1;  // "*", "+" or "-" may come first
constexpr int slot_stored = -20;              // the list ends with a new value in the slot
constexpr std::uint64_t four_gib = std::uint64_t{1} << 32;

// Every character key starts editing the selected slot; Ctrl-F5 makes the cursor read as 0;
// F1 shows the help.
constexpr std::array<std::uint16_t, 0x101> base_keys = [] {
  std::array<std::uint16_t, 0x101> keys{};
  // Entries 0 to 254 carry key codes 1 to 255, so each of those codes reaches base_key, and those
  // other than F1 and Ctrl-F5 start an edit.
  for (std::uint16_t i = 0; i < 0xFF; ++i) keys[i] = static_cast<std::uint16_t>(i + 1);
  keys[0xFF] = key::ctrl_f5;
  keys[0x100] = key::f1;
  return keys;
}();
// F1 Help; Ctrl-F5 counts the offsets from the cursor.
constexpr Keybar base_bar = compact_bar({label_number("Help"), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, BarVariant::ctrl,
                                        {0, 0, 0, 0, label_number("From 0"), 0, 0, 0, 0, 0, 0, 0});

// slot_item formats into this one shared buffer and returns it, so each text holds only until the
// next call.
std::array<char, 24> slot_text{};

const char* slot_item(int index, void*) {
  const std::int64_t value = current_file().offset_base.slots[static_cast<std::size_t>(index)];
  const char sign = value < 0 ? '-' : '+';
  // The magnitude is taken in unsigned arithmetic so the most negative value does not overflow;
  // -0x10 shows as "-00000010" in a file under 4 GiB.
  const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // Files of 4 GiB or more use the 64-bit hex form; smaller ones print the low 32 bits as eight
  // digits.
  if (file_context.file_size >= four_gib) {
    std::snprintf(slot_text.data(), slot_text.size(), "%c%s", sign, hex64_text(magnitude));
  } else {
    std::snprintf(slot_text.data(), slot_text.size(), "%c%.8X", sign, static_cast<unsigned>(magnitude));
  }
  return slot_text.data();
}

// Set only while offset_base_window runs its menu; store_in_selected_slot reads its selection, so
// it may run only then.
ListRecord* base_list = nullptr;

void store_in_selected_slot(std::int64_t value) {
  current_file().offset_base.slots[static_cast<std::size_t>(base_list->selection)] = value;
}

// Edits the selected slot in place, starting with the typed key.
int edit_selected_slot(std::uint16_t key) {
  static LineEditorRecord record = [] {
    LineEditorRecord r;
    r.flags = star_sign_first | edit_flag::h_suffix | edit_flag::dollar_result;
    return r;
  }();
  const WindowPlace place = newest_window();
  // Puts the field on the selected row: window top 5, selection 3 and first visible item 1 give
  // row 9.
  const int row = place.top + 2 + base_list->selection - base_list->top;
  std::string text;
  // The key that opened the editor is handed to it first, so the typed character starts the text.
  push_key(key);
  const int result = edit_line(row, place.left + 4, text, list_width - 1, list_width - 1,
                               palette_colour(palette_index::input_field), palette_colour(palette_index::list_item), record);
  if (result == edit_result::escaped) return list_keep_running;
  const auto value = base_of_text(text, current_file().cursor_offset);
  if (!value) {
    error_beep();
    return list_keep_running;
  }
  store_in_selected_slot(*value);
  return slot_stored;
}

int base_key(std::uint16_t key, int, int) {
  if (key == key::f1) {
    show_help("Base");
    return list_keep_running;
  }
  if (key == key::ctrl_f5) {
    // Minus the cursor offset makes the cursor read as 0 once the base is added: cursor 0x1200
    // stores -0x1200.
    store_in_selected_slot(static_cast<std::int64_t>(0 - current_file().cursor_offset));
    return slot_stored;
  }
  return edit_selected_slot(key);
}

}  // namespace

std::optional<std::int64_t> base_of_text(std::string_view text, std::uint64_t cursor) {
  const bool star = !text.empty() && text.front() == '*';
  std::uint64_t value = 0;
  if (!parse_number(text.substr(star ? 1 : 0), value, 16)) return std::nullopt;
  // A leading '*' makes the number the cursor's new reading, so the base is n minus the cursor,
  // wrapping: with the cursor at 0x40, "*100" gives 0xC0, "*0" gives -0x40, and "200" gives 0x200.
  return static_cast<std::int64_t>(star ? value - cursor : value);
}

void offset_base_window() {
  OffsetBase& base = current_file().offset_base;
  ListRecord list;
  list_initialise(list, " Base ", list_width);
  list_set_items(list, slot_count);
  list.item_callback = slot_item;
  list.callback_keys = base_keys;
  list.key_callback = base_key;
  list.keybar = &base_bar;
  base_list = &list;
  const int result = run_menu(list, {}, base.next_slot);
  base_list = nullptr;
  if (result == list_escaped) return;
  const int selected = list.selection;
  base.active = base.slots[static_cast<std::size_t>(selected)];
  current_file().address_display = 0;
  // After a stored value the next open moves one slot on, wrapping (slot 7 leads to slot 0); a
  // plain pick opens on the same slot again.
  base.next_slot = result == slot_stored ? (selected + 1) % slot_count : selected;
}

}  // namespace vorn
