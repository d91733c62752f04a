// Register-in-opcode instructions: push and pop of a general register (50-5F), xchg with the
// accumulator, nop and pause (90-97) and mov of an immediate into a register (B0-BF).
#pragma once

#include "core/decoding.h"

namespace x86dec {

void PushPopRegister(DecodeRecord* r);   // 50-57 push, 58-5F pop
void NopPauseXchg(DecodeRecord* r);      // 90
void XchgAccumulator(DecodeRecord* r);   // 91-97
void MovByteImmediate(DecodeRecord* r);  // B0-B7
void MovFullImmediate(DecodeRecord* r);  // B8-BF

inline constexpr auto kRegisterInOpcodeSlots = [] {
  std::array<Slot, 40> slots{};
  size_t n = 0;
  for (int op = 0x50; op <= 0x5F; ++op) slots[n++] = {static_cast<uint8_t>(op), PushPopRegister};
  slots[n++] = {0x90, NopPauseXchg};
  for (int op = 0x91; op <= 0x97; ++op) slots[n++] = {static_cast<uint8_t>(op), XchgAccumulator};
  for (int op = 0xB0; op <= 0xB7; ++op) slots[n++] = {static_cast<uint8_t>(op), MovByteImmediate};
  for (int op = 0xB8; op <= 0xBF; ++op) slots[n++] = {static_cast<uint8_t>(op), MovFullImmediate};
  return slots;
}();

}  // namespace x86dec
