// The line editor: every typed input of the program is edited in a field of one screen row,
// with insert or overwrite, the clipboard, an input history and the conventions of the number
// fields (a sign or prefix first, a suffix 'h', 't' or '%' last, '$' for the calculator's last
// result).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorn {

struct Keybar;

// Flags of a line editor record. Bits 0-3 choose the characters accepted at position 0 besides
// the digits (first_character_sets).
namespace edit_flag {
inline constexpr std::uint32_t first_set_mask = 0x0F;
inline constexpr std::uint32_t any_character = 0x10;
inline constexpr std::uint32_t percent_suffix = 0x800;
inline constexpr std::uint32_t h_suffix = 0x1000;
inline constexpr std::uint32_t t_suffix = 0x2000;
inline constexpr std::uint32_t keep_translation = 0x4000;
inline constexpr std::uint32_t dollar_result = 0x8000;
// The text is UTF-8: typed and pasted characters go in as their UTF-8 bytes, the cursor and
// the editing keys move over whole characters, the length limit counts bytes.
inline constexpr std::uint32_t utf8_text = 0x10000;
}  // namespace edit_flag

inline constexpr std::string_view first_character_sets[] = {
    "aAbBcCdDeEfF+-.0987654321", "*+-", "*", ".+-", "-"};

// edit_line results besides a callback's.
namespace edit_result {
inline constexpr int escaped = 0;
inline constexpr int entered = 1;
inline constexpr int ctrl_entered = 2;
inline constexpr int end_key = 3;
}  // namespace edit_result

// A callback's answer that keeps the editing going.
inline constexpr int edit_keep_going = -1;

// The line editor record: one per input purpose, kept by its owner so that a field opened
// again starts where it was left.
struct LineEditorRecord {
  std::uint32_t flags = 0;
  bool file_pick = false;  // F9 fills the field with a file chosen in the file browser
  int history = -1;        // input history that Enter adds to and PgDn offers; -1 none
  const Keybar* keybar = nullptr;  // nullptr: Help on F1 and Files on F9 as the record allows
  std::string_view help_section;   // empty: F1 does nothing
  std::span<const std::uint16_t> end_keys;       // end the editing with edit_result::end_key
  std::span<const std::uint16_t> callback_keys;  // passed to callback
  int (*callback)(std::uint16_t key, int row, int column) = nullptr;
  std::uint16_t ending_key = 0;  // the end key that ended the last editing
  int cursor_position = -1;      // where the cursor starts (-1: on the last character)
};

// Edits `text` (at most `max_length` characters) in a field of `width` cells at (row, column).
// Returns an edit_result or the callback's answer; `text` holds the edited text in every case.
int edit_line(int row, int column, std::string& text, int width, int max_length, std::uint8_t attr,
              std::uint8_t attr_after, LineEditorRecord& record);

// What the editor needs of the code-page layer and the file browser, which lie above it; they
// install their functions at start-up. Without them characters pass unchanged and F9 beeps.
struct LineEditorHooks {
  // Turn the display and input translation of the views off and on again.
  void (*suspend_translation)() = nullptr;
  void (*resume_translation)() = nullptr;
  // A byte as the views show it, a typed character as the views take it.
  std::uint8_t (*display_char)(std::uint8_t byte) = nullptr;
  std::uint8_t (*keyboard_char)(std::uint8_t character) = nullptr;
  // The file browser in pick mode: true with the chosen name in `name`.
  bool (*pick_file)(std::string& name) = nullptr;
};
extern LineEditorHooks line_editor_hooks;

std::uint8_t editor_display_char(std::uint8_t byte);
std::uint8_t editor_keyboard_char(std::uint8_t character);

// A typed key (a console character or key::typed_text) as the UTF-8 bytes of the character it
// stands for.
std::string typed_utf8(std::uint16_t code);

}  // namespace vorn
