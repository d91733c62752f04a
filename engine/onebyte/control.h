// Direct control transfers: conditional jumps with an 8-bit displacement, the loop family and jcxz,
// relative call and jumps, direct far call and jump, returns and interrupts.
#pragma once

#include "core/decoding.h"

namespace x86dec {

void JccShape(DecodeRecord* r);         // 70-7F
void CountJumpShape(DecodeRecord* r);   // E0 loopne, E1 loope, E2 loop, E3 jcxz/jecxz/jrcxz
void RelativeShape(DecodeRecord* r);    // E8 call, E9 jmp near, EB jmp short
void FarPointerShape(DecodeRecord* r);  // 9A call far, EA jmp far
void ReturnShape(DecodeRecord* r);      // C2, C3, CA, CB
void InterruptShape(DecodeRecord* r);   // CC int3, CD int, CE into, F1 int1
void InterruptReturn(DecodeRecord* r);  // CF

inline constexpr auto kControlSlots = [] {
  std::array<Slot, 34> slots{};
  size_t n = 0;
  for (int op = 0x70; op <= 0x7F; ++op) slots[n++] = {static_cast<uint8_t>(op), JccShape};
  for (int op = 0xE0; op <= 0xE3; ++op) slots[n++] = {static_cast<uint8_t>(op), CountJumpShape};
  for (uint8_t op : {0xE8, 0xE9, 0xEB}) slots[n++] = {op, RelativeShape};
  for (uint8_t op : {0x9A, 0xEA}) slots[n++] = {op, FarPointerShape};
  for (uint8_t op : {0xC2, 0xC3, 0xCA, 0xCB}) slots[n++] = {op, ReturnShape};
  for (uint8_t op : {0xCC, 0xCD, 0xCE, 0xF1}) slots[n++] = {op, InterruptShape};
  slots[n++] = {0xCF, InterruptReturn};
  return slots;
}();

}  // namespace x86dec
