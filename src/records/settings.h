// The built-in settings: one constant record of one-byte options and a few texts and tables.
// The program keeps no settings file; every behaviour that a setting chooses reads it here.
// A letter option tested against 'Y' counts as on only for 'Y'.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vorn {

struct Settings {
  char beep = 'Y';                      // the error beep sounds only for 'Y'
  char position_bar = 'L';              // 'L' bar in the first column, 'R' in the last, 'P' a percentage
  char start_mode = 'T';                // mode of a new file: 'C' Decode, 'H' Hex, else Text
  char wrap = 'A';                      // 'Y', 'N' or 'A' (by content)
  char tabs = 'A';                      // 'Y', 'N' or 'A' (by content)
  std::uint8_t horizontal_jump = 20;    // columns the Text view scrolls sideways per step
  char line_feed = 'A';                 // 'A' detect, else the line-feed number
  char automatic_decode_width = 'Y';    // the instruction width of a new file follows its region
  char discard_type_ahead = 'Y';        // a held navigation key's waiting auto-repeat is dropped
  char address_display = 'L';           // 'L': a new file shows image addresses
  std::uint8_t default_table = 0;       // translation table index of a new file
  char browser_reverse_order = 'N';     // the file browser starts sorting backwards
  char browser_hidden_files = 'N';      // the file browser starts with hidden and system files
  char reread_on_entry = 'N';           // the file browser scans the directory on every entry
  char browser_size_units = 'N';        // the file browser starts with sizes in units
  char inherit_view = 'N';              // a newly added file keeps the current file's view state
  std::uint8_t decode_width = 16;       // instruction width of a new file
  std::uint8_t default_radix = 16;      // radix of numbers without a suffix
  char confirmations = 'Y';             // confirm_action asks only for 'Y'
  std::uint8_t bytes_column = 15;       // instruction bytes per Decode line at start
  std::int8_t edit_insert = 0;          // line editor start: 0 overwrite, -1 insert
  std::int8_t ring_insert = 0;          // file ring insert flag start: 0 overwrite
  char decode_colouring = 'Y';          // Decode lines coloured by operand kind
  char detection_messages = 'R';        // 'Y' suppress during detection, 'R' once per file
  std::uint8_t minimum_text_length = 4; // shortest run of characters taken as a text
  char read_error_question = 'N';       // 'N': a read error asks whether to go on
  char quit_confirmation = 'A';         // 'Y' always ask, 'A' after three Esc, else never
  char cursor_shape = 'N';              // 'Y' swaps the large and small cursor
  char short_numbers = 'Y';             // start value of the Decode option
  char hex_separator = '-';             // separator character of the Hex view
  char target_marks = 'Y';              // jump-label marks in the Decode view
  char strings_offsets = 'N';           // the strings listing shows offsets from the start
  char signed_immediates = 'N';         // start value of the Decode option
  char signed_displacements = 'Y';      // start value of the Decode option
  char show_names = 'Y';                // the Hex view shows the name at the cursor
  char show_marked_block = 'N';         // block-length indicator also while marked
  char quiet_search = 'Y';              // no messages or retry prompts in a search across files
  char nop_runs = 'Y';                  // start value of the decoder's NOP-run option
  char search_keys = 'N';               // Ctrl-F7 and Shift-F7 exchange meanings and labels
  std::uint8_t info_flags = 0x00;       // bit 7: the information screen shows the window range

  std::uint8_t default_code_page = 1;  // code page of a new file (1: the OEM code page)
  std::string_view jump_label_characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string_view return_separator = " -^-^-^-^-^-^-^-^-^-^-^-^-^-^-^-";

  // The 42 colours, referred to by index (see palette_index below for the named ones).
  std::array<std::uint8_t, 42> palette = {
      0x1B, 0x71, 0x5E, 0x1E, 0x1D, 0x4E, 0x2E, 0x70, 0x07, 0x30,  // 0-9
      0x37, 0x02, 0x70, 0x7F, 0x3F, 0x30, 0x31, 0x0F, 0x20, 0x2E,  // 10-19
      0x0F, 0x70, 0x50, 0x5F, 0x0F, 0x0E, 0x5E, 0x1B, 0x1A, 0x1D,  // 20-29
      0x1E, 0x17, 0x1F, 0x13, 0xCF, 0x2F, 0x13, 0x16, 0x31, 0x34,  // 30-39
      0x35, 0x60};                                                 // 40-41
};

inline constexpr Settings settings{};

// Palette entries by use.
namespace palette_index {
inline constexpr int view_text = 0;
inline constexpr int view_cursor = 1;
inline constexpr int hex_block = 2;
inline constexpr int goto_input = 3;
inline constexpr int message_window = 5;
inline constexpr int processing_window = 6;
inline constexpr int status_line = 7;
inline constexpr int key_numbers = 8;
inline constexpr int key_available = 9;
inline constexpr int key_unavailable = 10;
inline constexpr int position_bar = 11;
inline constexpr int dialog_window = 12;
inline constexpr int input_field = 14;
inline constexpr int list_frame = 15;
inline constexpr int list_item = 16;
inline constexpr int list_selected = 17;
inline constexpr int help_frame = 18;
inline constexpr int help_text = 19;
inline constexpr int help_selected = 20;
inline constexpr int hex_names = 21;
inline constexpr int decode_first = 27;  // 27-33: Decode line colouring
inline constexpr int fixup_bytes = 36;
inline constexpr int jump_label = 37;
inline constexpr int strings_first = 38;  // 38-40: kinds of text in the strings listing
inline constexpr int decode_highlight = 41;
}  // namespace palette_index

inline constexpr std::uint8_t palette_colour(int index) { return settings.palette[index]; }

// True when a letter option is on ('Y').
inline constexpr bool is_on(char option) { return option == 'Y'; }

}  // namespace vorn
