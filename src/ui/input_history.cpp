/*
 * Keeps each input history as a list of entries of fixed length, newest first, with empty strings
 * filling the unused tail. The length is the history's capacity from history_shapes, and adding
 * keeps it unchanged. add_to_history moves a repeated text to the front instead of keeping it
 * twice, and passes each added entry to the history_entry_added hook when one is set.
 * history_entries and the menus read the entries up to the first empty one.
 */
#include "ui/input_history.h"

#include <algorithm>

#include "ui/input_history_hooks.h"
#include "ui/list_window.h"
#include "ui/messages.h"

namespace vorn {

namespace {

std::array<InputHistory, history_count> empty_histories() {
  std::array<InputHistory, history_count> histories;
  for (std::size_t h = 0; h < histories.size(); ++h)
    histories[h].entries.assign(static_cast<std::size_t>(history_shapes[h].capacity), {});
  return histories;
}

const HistoryShape& shape(int history) { return history_shapes[static_cast<std::size_t>(history)]; }

// The longest text an entry holds: a pattern entry keeps two digits for each of its 20 bytes.
std::size_t entry_text_limit(int history) {
  const HistoryShape& s = shape(history);
  // A pattern entry holds up to 40 characters; any other holds its entry size less one.
  return s.pattern ? std::size_t{40} : static_cast<std::size_t>(s.entry_size - 1);
}

std::vector<std::string>& entries_of(int history) {
  return input_histories[static_cast<std::size_t>(history)].entries;
}

}  // namespace

std::array<InputHistory, history_count> input_histories = empty_histories();
void (*history_entry_added)(int history, std::string_view entry) = nullptr;

bool valid_history(int history) { return history >= 0 && history < history_count; }

void reset_histories() { input_histories = empty_histories(); }

void add_to_history(int history, std::string_view text) {
  if (text.empty() || !valid_history(history)) return;
  std::vector<std::string>& entries = entries_of(history);
  // The text is cut before the comparison, so texts that differ only past the limit count as
  // equal.
  const std::string entry(text.substr(0, entry_text_limit(history)));
  // An equal entry among all but the last is taken out; the last one drops off anyway.
  const auto searched_end = entries.end() - 1;
  const auto same = std::find(entries.begin(), searched_end, entry);
  // Erasing the copy and appending a blank keeps the length, so the pop_back below drops that
  // blank. With capacity 3 holding A, B, C, adding B gives A, C, blank, then A, C, then B, A, C.
  if (same != searched_end) {
    entries.erase(same);
    entries.emplace_back();
  }
  // Without a copy, the oldest entry, or a trailing blank, is dropped to make room.
  entries.pop_back();
  entries.insert(entries.begin(), entry);
  // The hook receives the entry as stored, already cut to the limit.
  if (history_entry_added != nullptr) history_entry_added(history, entry);
}

std::vector<std::string_view> history_entries(int history) {
  std::vector<std::string_view> texts;
  if (!valid_history(history)) return texts;
  for (const std::string& entry : entries_of(history)) {
    if (entry.empty()) break;
    texts.push_back(entry);
  }
  return texts;
}

bool choose_from_history(int history, std::string& text) {
  if (!valid_history(history)) {
    show_message("No history exists");
    return false;
  }
  const std::vector<std::string_view> texts = history_entries(history);
  // The menu is as wide as an entry's longest text.
  const int chosen = simple_menu(texts, " History ", shape(history).entry_size - 1);
  // Any choice outside the list leaves `text` unchanged.
  if (chosen < 0 || chosen >= static_cast<int>(texts.size())) return false;
  text = texts[static_cast<std::size_t>(chosen)];
  return true;
}

int history_menu(int history, std::string& text) {
  choose_from_history(history, text);
  // Returns the text's length whether or not a choice was made, so a cancelled menu gives the old
  // text's length.
  return static_cast<int>(text.size());
}

}  // namespace vorn
