// The start of a C++ name's demangled text read straight from its mangled form, so that names
// can be put in the order of their demangled texts while only the few that start alike are
// demangled. It reads the forms of the Itanium C++ ABI that real libraries are mostly made of:
// nested and plain names, constructors and destructors, operators, ABI tags, the anonymous
// namespace, "std::" and the library's abbreviations, substitutions ("S_", "S0_"...), template
// arguments of types and integer literals, a function template's return type (written first)
// and template parameters ("T_"), parameters of built-in, named, pointer, reference and const
// types, member qualifiers, vtables, type information and thunks. At any other form (packs,
// function and array types, local names, expressions) the reading stops; what was written up
// to there is a true start, as text is written only where it is sure to stand.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

// Appends to `text` the start of what the C++ runtime's demangler makes of `mangled` (the
// whole "_Z..." name, without a "@" suffix); true when that is its whole text. Appends nothing
// for a form it does not read. Once `enough` bytes are appended the reading stops at the end
// of the next parameter: a start that long sets most names apart.
bool append_demangled_start(std::string_view mangled, std::string& text,
                            std::size_t enough = std::string::npos);

}  // namespace vorn
