/*
 * Lists the current buffer window as little-endian 2-, 4- or 8-byte elements, each row showing an
 * element's offset and value. Element size and alignment live in the file-level table state and
 * are kept between runs until reset_offsets_table. lay_out derives the first element, row count
 * and selection from the cursor; Tab and the arrows change size or alignment and lay out again
 * through running_list, which is set only while run_menu runs. How the list ends decides whether
 * the cursor moves to the element or to the place its value names.
 */
#include "nav/offsets_table.h"

#include <array>
#include <cstdio>

#include "console/key_codes.h"
#include "records/file_ring.h"
#include "view_services/offset_text.h"
#include "records/settings.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "nav/goto_target.h"
#include "ui/help_viewer.h"
#include "ui/keybar.h"
#include "ui/keybar_labels.h"
#include "ui/list_window.h"
#include "ui/messages.h"

namespace vorn {
namespace {

constexpr int table_width = 37;
constexpr int hex_mode = 2;
constexpr int decode_mode = 3;
constexpr std::uint64_t four_gib = std::uint64_t{1} << 32;
// Results of the table's own keys besides an index.
constexpr int back_to_element = -20;
constexpr int go_and_switch = -21;

struct OffsetsTableState {
  std::uint32_t element_size = 0;  // 2, 4 or 8; 0 until first used
  std::uint64_t alignment = 0;     // bytes the rows are moved forward
  std::uint64_t first = 0;         // offset of the first element listed
};

OffsetsTableState table;
std::array<char, 48> row_text{};

std::uint64_t element_offset(int index) { return table.first + static_cast<std::uint64_t>(index) * table.element_size; }

std::uint64_t element_value(int index) {
  std::uint64_t value = 0;
  const std::uint64_t offset = element_offset(index);
  // Bytes are gathered from the last one down, making the value little-endian: bytes 34 12 at size
  // 2 give 0x1234.
  for (std::uint32_t i = table.element_size; i > 0; --i) value = value << 8 | *byte_at(offset + i - 1);
  return value;
}

const char* element_text(int index, void*) {
  const std::uint64_t offset = element_offset(index);
  const std::uint64_t value = element_value(index);
  const char* shown = offset_text(offset, ' ', offset_flags::width_by_value);
  if (table.element_size == 2) {
    std::snprintf(row_text.data(), row_text.size(), "%s: %.4X", shown, static_cast<unsigned>(value));
  } else if (table.element_size == 4) {
    std::snprintf(row_text.data(), row_text.size(), "%s: %.8X", shown, static_cast<unsigned>(value));
  } else {
    std::snprintf(row_text.data(), row_text.size(), "%s: %s", shown, hex64_text(value));
  }
  return row_text.data();
}

// Lists the elements that lie wholly in the window, one of them beginning at the cursor (moved
// by the alignment).
void lay_out(ListRecord& list) {
  const FileState& state = current_file();
  const std::uint64_t anchor = state.cursor_offset + table.alignment;
  // first is the lowest offset from buffer_start that lines up with the anchor modulo the size:
  // start 0x1000, cursor 0x1007, alignment 1 and size 4 give anchor 0x1008, first 0x1000 and
  // selection 2.
  table.first = state.buffer_start + (anchor - state.buffer_start) % table.element_size;
  const std::uint64_t span = state.buffer_end > table.first ? state.buffer_end - table.first : 0;
  // Only whole elements are listed; a trailing part is dropped, so 11 bytes at size 4 give two
  // rows.
  const auto count = static_cast<int>(span / table.element_size);
  const auto selection = static_cast<int>((std::max(anchor, table.first) - table.first) / table.element_size);
  list_set_items(list, count);
  // The selection is held to the last row when the anchor's element does not fit, and to 0 on an
  // empty list.
  list_center_on(std::min(selection, std::max(count - 1, 0)), list);
}

ListRecord* running_list = nullptr;

int table_key(std::uint16_t key, int, int) {
  switch (key) {
    case key::tab: {
      // Tab steps through 2 and 4, then 8 only for files of 4 GiB or more, then back to 2.
      const std::uint32_t largest = file_context.file_size >= four_gib ? 8 : 4;
      table.element_size = table.element_size >= largest ? 2 : table.element_size * 2;
      lay_out(*running_list);
      return list_keep_running;
    }
    case key::left:
    case key::right:
      // Either arrow moves the rows one byte forward, cycling the alignment from 0 to size minus
      // 1.
      table.alignment = (table.alignment + 1) % table.element_size;
      lay_out(*running_list);
      return list_keep_running;
    case key::f1:
      show_help("OffsetsTable");
      return list_keep_running;
    case key::ctrl_enter: return go_and_switch;
    case key::backspace: return back_to_element;
    default:
      error_beep();
      return list_keep_running;
  }
}

// F1 Help.
constexpr Keybar table_bar = compact_bar({label_number("Help"), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

constexpr std::array<std::uint16_t, 6> table_keys = {key::tab, key::left, key::right, key::ctrl_enter,
                                                      key::backspace, key::f1};

}  // namespace

void reset_offsets_table() { table = OffsetsTableState{}; }

int offsets_table(int mode) {
  // On first use the size comes from the file's decode width: 32 bits give 4.
  if (table.element_size == 0) table.element_size = static_cast<std::uint32_t>(current_file().decode_bits / 8);
  // Tab leaves the alignment alone, so a kept one may exceed a smaller size: 3 at size 2 becomes
  // 1.
  table.alignment %= table.element_size;
  ensure_visible(current_file().cursor_offset, 0);
  ListRecord list;
  list_initialise(list, "", table_width);
  list.callback_keys = table_keys;
  list.key_callback = table_key;
  list.item_callback = element_text;
  list.keybar = &table_bar;
  running_list = &list;
  lay_out(list);
  const int result = run_menu(list);
  running_list = nullptr;
  if (result == list_escaped) return 0;
  const int index = list.selection;
  if (result == back_to_element) {
    current_file().cursor_offset = element_offset(index);
    return mode;
  }
  // An empty list has no element whose value could be followed.
  if (list.count == 0) return 0;
  if (!goto_value(element_value(index))) return 0;
  // Ctrl-Enter also changes mode: Decode goes to Hex, any other mode to Decode.
  if (result == go_and_switch) return mode == decode_mode ? hex_mode : decode_mode;
  return mode;
}

}  // namespace vorn
