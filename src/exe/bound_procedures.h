// Functions looked up by name in libraries loaded at run time, kept in a cache of two entries
// for the whole run: a library stays loaded until the program ends.
#pragma once

#include <string_view>

namespace vorn {

inline constexpr std::size_t bound_procedure_limit = 2;

// The address of `function` in `library` (names compared without regard to case), or nullptr:
// a library that does not load adds nothing; a function it lacks is remembered as missing; a
// third pair is not looked up.
void* bound_procedure(std::string_view library, std::string_view function);

// Lets go of every loaded library (at program exit).
void release_bound_procedures();

}  // namespace vorn
