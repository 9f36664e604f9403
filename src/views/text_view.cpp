#include "views/text_view.h"

#include <array>
#include <cstdint>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "view_services/dispatcher_hook.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/quick_leave.h"
#include "records/settings.h"
#include "view_services/show_offset.h"
#include "file/file_context.h"
#include "ui/messages.h"
#include "ui/status_line.h"
#include "ui/view_bars.h"
#include "views/line_feed_menu.h"
#include "views/strings_listing.h"
#include "views/table_chooser.h"
#include "views/text_columns.h"
#include "views/text_movement.h"
#include "views/text_page.h"
#include "views/text_row_starts.h"
#include "views/text_rows.h"

namespace vorn {
namespace {

bool wrapped() { return current_file().wrap != 0; }

void refuse_unless(bool moved) {
  if (!moved) error_beep();
}

void row_down_key() { refuse_unless(move_text_row_down()); }
void page_down_key() { refuse_unless(move_text_page_down()); }

void home_key() { set_text_column(0); }
void left_key() { set_text_column(text_column() - 1); }
void right_key() { set_text_column(text_column() + 1); }
void end_key() { set_text_column(end_column(last_used_column())); }

int sideways_jump() { return static_cast<int>(text_unit_size()) * settings.horizontal_jump; }

// Wrapped, the text itself moves by a unit (a whole UTF-8 character); unwrapped, the view
// scrolls by the jump.
void text_left_key() {
  FileState& state = current_file();
  if (!wrapped()) {
    set_text_column(text_column() - sideways_jump());
  } else if (const std::uint64_t next = unit_after(state.top_offset); next < file_context.file_size) {
    state.top_offset = next;
  }
}

void text_right_key() {
  FileState& state = current_file();
  if (!wrapped()) {
    set_text_column(text_column() + sideways_jump());
  } else if (state.top_offset >= text_unit_size()) {
    state.top_offset = unit_before(state.top_offset);
  }
}

void wrap_key() {
  current_file().wrap = wrapped() ? 0 : 1;
  set_text_column(0);
}

void tabs_key() { current_file().tabs = current_file().tabs != 0 ? 0 : 1; }

// The strings listing; the match it may have hidden is no longer highlighted.
void strings_key() {
  strings_listing();
  program.last_match.length = 0;
}

void line_feed_key() { current_file().line_feed = choose_line_feed(current_file().line_feed); }

// The block commands do not apply to this view.
void refused_key() { error_beep(); }

struct TextKey {
  std::uint16_t key;
  void (*action)();
};

constexpr std::array text_keys = {
    TextKey{key::up, move_text_row_up},   TextKey{key::ctrl_pgup, move_text_row_up},
    TextKey{key::down, row_down_key},     TextKey{key::ctrl_pgdn, row_down_key},
    TextKey{key::pgup, move_text_page_up},      TextKey{key::pgdn, page_down_key},
    TextKey{key::home, home_key},         TextKey{key::left, left_key},
    TextKey{key::right, right_key},       TextKey{key::end, end_key},
    TextKey{key::ctrl_left, text_left_key}, TextKey{key::ctrl_right, text_right_key},
    TextKey{key::f2, wrap_key},           TextKey{key::f6, line_feed_key},
    TextKey{key::ctrl_f6, tabs_key},      TextKey{key::ctrl_enter, refused_key},
    TextKey{key::f8, choose_table_key},   TextKey{key::alt_f8, choose_table_key},
    TextKey{key::alt_f6, strings_key},
    TextKey{'*', refused_key},            TextKey{'[', refused_key},
    TextKey{']', refused_key},            TextKey{key::ins, refused_key},
    TextKey{key::alt_keypad_star, refused_key},
};

// Runs the view's own key; false when the key is not one.
bool run_text_key(std::uint16_t code) {
  for (const TextKey& entry : text_keys) {
    if (entry.key != code) continue;
    entry.action();
    return true;
  }
  return false;
}

void enter_text_view() {
  forget_row_starts();
  if (text_match_pending) {
    place_text_page(program.last_match.offset);
  } else {
    anchor_text_page();
  }
  publish_text_column();
}

void draw_text_view() {
  build_text_page();
  // The view has no cursor of its own: the page's first byte is the cursor, and the status line
  // drawn below shows it.
  current_file().cursor_offset = current_file().top_offset;
  const int match_at = text_match_pending ? first_match_column() : -1;
  text_match_pending = false;
  if (match_at >= 0) {
    const auto match_units = static_cast<std::uint32_t>(program.last_match.length / text_unit_size());
    set_text_column(match_column(match_at, match_units));
  } else {
    set_text_column(text_column());  // held to the range of the current line length
  }
  show_text_page();
  redraw_status_line();
}

int draw_text_now() {
  draw_text_view();
  return first_match_row();
}

void set_text_labels() {
  set_wrap_label(wrapped());
  set_tab_label(current_file().tabs != 0);
}

}  // namespace

int text_view(int mode) {
  const QuickLeave quick_leave;
  enter_text_view();
  bool draw = true;
  int next = mode;
  while (next == mode) {
    if (draw) draw_text_view();
    set_text_labels();
    const std::uint16_t key = read_view_key(&text_bar);
    draw = true;
    if (run_text_key(key)) continue;
    next = hand_to_dispatcher(mode, key, "Text");
    // Another command may have changed the file's bytes under the rows remembered.
    forget_row_starts();
    // Ctrl-End leaves the top at the end of the file and presses PgUp: the last page is drawn
    // only once PgUp has paged back.
    if (key == key::ctrl_end && pending_key_count() > 0) draw = false;
  }
  return next;
}

void install_text_view() {
  view_placements[1] = ViewPlacement{place_text_page, nullptr, place_text_page_end, draw_text_now};
}

}  // namespace vorn
