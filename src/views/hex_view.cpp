/*
 * Runs the Hex view over the current file's FileState, rebuilding the layout from the screen size
 * on each call. Each turn of the loop in hex_view aligns and clamps the top and cursor offsets,
 * draws the page and reads a key. The key goes to the value skip, the table chooser, the strings
 * listing or cursor movement, and any other key goes to the dispatcher, which may change the mode.
 * The four functions registered by install_hex_view let show_offset place, realign, send to the
 * end and redraw this view.
 */
#include "views/hex_view.h"

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "view_services/dispatcher_hook.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/quick_leave.h"
#include "view_services/offset_text.h"
#include "view_services/show_offset.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "ui/messages.h"
#include "ui/status_line.h"
#include "ui/view_bars.h"
#include "views/block.h"
#include "views/hex_movement.h"
#include "views/hex_page.h"
#include "views/strings_listing.h"
#include "views/table_chooser.h"
#include "views/value_distances.h"

namespace vorn {
namespace {

HexLayout current_layout() {
  // The unit is two bytes only when the code page reads two-byte characters.
  const bool utf16 = current_file().code_page.character_width == 2;
  return compute_hex_layout(screen_cols, view_rows, long_offsets(), utf16);
}

HexGeometry geometry_of(const HexLayout& layout) {
  return HexGeometry{layout.line_bytes, layout.page_bytes, static_cast<std::uint64_t>(layout.unit_size),
                     file_context.file_size};
}

// In UTF-16 every position sits on a code unit of the file's parity.
std::uint64_t align_to_parity(std::uint64_t offset, const HexLayout& layout) {
  // Example with parity 1: offset 6 becomes 7 and 7 stays 7; with parity 0, 7 becomes 6.
  if (layout.unit_size == 1) return offset;
  return (offset & ~std::uint64_t{1}) + static_cast<std::uint64_t>(current_file().code_page.parity);
}

void prepare_page(const HexLayout& layout) {
  FileState& state = current_file();
  state.top_offset = align_to_parity(state.top_offset, layout);
  state.cursor_offset = align_to_parity(state.cursor_offset, layout);
  // A cursor outside the page pulls the top to the start of the cursor's line, so the cursor lands
  // on the first row.
  if (state.cursor_offset < state.top_offset || state.cursor_offset >= state.top_offset + layout.page_bytes) {
    state.top_offset = state.cursor_offset & layout.line_mask();
  }
  // The page size is passed in units, not bytes.
  ensure_visible(state.top_offset, static_cast<std::uint32_t>(layout.page_bytes / layout.unit_size));
  follow_cursor();
}

void show_page(const HexLayout& layout) {
  draw_hex_page(layout);
  set_address_label(current_file().address_display != 0);
  redraw_status_line();
}

// Moves by a cursor key; false when the key is not one.
bool move_cursor(std::uint16_t key, const HexLayout& layout) {
  FileState& state = current_file();
  HexPlace place{state.top_offset, state.cursor_offset};
  bool beep = false;
  // A false result leaves top and cursor untouched, so the key can still go to the dispatcher.
  if (!move_hex_cursor(place, key, geometry_of(layout), beep)) return false;
  state.top_offset = place.top;
  state.cursor_offset = place.cursor;
  // The beep comes after the new offsets are stored, so a refused move still keeps them.
  if (beep) error_beep();
  return true;
}

void realign_hex_top() { current_file().top_offset &= current_layout().line_mask(); }

void place_hex_end() { current_file().top_offset = last_page_top(geometry_of(current_layout())); }

int draw_hex_now() {
  const HexLayout layout = current_layout();
  prepare_page(layout);
  show_page(layout);
  const FileState& state = current_file();
  // Example: 16-byte lines, top 0x100 and cursor 0x125 give row 2.
  if (state.cursor_offset < state.top_offset || state.cursor_offset >= state.top_offset + layout.page_bytes) return -1;
  return static_cast<int>((state.cursor_offset - state.top_offset) / layout.line_bytes);
}

}  // namespace

void place_hex_page(std::uint64_t target) {
  const HexLayout layout = current_layout();
  // Eight bytes per view row: 20 rows give 160, so target 1000 puts the top at 840 rounded down by
  // line_mask, and any target up to 160 puts it at 0.
  const std::uint64_t half_page = 8 * static_cast<std::uint64_t>(view_rows);
  FileState& state = current_file();
  state.cursor_offset = target;
  state.top_offset = target <= half_page ? 0 : (target - half_page) & layout.line_mask();
}

int hex_view(int mode) {
  HexLayout layout = current_layout();
  const QuickLeave quick_leave;
  if (program.mode_reentered == 1) current_file().top_offset &= layout.line_mask();
  int next = mode;
  while (next == mode) {
    layout = current_layout();  // a table chosen in the loop may switch to UTF-16 units
    prepare_page(layout);
    show_page(layout);
    const std::uint16_t key = read_view_key(&hex_bar);
    if (key == key::shift_f11) {
      skip_by_value_at_cursor();
    } else if (key == key::alt_f8) {
      choose_table_key();
    } else if (key == key::alt_f6) {
      strings_listing();
    } else if (!move_cursor(key, layout)) {
      next = hand_to_dispatcher(mode, key, "Hex");
    }
  }
  return next;
}

void install_hex_view() {
  // Slot 2 belongs to mode 2, the Hex view's mode.
  view_placements[2] = ViewPlacement{place_hex_page, realign_hex_top, place_hex_end, draw_hex_now};
}

}  // namespace vorn
