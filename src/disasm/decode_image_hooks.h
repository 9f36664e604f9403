// What the Decode view asks of the executable-image model and of the names: each installs its
// part at start-up. Until then every file is plain code without an image or operand names.
#pragma once

#include <cstdint>
#include <string>

#include "disasm/instruction_text.h"

namespace vorn {

struct DecodeImageHooks {
  // The instruction width of the file's region at an offset: 32 inside a PE image, 16 inside an
  // MZ program, 0 where the file has no such region (the automatic width then stays as it is).
  // 64 is taken too, for the image models of x86-64 code to come.
  int (*width_at)(std::uint64_t offset) = nullptr;
  // True for a PE image of the i386: its returns get the separator.
  bool (*i386_image)() = nullptr;
  // The file offset of an image address; false when it maps to none.
  bool (*offset_of_address)(std::uint64_t address, std::uint64_t& offset) = nullptr;
  // The operand annotator of code in an image; used while the width is 32 or 64.
  int (*annotate_operand)(const Instruction& instruction, const Operand& operand, InstructionText& out) = nullptr;
  // The name of an image address that an immediate or displacement of `size` bytes holds, so
  // the operand reads as the name; nullptr for none.
  const char* (*name_of_value)(std::uint64_t value, int size) = nullptr;
  // "&" and the name of the address held by the doubleword at an image address, for a memory
  // operand of `size` bytes; empty for none.
  std::string (*pointer_name)(std::uint64_t address, int size) = nullptr;
};

extern DecodeImageHooks decode_image_hooks;

}  // namespace vorn
