/*
 * Edits one name or comment at a place through an input line. An existing entry is deleted and the
 * new text is added, the store's refusals become messages, and the keeping hooks hear of the
 * result. The cursor commands only pick the place: by the scope of the offset, or by the address a
 * slot holds.
 */
#include "names/name_commands.h"

#include <array>
#include <cstdio>
#include <string>

#include "console/error_beep.h"
#include "console/screen.h"
#include "exe/executable_state.h"
#include "file/file_hooks.h"
#include "names/name_keeping_hooks.h"
#include "names/name_lookup.h"
#include "names/name_store.h"
#include "ui/input_dialog.h"
#include "ui/messages.h"
#include "view_services/offset_text.h"

namespace vorn {
namespace {

constexpr unsigned replaced_entry_missing = 422;
constexpr unsigned no_memory_for_entry = 423;

// For example, a comment at local address d reads " Comment at offset .d "; the dot marks the
// local scope.
std::string edit_title(NameScope scope, std::uint64_t address, NameKind kind) {
  const std::string digits = address_digits(address, long_addresses());
  return format_text(" %s at offset %s%s ", kind == NameKind::comment ? "Comment" : "Name",
                     scope == NameScope::local ? "." : "", digits.c_str());
}

void report(NameResult result) {
  switch (result) {
    case NameResult::added: return;
    case NameResult::text_taken: show_message("Name already used"); return;
    case NameResult::address_taken: show_message("Offset already used"); return;
    case NameResult::no_memory: show_message("Error %u", no_memory_for_entry); return;
  }
}

}  // namespace

// The current text is the one at the very place edited (not what the views show through the
// display switch or the other scope), so that replacing it always finds it.
void edit_name_entry(NameScope scope, std::uint64_t address, NameKind kind) {
  names.discard_snapshots();
  const NameEntry* current = names.find_at(scope, address, kind);
  const std::string old_text = current != nullptr ? current->text : std::string();
  std::string text = old_text;
  // A zero from the dialog ends the edit with nothing changed.
  if (input_dialog(text, screen_cols - 2, static_cast<int>(longest_name_text), edit_title(scope, address, kind), "",
                   0, 0, false) == 0) {
    return;
  }
  if (current != nullptr) {
    // Names are unique by text, so a name is deleted by its text; a comment is deleted by its
    // place, and only while its text is still the old one.
    const bool deleted = kind == NameKind::comment ? names.delete_comment(scope, address, old_text)
                                                   : names.delete_name(old_text);
    if (!deleted) {
      show_message("Error %u", replaced_entry_missing);
      return;
    }
  }
  if (!text.empty()) report(names.add(scope, address, text, kind));
  // A refused new text still leaves the old one deleted: what is kept follows the store.
  if (current != nullptr || !text.empty()) {
    // The hook gets whatever the place now holds: null after a deletion or a refused text.
    call_hook(name_keeping_hooks.place_changed, scope, address, kind, names.find_at(scope, address, kind));
  }
}

void edit_name_at_offset(std::uint64_t offset, NameKind kind) {
  const NamePlace place = place_of_offset(offset);
  edit_name_entry(place.scope, place.address, kind);
}

void name_address_at(std::uint64_t offset) {
  std::uint64_t address = 0;
  // A slot that cannot be read gives a beep and no dialog.
  if (!read_image_pointer(offset, address)) {
    error_beep();
    return;
  }
  edit_name_entry(NameScope::local, address, NameKind::name);
}

}  // namespace vorn
