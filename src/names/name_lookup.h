// What the views ask of the names: the name or comment of a file offset or an image address,
// the "&" name of a pointer an operand holds, and the display switch that hides them all. A
// place the user named shows the user's name; else a place with an image address shows the
// file's symbol there (symbol_names.h), unless the file's symbols are hidden.
#pragma once

#include <cstdint>
#include <string>

#include "names/name_entry.h"

namespace vorn {

// The switch is on after each detection and whenever the kind at the cursor changes; Alt-F11
// in the Decode view toggles it.
bool names_shown();
void show_names(bool on);
void toggle_names_display();
// A file was opened or reloaded and detected: names are shown again.
void names_file_detected();
// The file is closed: its names and comments go with it.
void clear_names();

// The entry of `kind` for a file offset: the local one at its image address when it has one,
// else the global one. nullptr when there is none or names are hidden.
const char* name_at_offset(std::uint64_t offset, NameKind kind);
// The same without the file's symbols: the user's entry or nullptr.
const char* users_name_at_offset(std::uint64_t offset, NameKind kind);
// The entry of `kind` for an image address: the local one, else the global one at its offset.
const char* name_at_address(std::uint64_t address, NameKind kind);
// "&" and the name of the address that the slot at `position` holds (a file offset, or an
// image address when `is_address`); empty when there is none. Only for image code and
// operands of the image's slot size (a doubleword in PE32, a quadword in PE32+).
std::string pointer_name(std::uint64_t position, bool is_address, int operand_size);


// Where an entry of the cursor belongs: local at the image address while addresses are shown
// as such, else global at the offset.
struct NamePlace {
  NameScope scope = NameScope::global;
  std::uint64_t address = 0;
};
NamePlace place_of_offset(std::uint64_t offset);

// Hands the views the lookups above.
void install_names();

}  // namespace vorn
