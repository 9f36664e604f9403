// The section table of a PE image: one row per section, Enter to the section's first byte in
// the file, Ctrl-Enter to its last mapped byte, F2 for its flags.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

inline constexpr std::int64_t section_table_escaped = -2;

// The text of row `index` (0-based) of the table.
std::string section_row_text(std::size_t index);
// The two columns of flag names of a section's Characteristics, as the F2 window shows them.
void collect_section_flags(std::uint32_t characteristics);

// Runs the table over the image model's sections. Returns a file offset to go to, or -2 for Esc.
std::int64_t run_section_table(std::size_t count);

}  // namespace vorn
