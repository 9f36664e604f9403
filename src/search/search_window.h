// The search window: two linked fields over one pattern (characters and hexadecimal byte
// pairs), or one field of characters when the view shows 16-bit text; wildcard bytes, the
// pattern history, the clipboard, and the keys that change the search options. The replace
// window edits its two patterns with the same field editor.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "matching/pattern_search.h"
#include "ui/windows.h"

namespace vorn {

// The pattern being edited: two upper-case hexadecimal digits a byte, "??" for a wildcard byte.
struct PatternText {
  std::string digits;
  std::size_t byte_count() const { return digits.size() / 2; }
};

// The bytes and wildcard mask of a digit text.
SearchPattern pattern_of_digits(std::string_view digits);

// The internal key that takes the view back to the saved hit position.
inline constexpr std::uint16_t return_to_hit_key = 0xFFE4;

enum class SearchWindowEnd { confirmed, cancelled, went_to_hit };

// The search window over the current search pattern; on Enter the pattern, its field flag
// and its prepared form are stored. F5 ends it and, when a hit position was saved, sends the
// key that returns there.
SearchWindowEnd search_dialog(int mode);

// Where the fields of one pattern stand in a window.
struct PatternFieldRows {
  int character_row = 0;
  int hex_row = 0;
  int field_column = 0;
  int status_row = -1;  // the row of the search options above the fields; -1 none
  int status_column = 0;  // the status text is centred on this column
  bool single_field = false;
};

// The fields of a pattern whose lines begin `first_line` lines into the window at `place`.
PatternFieldRows pattern_rows(const WindowPlace& place, int first_line, bool single_field);
// Before the first pattern is confirmed, the field follows the view: characters in Text,
// hexadecimal in Hex and Decode.
void preset_field_flag(int mode);
// Opens a pattern window with its label lines (the cursor is saved; close_window and
// restore_cursor end it) and returns where it stands.
WindowPlace open_pattern_window(std::span<const std::string_view> lines, int width);
// True when the window of `mode` has one field of 16-bit characters.
bool single_field_form(int mode);

enum class FieldEnd { editing, confirmed, cancelled, went_to_hit };

// Draws a pattern's fields; the active field of an edited pattern in the field colour.
void draw_pattern_fields(const PatternFieldRows& form, std::string_view digits, bool hex_field, bool active);
// Edits `digits` in the fields until Enter, Esc or F5; `hex_field` says where editing starts
// and is left where it ended. A search pattern cannot begin with a wildcard byte.
FieldEnd edit_pattern_field(const PatternFieldRows& form, std::string& digits, bool& hex_field, bool search_field,
                            int history);
// Puts a confirmed pattern at the head of a pattern history and returns its bytes and mask.
SearchPattern remember_pattern(int history, std::string_view digits);
// Stores a confirmed search pattern: history, field flag, its 16-bit form when the window has
// one field, and its prepared form.
void store_search_pattern(std::string_view digits, bool hex_field, bool single_field);
// A pattern of characters converted to the 16-bit units of the code page.
SearchPattern wide_pattern(const SearchPattern& narrow);

// The text of the search options shown above the fields; '\a' switches the colour.
std::string search_status_text(bool hex_field);

}  // namespace vorn
