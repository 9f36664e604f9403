// Row starts of the Text view laid out lately: one run of offsets in order, each the start of
// the row after the one before it under one layout (the file, its table, the line length, the
// tabs and the line feed). Going back a row from a start in the run is a look-up, so paging back
// over a long line lays the line out once, and paging back retraces the rows paged forward.
// The stretch before a row found to hold no line start is kept as well, so that the look back
// for a line start over a line longer than it reaches reads each byte once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vorn {

// The start of the row before the row that starts at `top`, when the run holds both.
std::optional<std::uint64_t> known_row_before(std::uint64_t top);

// Whether the run holds `offset` as a row start.
bool known_row_start(std::uint64_t offset);

// Adds `starts` (ascending, each the row after the one before) to the run: they join it when
// they share a start with it, else they take its place.
void remember_row_starts(std::span<const std::uint64_t> starts);

// The lowest offset `from` such that no line starts in [from, end], as far as earlier looks
// for a line start found: `end` itself when none looked there.
std::uint64_t line_free_from(std::uint64_t end);

// Notes that no line starts in [from, to].
void remember_line_free(std::uint64_t from, std::uint64_t to);

// A count that moves on each time the run is emptied: rows laid out under one count were laid
// out under one layout, from the file's bytes as the view last read them.
std::uint64_t row_starts_epoch();

// Empties the run and the stretch without line starts: the file's bytes or what the rows depend on may have changed.
void forget_row_starts();

}  // namespace vorn
