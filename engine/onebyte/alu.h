// The ALU family (add, or, adc, sbb, and, sub, xor, cmp in their six forms), test and xchg with ModRM.
#pragma once

#include "core/decoding.h"

namespace x86dec {

void AluShape(DecodeRecord* r);   // 00-05, 08-0D, ..., 38-3D: operation = opcode >> 3, form = opcode & 7
void TestShape(DecodeRecord* r);  // 84, 85, A8, A9
void XchgShape(DecodeRecord* r);  // 86, 87

inline constexpr auto kAluSlots = [] {
  std::array<Slot, 54> slots{};
  size_t n = 0;
  for (int base = 0x00; base < 0x40; base += 8) {
    for (int form = 0; form < 6; ++form) slots[n++] = {static_cast<uint8_t>(base + form), AluShape};
  }
  for (uint8_t op : {0x84, 0x85, 0xA8, 0xA9}) slots[n++] = {op, TestShape};
  for (uint8_t op : {0x86, 0x87}) slots[n++] = {op, XchgShape};
  return slots;
}();

}  // namespace x86dec
