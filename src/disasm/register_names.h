// The register names of the instruction text, one row of 16 per register kind, indexed by the
// register number. Names of registers that do not exist are written in upper case, and
// numbers out of range as '?'.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace vorn {

inline constexpr std::array<std::string_view, 16> segment_names = {
    "es", "cs", "ss", "ds", "fs", "gs", "?s", "?s", "?s", "?s", "?s", "?s", "?s", "?s", "?s", "?s"};
// Registers 8 to 15 exist only in 64-bit code, reached through the REX prefix.
inline constexpr std::array<std::string_view, 16> byte_names = {
    "al", "cl", "dl", "bl", "ah", "ch", "dh", "bh",
    "r8b", "r9b", "r10b", "r11b", "r12b", "r13b", "r14b", "r15b"};
inline constexpr std::array<std::string_view, 16> word_names = {
    "ax", "cx", "dx", "bx", "sp", "bp", "si", "di",
    "r8w", "r9w", "r10w", "r11w", "r12w", "r13w", "r14w", "r15w"};
inline constexpr std::array<std::string_view, 16> dword_names = {
    "eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi",
    "r8d", "r9d", "r10d", "r11d", "r12d", "r13d", "r14d", "r15d"};
inline constexpr std::array<std::string_view, 16> qword_names = {
    "rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
    "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15"};
// The byte registers 4 to 7 of an instruction with a REX prefix, numbered from
// rex_byte_register_first by the decoder so that the text tells them from ah, ch, dh and bh.
inline constexpr std::array<std::string_view, 4> rex_byte_names = {"spl", "bpl", "sil", "dil"};
// The instruction pointer as the base of a RIP-relative address (EIP with 0x67).
inline constexpr std::array<std::string_view, 2> instruction_pointer_names = {"rip", "eip"};
inline constexpr std::array<std::string_view, 16> x87_names = {
    "st(0)", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)",
    "st?", "st?", "st?", "st?", "st?", "st?", "st?", "st?"};
inline constexpr std::array<std::string_view, 16> mmx_names = {
    "mm0", "mm1", "mm2", "mm3", "mm4", "mm5", "mm6", "mm7",
    "mm?", "mm?", "mm?", "mm?", "mm?", "mm?", "mm?", "mm?"};
inline constexpr std::array<std::string_view, 16> xmm_names = {
    "xmm0", "xmm1", "xmm2",  "xmm3",  "xmm4",  "xmm5",  "xmm6",  "xmm7",
    "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"};
// Upper case marks registers that do not exist.
inline constexpr std::array<std::string_view, 16> control_names = {
    "cr0", "CR1", "cr2", "cr3", "cr4", "CR5", "CR6", "CR7",
    "cr8", "CR?", "CR?", "CR?", "CR?", "CR?", "CR?", "CR?"};
inline constexpr std::array<std::string_view, 16> debug_names = {
    "dr0", "dr1", "dr2", "dr3", "DR4", "DR5", "DR6", "dr7",
    "DR?", "DR?", "DR?", "DR?", "DR?", "DR?", "DR?", "DR?"};
inline constexpr std::array<std::string_view, 16> test_names = {
    "TR0", "TR1", "TR2", "TR3", "TR4", "TR5", "tr6", "tr7",
    "TR?", "TR?", "TR?", "TR?", "TR?", "TR?", "TR?", "TR?"};


inline constexpr std::array<const std::array<std::string_view, 16>*, 11> register_rows = {
    &segment_names, &byte_names,    &word_names,  &dword_names, &qword_names, &x87_names,
    &mmx_names,     &xmm_names,     &control_names, &debug_names, &test_names};

// A name of at most 7 characters as one number: its length in the top byte, its characters
// below. Names compare as numbers, without a call to compare strings.
constexpr std::uint64_t short_name_key(std::string_view text) {
  std::uint64_t key = text.size();
  for (const char c : text) key = key << 8 | static_cast<std::uint8_t>(c);
  return key << (8 * (7 - text.size()));
}
inline constexpr std::size_t longest_short_name = 7;

// Every name above as its key, sorted for a binary search: the Decode view asks about every
// word of every operand it colours.
inline constexpr auto sorted_register_keys = [] {
  std::array<std::uint64_t, rex_byte_names.size() + instruction_pointer_names.size() + 16 * register_rows.size()> keys{};
  auto out = keys.begin();
  const auto add = [&out](std::string_view name) { *out++ = short_name_key(name); };
  std::ranges::for_each(rex_byte_names, add);
  std::ranges::for_each(instruction_pointer_names, add);
  for (const auto* row : register_rows) std::ranges::for_each(*row, add);
  std::ranges::sort(keys);
  return keys;
}();

// True when `text` is a name the instruction text writes for a register.
constexpr bool is_register_name(std::string_view text) {
  return text.size() <= longest_short_name && std::ranges::binary_search(sorted_register_keys, short_name_key(text));
}

}  // namespace vorn
