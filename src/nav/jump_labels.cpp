/*
 * Keeps the Decode view's jump labels and follows them. While a page is decoded, add_jump_label
 * gives each in-file target one entry, shared by targets with the same offset and kind, and
 * returns the marker for the instruction line. show_target_marks then puts label characters beside
 * lines that are targets. follow_label maps a typed key to an entry, pushes the current place and
 * restores the entry's view; '0' pops the jump stack instead. Once max_jump_labels entries exist,
 * new targets get no label.
 */
#include "nav/jump_labels.h"

#include <algorithm>
#include <string_view>

#include "console/screen.h"
#include "records/file_ring.h"
#include "records/settings.h"
#include "view_services/view_position.h"
#include "file/file_context.h"
#include "nav/jump_stack.h"
#include "ui/messages.h"

namespace vorn {

JumpLabelTable jump_labels;
bool jump_labels_frozen = false;

namespace {

// Returned when a key is refused, so the Decode view stays.
constexpr int decode_mode = 3;
constexpr char arrow_down = 0x19;
constexpr char arrow_up = 0x18;
// Drawn when more than one label targets the same line.
constexpr char shared_mark = '*';

// The label characters: the jump label list without its first character ('0' means back).
char label_character(int index) { return settings.jump_label_characters[static_cast<std::size_t>(index) + 1]; }

// The text is cut to the marker's 8 characters.
JumpMarker marker(std::string_view text, int index) {
  JumpMarker result;
  result.index = index;
  result.length = std::min(text.size(), result.text.size());
  std::copy_n(text.begin(), result.length, result.text.begin());
  return result;
}

// Returns the entry with the same target and kind (mode_index holds kind - 1). Otherwise it adds
// one at the target with the current file's decode_bits, or returns -1 when the table is full.
int find_or_add(int kind, std::uint64_t target) {
  for (int i = 0; i < jump_labels.count; ++i) {
    const ViewPosition& entry = jump_labels.entries[static_cast<std::size_t>(i)];
    if (entry.cursor_offset == target && static_cast<int>(entry.mode_index) + 1 == kind) return i;
  }
  if (jump_labels.count == max_jump_labels) return -1;
  ViewPosition& entry = jump_labels.entries[static_cast<std::size_t>(jump_labels.count)];
  entry = ViewPosition{};
  entry.top_offset = target;
  entry.cursor_offset = target;
  entry.mode_index = static_cast<std::uint32_t>(kind - 1);
  entry.decode_bits = static_cast<std::uint32_t>(current_file().decode_bits);
  return jump_labels.count++;
}

// The Cyrillic capitals of CP866 on the three letter rows of the Russian layout, in order, and
// the Latin letters on the same keys.
constexpr std::string_view russian_letters =
    "\x89\x96\x93\x8A\x85\x8D\x83\x98\x99\x87"  // Й Ц У К Е Н Г Ш Щ З
    "\x94\x9B\x82\x80\x8F\x90\x8E\x8B\x84"      // Ф Ы В А П Р О Л Д
    "\x9F\x97\x91\x8C\x88\x92\x9C";             // Я Ч С М И Т Ь
constexpr std::string_view latin_letters = "QWERTYUIOPASDFGHJKLZXCVBNM";
static_assert(russian_letters.size() == latin_letters.size());

// Folds ASCII lower case, and moves 0xA0–0xAF onto 0x80–0x8F and 0xE0–0xEF onto 0x90–0x9F, so a
// lower-case key finds its entry in russian_letters.
std::uint8_t upper_case(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 'A');
  if (c >= 0xA0 && c <= 0xAF) return static_cast<std::uint8_t>(c - 0xA0 + 0x80);
  if (c >= 0xE0 && c <= 0xEF) return static_cast<std::uint8_t>(c - 0xE0 + 0x90);
  return c;
}

// A key typed on the Russian layout becomes the Latin letter of the same key.
char latin_of(std::uint8_t c) {
  const auto at = russian_letters.find(static_cast<char>(c));
  if (at == std::string_view::npos) return static_cast<char>(c);
  return latin_letters[at];
}

}  // namespace

void clear_jump_labels() { jump_labels = JumpLabelTable{}; }

JumpMarker add_jump_label(int kind, std::uint64_t target, std::uint64_t instruction_offset) {
  if (jump_labels_frozen) return {};
  // A target past the end gets no entry. Code targets still get " --X" with index -1; data targets
  // get no marker.
  if (target > file_context.file_size) return kind == decode_mode ? marker(" --X", -1) : JumpMarker{};
  const int index = find_or_add(kind, target);
  if (index < 0) return {};
  // The arrow points down for a target after the instruction and up otherwise, including a jump to
  // the instruction itself.
  const char text[] = {' ', '-', '-', target > instruction_offset ? arrow_down : arrow_up, label_character(index)};
  return marker(std::string_view(text, sizeof text), index);
}

int follow_label(std::uint16_t key) {
  // Keys above 0xFF cannot match a label character.
  if (key > 0xFF) {
    error_beep();
    return decode_mode;
  }
  const char typed = latin_of(upper_case(static_cast<std::uint8_t>(key)));
  // Checked before the lookup, so '0' always goes back.
  if (typed == '0') return pop_position(decode_mode);
  const auto at = settings.jump_label_characters.find(typed);
  // The position in the list minus one, matching label_character; the list's first character gives
  // -1 and is refused.
  const int index = at == std::string_view::npos ? -1 : static_cast<int>(at) - 1;
  if (index < 0 || index >= jump_labels.count) {
    error_beep();
    return decode_mode;
  }
  // The current place is pushed first, so '0' returns here.
  push_position();
  return restore_view_position(jump_labels.entries[static_cast<std::size_t>(index)], decode_mode);
}

void show_target_marks(std::span<const std::uint64_t> line_starts, std::uint64_t page_end) {
  if (!is_on(settings.target_marks) || line_starts.empty()) return;
  const std::uint64_t first = line_starts.front();
  for (std::size_t line = 0; line < line_starts.size(); ++line) {
    char mark = 0;
    for (int i = 0; i < jump_labels.count; ++i) {
      const std::uint64_t target = jump_labels.entries[static_cast<std::size_t>(i)].cursor_offset;
      // Only a target equal to a line's start marks that line.
      if (target < first || target >= page_end || target != line_starts[line]) continue;
      mark = mark == 0 ? label_character(i) : shared_mark;
    }
    if (mark == 0) continue;
    const int row = 1 + static_cast<int>(line);
    put_char(row, screen_cols - 1, static_cast<std::uint8_t>(mark));
    set_attr(row, screen_cols - 1, 1, palette_colour(palette_index::jump_label));
  }
}

}  // namespace vorn
