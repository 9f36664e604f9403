/*
 * Forwards the placement requests of a mode to its entry in the placement table, skipping any
 * entry or hook that is missing.
 */
#include "view_services/show_offset.h"

#include "records/file_ring.h"

namespace vorn {

std::array<ViewPlacement, 4> view_placements{};

namespace {

// Null for a mode outside the table's four entries, so a bad mode does nothing.
const ViewPlacement* placement_of(int mode) {
  if (mode < 0 || mode >= static_cast<int>(view_placements.size())) return nullptr;
  return &view_placements[static_cast<std::size_t>(mode)];
}

}  // namespace

void show_offset(int mode, std::uint64_t offset) {
  // The cursor is set even when the mode has no placement to follow it.
  current_file().cursor_offset = offset;
  const ViewPlacement* placement = placement_of(mode);
  if (placement != nullptr && placement->place != nullptr) placement->place(offset);
}

int top_at_cursor(int mode) {
  current_file().top_offset = current_file().cursor_offset;
  const ViewPlacement* placement = placement_of(mode);
  if (placement != nullptr && placement->realign_top != nullptr) placement->realign_top();
  return mode;
}

void place_at_end(int mode) {
  const ViewPlacement* placement = placement_of(mode);
  if (placement != nullptr && placement->place_end != nullptr) placement->place_end();
}

int draw_view_page(int mode) {
  const ViewPlacement* placement = placement_of(mode);
  // Also -1 for a mode outside the table.
  return placement != nullptr && placement->draw_page != nullptr ? placement->draw_page() : -1;
}

}  // namespace vorn
