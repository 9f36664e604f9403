// The page of the Text view: the page buffer built from the top offset, its slice shown on the
// screen, and the placements that put a given offset on the page.
#pragma once

#include <array>
#include <cstdint>

#include "console/screen.h"
#include "views/text_rows.h"

namespace vorn {

struct TextPage {
  std::array<TextRow, max_screen_rows> rows{};
  // Where each row of the last build starts, and after the last row the page's end.
  std::array<std::uint64_t, max_screen_rows + 1> row_offsets{};
  std::uint64_t next_row_offset = 0;  // where the second row starts, after the last build
};

extern TextPage text_page;

// Set by a search that has just found a match: the view places its page on the match and
// scrolls sideways to it once.
extern bool text_match_pending;

// The offset moved onto a code unit of the file's parity (unchanged for bytes).
std::uint64_t align_text_unit(std::uint64_t offset);

// Builds the page from the current file's top offset: the rows, row_offsets, next_row_offset
// and page_end. A page of UTF-8 rows takes the rows it shares with the page built before it
// from that page, when nothing the rows depend on has changed since.
void build_text_page();
// Copies each row's slice from the scroll column to the view rows of the screen image.
void show_text_page();
// The last column holding a non-space character in any row; -1 when there is none.
int last_used_column();
// The first column shown in the cursor colour (the last match), scanning from the top row;
// -1 when there is none.
int first_match_column();
// The first row showing a byte in the cursor colour (the last match); -1 when there is none.
int first_match_row();

// Puts the row of `target` in the middle of the page; the cursor becomes `target`.
void place_text_page(std::uint64_t target);
// The top offset at the row of the cursor, without moving up: the view's start.
void anchor_text_page();
// The last page: the top offset at the end of the file and PgUp pressed, so that the view
// pages back from the end before it draws.
void place_text_page_end();

}  // namespace vorn
