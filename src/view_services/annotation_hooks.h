// What the views show beside the bytes and that later subsystems know: names and comments of
// offsets, and the bytes that DOS relocations patch. Each subsystem installs its lookup at
// start-up; until then there is nothing to show.
#pragma once

#include <cstdint>

namespace vorn {

struct AnnotationHooks {
  // The name or comment of an offset, or nullptr.
  const char* (*name_at)(std::uint64_t offset) = nullptr;
  // The user's own name of an offset, or nullptr: the file's symbols are not looked at (nor
  // read from the file, which can take long).
  const char* (*users_name_at)(std::uint64_t offset) = nullptr;
  const char* (*comment_at)(std::uint64_t offset) = nullptr;
  // True for a byte that a DOS relocation patches.
  bool (*is_fixup_byte)(std::uint64_t offset) = nullptr;
};

extern AnnotationHooks annotation_hooks;

inline const char* name_at(std::uint64_t offset) {
  return annotation_hooks.name_at != nullptr ? annotation_hooks.name_at(offset) : nullptr;
}
inline const char* users_name_at(std::uint64_t offset) {
  return annotation_hooks.users_name_at != nullptr ? annotation_hooks.users_name_at(offset) : nullptr;
}
inline const char* comment_at(std::uint64_t offset) {
  return annotation_hooks.comment_at != nullptr ? annotation_hooks.comment_at(offset) : nullptr;
}
inline bool is_fixup_byte(std::uint64_t offset) {
  return annotation_hooks.is_fixup_byte != nullptr && annotation_hooks.is_fixup_byte(offset);
}

}  // namespace vorn
