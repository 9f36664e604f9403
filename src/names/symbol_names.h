// The file's symbols as the names layer shows them: the switch that hides them all, the
// switch between C++ names demangled (the start) and raw, each symbol's shown text (demangled
// once, when first shown, and kept), and the symbols in the order of their texts for the
// names menu. That order is found mostly from the start of each demangled text as its mangled
// form tells it, so that only names that start alike are demangled to place them. Both
// switches last for the whole run; the texts and the order go with the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "exe/file_symbols.h"

namespace vorn {

// Both switches as at start-up: symbols shown, demangled.
void reset_symbol_switches();
bool file_symbols_shown();
void toggle_file_symbols();
bool raw_symbol_names();
void toggle_raw_symbol_names();

// The open file's symbols (an empty table while no image is open), read from the file when
// first asked for: every use of them comes through here.
const FileSymbols& open_file_symbols();
// The symbol shown at an image address, or nullptr (none, or the file's symbols hidden).
const FileSymbol* shown_symbol_at(std::uint64_t address);
// A symbol's text as shown: demangled unless raw names are asked for.
const char* symbol_text(const FileSymbol& symbol);
// The symbols ordered by their texts as shown (demangled or raw) as the names menu compares
// texts.
std::span<const FileSymbol* const> symbols_by_text();
// The file is closed: its demangled texts and order go.
void forget_symbol_texts();

// A C++ name ("_Z...") demangled by the C++ runtime, a "@plt" or other "@" suffix kept as it
// is; any other name, and one the runtime cannot read, unchanged.
std::string demangled_name(std::string_view raw);

}  // namespace vorn
