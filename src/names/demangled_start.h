// The start of a C++ name's demangled text read straight from its mangled form, so that names
// can be put in the order of their demangled texts while only the few that start alike are
// demangled. It reads the common forms of the Itanium C++ ABI: a name made of plain names
// ("_ZN4llvm5APInt4sdivE..." starts "llvm::APInt::sdiv("), constructors and destructors,
// "std::", a function without parameters whole ("...Ev" is "()", " const" for "K"), data names
// whole, and vtables and type information ("vtable for ", "typeinfo for ", "typeinfo name
// for ") up to their first template arguments. Anything else stops the reading: a function name
// with template arguments may have its return type in front, so there nothing is known.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// Appends to `text` the start of what the C++ runtime's demangler makes of `mangled` (the
// whole "_Z..." name, without a "@" suffix); true when that is its whole text. Appends nothing
// for a form it does not read.
bool append_demangled_start(std::string_view mangled, std::string& text);

}  // namespace vorn
