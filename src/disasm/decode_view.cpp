/*
 * Runs the Decode view as a mode loop. Each pass redraws the page around the current file's cursor
 * and reads a key. The view's movement or its key table handles the key; otherwise the key goes to
 * the dispatcher, which can return another mode and end the loop. The view keeps its highlight
 * text here and registers its placement functions in view_placements.
 */
#include "disasm/decode_view.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "view_services/dispatcher_hook.h"
#include "records/file_ring.h"
#include "records/quick_leave.h"
#include "view_services/show_offset.h"
#include "disasm/decode_backup.h"
#include "disasm/decode_colouring.h"
#include "disasm/decode_lines.h"
#include "disasm/decode_movement.h"
#include "disasm/decode_options.h"
#include "disasm/decode_page.h"
#include "matching/skip_search.h"
#include "ui/input_dialog.h"
#include "ui/status_line.h"
#include "ui/view_bars.h"
#include "views/block.h"
#include "views/strings_listing.h"
#include "views/table_chooser.h"

namespace vorn {
namespace {

// The text last asked for with Alt-L, offered again the next time.
std::string highlight_text;

// The draw fills decode_line_table, so the cursor's row can only be looked up after it. A second
// placement and draw happen only when the cursor is not on the page just drawn.
void show_decode_screen() {
  FileState& state = current_file();
  follow_automatic_width(state.cursor_offset);
  follow_cursor();
  draw_decode_page();
  // A cursor that another command moved off the page brings the page along.
  if (decode_line_table.line_of(state.cursor_offset) < 0) {
    place_decode_page(state.cursor_offset);
    draw_decode_page();
  }
  set_address_label(state.address_display != 0);
  set_decode_leave_available(file_ring.count > 1);
  set_decode_pe_keys(status_values.pe_image);
  redraw_status_line();
}

int draw_decode_now() {
  show_decode_screen();
  return decode_line_table.line_of(current_file().cursor_offset);
}

void top_to_cursor() { current_file().top_offset = current_file().cursor_offset; }
void toggle_short_numbers() { decode_options.short_numbers = !decode_options.short_numbers; }
void toggle_signed_immediates() { decode_options.signed_immediates = !decode_options.signed_immediates; }
void toggle_signed_displacements() { decode_options.signed_displacements = !decode_options.signed_displacements; }

void ask_highlight() {
  const int width = std::min(static_cast<int>(skip_pattern_limit), message_width());
  std::string text = highlight_text;
  // When the dialog returns 0, the earlier highlight stays as it was.
  if (plain_input(text, width, "Enter highlight code") == 0) return;
  highlight_text = text;
  set_decode_highlight(highlight_text);
}

constexpr std::array<DecodeKeyAction, 8> view_keys = {{
    {key::ctrl_f1, switch_instruction_width},
    {key::alt_t, toggle_short_numbers},
    {key::alt_i, toggle_signed_immediates},
    {key::alt_d, toggle_signed_displacements},
    {key::alt_l, ask_highlight},
    {'/', top_to_cursor},
    {key::alt_f8, choose_table_key},
    {key::alt_f6, strings_listing},
}};

// Runs a key of the view's own; false when the key is for the common commands.
bool run_view_key(std::uint16_t code) {
  if (code != key::ctrl_f1) end_width_presses();
  // Movement is tried before the key table, so a key that is in both is taken as movement.
  return move_in_decode_view(code) || run_decode_key(view_keys, code);
}

// The cursor on the file's last byte, on the last row.
void place_decode_end() {
  FileState& state = current_file();
  // The cursor stays where it is, and the top moves back view_rows - 1 instructions. With 25 rows,
  // the top is 24 instructions before the cursor, which puts the cursor on the bottom row.
  state.top_offset = back_up(state.cursor_offset, view_rows - 1);
}

}  // namespace

void place_decode_page(std::uint64_t target) {
  FileState& state = current_file();
  state.cursor_offset = target;
  // With 25 rows the top is 12 instructions back, so the cursor sits near the middle row.
  state.top_offset = back_up(target, view_rows / 2);
}

int decode_view(int mode) {
  const QuickLeave quick_leave;
  int next = mode;
  // Any result other than this mode is returned to the caller as the next mode.
  while (next == mode) {
    show_decode_screen();
    const std::uint16_t code = read_view_key(&decode_bar);
    if (!run_view_key(code)) next = hand_to_dispatcher(mode, code, "Code");
  }
  return next;
}

void install_decode_view() {
  reset_decode_options();
  highlight_text.clear();
  set_decode_highlight({});
  // Slot 3 matches this view's mode number, and nullptr fills a placement this view does not
  // supply.
  view_placements[3] = ViewPlacement{place_decode_page, nullptr, place_decode_end, draw_decode_now};
}

}  // namespace vorn
