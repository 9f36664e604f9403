// The movement keys of the Decode view, worked on the top and cursor offsets with the line
// table of the page last drawn. Lines have no fixed length, so moving up decodes backwards
// with back_up and moving down takes the starts the page recorded.
#pragma once

#include <cstdint>
#include <span>

namespace vorn {

// A key of the view and what it does.
struct DecodeKeyAction {
  std::uint16_t key;
  void (*action)();
};

// Runs the action of `key` in `table`; false when the table has none.
bool run_decode_key(std::span<const DecodeKeyAction> table, std::uint16_t key);

// Moves by a movement key; false when the key is not one.
bool move_in_decode_view(std::uint16_t key);

}  // namespace vorn
