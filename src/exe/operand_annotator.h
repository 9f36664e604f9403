// The operand annotator of code in an image: in 32-bit code of a PE image, labels for calls
// through the import table, names for jump and call targets, and the texts that immediates
// and addresses point at; in 64-bit code of a PE image, names for jump and call targets and
// the texts that RIP-relative operands point at; in the code of an ELF image (32 or 64 bits),
// names for jump and call targets.
#pragma once

#include "disasm/instruction.h"
#include "disasm/instruction_text.h"

namespace vorn {

// Writes a name for a named jump or call target and returns 1; otherwise returns 0, having
// registered the jump labels of the operand (their markers in out.operand_suffix) and added the
// comment of a text it points at.
int annotate_image_operand(const Instruction& instruction, const Operand& operand, InstructionText& out);

}  // namespace vorn
