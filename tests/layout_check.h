// Confirms a layout of DecodeLength by patching: the displacement and each immediate it names are
// rewritten with two patterns, and the full decoder must decode both copies to the same length, read the
// patterns where the layout says (ConfirmLayout of invariants.h on each copy), and give two different
// records (the field is read). No test framework is needed here.
#pragma once

#include <string>

#include "invariants.h"

namespace x86dec_check {

// Decodes the `size` bytes at `code` (BufferLimit = size) at `runtime` in `mode` with `options`.
inline int32_t DecodeBytes(const uint8_t* code, size_t size, uint32_t mode, uint64_t runtime,
                           uint64_t options, DecodeRecord* r) {
  std::memset(r, 0, sizeof *r);
  r->CodeAddress = reinterpret_cast<uintptr_t>(code);
  r->RuntimeAddress = runtime;
  r->BufferLimit = static_cast<uint32_t>(size);
  r->Architecture = mode;
  r->FormatOptions = options;
  return DecodeInstruction(r);
}

// The fields that differ between two decodes of one instruction with different data bytes.
inline bool DataDiffers(const DecodeRecord& a, const DecodeRecord& b) {
  if (a.Instruction.ImmediateValue != b.Instruction.ImmediateValue) return true;
  if (a.Instruction.TargetAddress != b.Instruction.TargetAddress) return true;
  for (const auto& [x, y] : {std::pair{&a.Operand1, &b.Operand1}, std::pair{&a.Operand2, &b.Operand2},
                             std::pair{&a.Operand3, &b.Operand3}}) {
    if (x->Memory.Displacement != y->Memory.Displacement) return true;
    if (std::strcmp(x->Text, y->Text) != 0) return true;
  }
  return false;
}

// `code` holds the instruction of `length` bytes that DecodeLength described with `l` (decoded with
// `options`).
inline std::string ConfirmByPatching(const uint8_t* code, int32_t length, uint32_t mode, uint64_t runtime,
                                     const InstructionLayout& l, uint64_t options = 0) {
  if (length <= 0 || length > 255) return "";  // no layout to confirm
  const struct {
    const char* name;
    uint8_t offset, size;
  } fields[] = {{"displacement", l.DisplacementOffset, l.DisplacementSize},
                {"immediate", l.ImmediateOffset, l.ImmediateSize},
                {"second immediate", l.Immediate2Offset, l.Immediate2Size}};
  // 3DNow! (0F 0F): the byte in the immediate's place is the opcode's suffix, not a value to patch.
  const bool threeDNow =
      l.OpcodeOffset == l.PrefixCount + 1 && code[l.OpcodeOffset] == 0x0F && code[l.OpcodeOffset - 1] == 0x0F;
  for (const auto& f : fields) {
    if (f.size == 0 || (threeDNow && f.offset == l.ImmediateOffset)) continue;
    DecodeRecord records[2];
    uint8_t copy[256];  // a layout describes at most 255 bytes
    for (int k = 0; k < 2; ++k) {
      std::memcpy(copy, code, static_cast<size_t>(length));
      for (int i = 0; i < f.size; ++i)
        copy[f.offset + i] = static_cast<uint8_t>((k ? 0xA5 : 0x5A) + 0x11 * i);
      const int32_t result =
          DecodeBytes(copy, static_cast<size_t>(length), mode, runtime, options, &records[k]);
      if (result != length) {
        return std::string("with the ") + f.name + " patched the length is " + std::to_string(result);
      }
      const std::string e = ConfirmLayout(records[k], length, l, copy);
      if (!e.empty()) return std::string("with the ") + f.name + " patched: " + e;
    }
    if (!DataDiffers(records[0], records[1])) return std::string("the decoder does not read the ") + f.name;
  }
  return "";
}

}  // namespace x86dec_check
