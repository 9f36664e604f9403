// The file state: everything the program remembers about one file of the file ring, so that
// switching away and back restores its mode and position. It is a plain record, moved as a
// whole when the ring is reordered.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string_view>

namespace vorn {

inline constexpr std::uint64_t no_offset = ~std::uint64_t{0};
// Names and paths are held up to the system's PATH_MAX (the NUL included) and never cut short:
// a shorter name names another file.
inline constexpr std::size_t file_name_capacity = PATH_MAX;
inline constexpr std::size_t longest_path = file_name_capacity - 1;

// Offsets added to file offsets wherever they are shown or typed.
struct OffsetBase {
  std::array<std::int64_t, 8> slots{};
  std::int64_t active = 0;
  std::int32_t next_slot = 0;
};

// The entry of the table list that reads the bytes as UTF-8 ("As Is" is entry 0, the loaded
// tables and UTF-16 follow it).
inline constexpr std::int32_t utf8_table_entry = 1;

// How bytes are shown as characters (code page, character width and translation table).
struct CodePageRecord {
  std::int32_t table_index = 0;
  std::int32_t character_width = 1;  // 2 for UTF-16
  std::int32_t code_page = 1;
  std::int32_t parity = 0;  // UTF-16: 0 even, 1 odd code units
};

// A place in a view that the jump stack, bookmarks and jump labels return to. A position
// whose top offset is all ones is empty.
struct ViewPosition {
  std::uint64_t top_offset = ~std::uint64_t{0};
  std::uint64_t cursor_offset = 0;
  std::uint64_t match_offset = ~std::uint64_t{0};  // last search match; all ones: none
  std::uint32_t text_line_state = 0;                // Text view line state; 0 elsewhere
  std::uint32_t mode_index = 0;                     // view mode minus 1
  std::uint32_t match_length = 0;
  std::uint32_t decode_bits = 16;

  bool empty() const { return top_offset == ~std::uint64_t{0}; }
};

// The eight bookmarks of one mode and the current one (-1: none).
struct BookmarkSet {
  std::int32_t current = -1;
  std::array<ViewPosition, 8> slots{};
};

enum class LineFeed : std::int32_t { cr_lf = 0, cr = 1, lf = 2, null = 3 };

struct FileState {
  std::array<char, file_name_capacity> file_name{};
  OffsetBase offset_base;
  std::uint64_t buffer_start = 0;  // file offset of window byte 0
  std::uint64_t buffer_end = 0;    // file offset just past the last valid window byte
  std::uint64_t top_offset = 0;    // first byte shown at the top of the view
  std::uint64_t page_end = 0;      // just past the last byte drawn on the page
  std::uint64_t cursor_offset = 0;
  std::uint32_t text_line_state = 0;   // the Text view's line position
  std::uint64_t block_start = 0;
  std::uint64_t block_end = 0;
  std::uint8_t block_state = 0;  // 0 none, 1 being marked, 2 marked
  std::uint32_t mode = 0;        // 1 Text, 2 Hex, 3 Decode
  LineFeed line_feed = LineFeed::cr_lf;
  std::int32_t wrap = 0;      // Text view: non-zero wraps lines
  std::int32_t tabs = 0;      // Text view: non-zero expands tabs
  std::int32_t decode_bits = 16;  // instruction width of the Decode view
  std::int32_t decode_automatic = 0;  // non-zero: the width follows the region of the file
  CodePageRecord code_page;
  std::int32_t address_display = 0;  // offsets of an executable shown as image addresses
  std::uint8_t marked = 0;           // marked in the file history
  std::uint8_t earlier_run = 0;      // kept from an earlier run and not opened in this one yet
  std::uint64_t file_size = 0;       // the size at the last opening: the history's offset width
  std::uint8_t detection_message_seen = 0;  // a message box was requested during detection
  std::array<BookmarkSet, 3> bookmarks{};    // one set each for Text, Hex and Decode
  std::array<ViewPosition, 32> jump_stack{};  // earlier places, entry 0 the most recent
  std::int32_t jump_top = -1;                 // index of the top entry; -1 when empty
  ViewPosition search_hit;                    // where the last search moved the view; empty: none

  std::string_view name() const { return std::string_view(file_name.data()); }
  // False, and the name left as it was, for a name longer than longest_path.
  bool set_name(std::string_view name);
};

}  // namespace vorn
