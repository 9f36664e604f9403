// The decoder against an independent decoder on assembled code of the three modes, instruction
// by instruction; the code covers every opcode map and every operand method of each mode.
#include <gtest/gtest.h>

#include <bitset>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disasm/decoder_tables.h"
#include "reference_decoder.h"

namespace vorn::testing {
namespace {

std::vector<std::uint8_t> assembled_code(int mode_bits) {
  const std::string path = std::string(DISASM_CODE_DIR) + "/decoder_coverage" + std::to_string(mode_bits) + ".bin";
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::array<std::uint8_t, instruction_buffer_size> window_at(const std::vector<std::uint8_t>& code, std::size_t offset) {
  std::array<std::uint8_t, instruction_buffer_size> window{};
  for (std::size_t i = 0; i < window.size() && offset + i < code.size(); ++i) window[i] = code[offset + i];
  return window;
}

struct Coverage {
  std::bitset<32> methods;
  std::bitset<8> maps;  // one-byte, 0x0F, 0x0F 0x38, 0x0F 0x3A, x87, 3DNow!

  void add(const Instruction& in) {
    for (const Operand& o : in.operands) methods.set(o.method);
    if (in.map == map_selector::x87) maps.set(4);
    else if (in.map == map_selector::suffix_3dnow) maps.set(5);
    else maps.set(in.map >> 4);
  }
};

class AssembledCode : public ::testing::TestWithParam<int> {};

TEST_P(AssembledCode, AgreesWithTheReferenceDecoder) {
  const int mode = GetParam();
  const std::vector<std::uint8_t> code = assembled_code(mode);
  ASSERT_GT(code.size(), 10000u);
  Coverage coverage;
  int compared = 0;
  for (std::size_t offset = 0; offset < code.size();) {
    auto window = window_at(code, offset);
    Comparison c = compare_with_reference(window, mode);
    Instruction in;
    decode_instruction(window, mode, offset, 0, nullptr, in);
    coverage.add(in);
    if ((in.prefixes & prefix_flag::fwait_absorbed) != 0) {
      // The waiting form is FWAIT and the no-wait form there.
      EXPECT_EQ(c.reference_length, 1) << c.description;
      c = compare_with_reference(window_at(code, offset + 1), mode);
      EXPECT_EQ(c.our_length, in.length - 1) << c.description;
    }
    if (c.compared) {
      ++compared;
      EXPECT_TRUE(c.agrees) << "at " << offset << ": " << c.description;
    }
    offset += in.length;
  }
  EXPECT_GT(compared, 3000);
  // Every method but the VxD service (it needs the VxD option) and every map occurs; 64-bit
  // code has no far pointer immediate, no aam or aad and no test registers.
  std::bitset<32> absent;
  absent.set(static_cast<int>(Method::vxd_service));
  if (mode == 64) {
    for (const Method m : {Method::far_pointer, Method::aam_base, Method::test_register}) absent.set(static_cast<int>(m));
  }
  EXPECT_EQ(coverage.methods.count(), 32u - absent.count()) << coverage.methods;
  EXPECT_TRUE((coverage.methods & absent).none()) << coverage.methods;
  EXPECT_EQ(coverage.maps.count(), 6u) << coverage.maps;
}

INSTANTIATE_TEST_SUITE_P(Modes, AssembledCode, ::testing::Values(16, 32, 64));

}  // namespace
}  // namespace vorn::testing
