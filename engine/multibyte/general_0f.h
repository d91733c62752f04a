// The general-purpose two-byte instructions: near conditional jumps, setcc, cmovcc, bswap, the double
// shifts, the multi-byte and hint nops, push/pop fs/gs, and the ModRM members that differ only in
// mnemonic, pattern, flag row and lock (bit tests and scans, cmpxchg, xadd, movzx/movsx, popcnt, lar...).
#pragma once

#include "core/decoding.h"

namespace x86dec {

void NearJccShape(DecodeRecord* r);       // 0F 80-8F: rel16 / rel32 target
void SetccShape(DecodeRecord* r);         // 0F 90-9F: byte destination
void CmovShape(DecodeRecord* r);          // 0F 40-4F: Gv, Ev
void BswapShape(DecodeRecord* r);         // 0F C8-CF: register in the opcode
void DoubleShiftShape(DecodeRecord* r);   // 0F A4, A5, AC, AD: shld / shrd by imm8 or cl
void NopShape(DecodeRecord* r);           // 0F 0D, 0F 19-1F: multi-byte and hint nops
void SegmentStackShape(DecodeRecord* r);  // 0F A0, A1, A8, A9: push / pop fs, gs
void ModRmMemberShape(DecodeRecord* r);   // the member table of general_0f.cpp

// Opcodes handled by ModRmMemberShape; general_0f.cpp checks them against its member table.
inline constexpr uint8_t kModRmMemberOpcodes[] = {0x02, 0x03, 0xA3, 0xAB, 0xAF, 0xB0, 0xB1,
                                                  0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8,
                                                  0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1};

inline constexpr auto kGeneral0FSlots = [] {
  std::array<Slot, 16 * 3 + 8 + 4 + 8 + 4 + std::size(kModRmMemberOpcodes)> slots{};
  size_t n = 0;
  for (int i = 0; i < 16; ++i) {
    slots[n++] = {static_cast<uint8_t>(0x40 + i), CmovShape};
    slots[n++] = {static_cast<uint8_t>(0x80 + i), NearJccShape};
    slots[n++] = {static_cast<uint8_t>(0x90 + i), SetccShape};
  }
  for (int i = 0; i < 8; ++i) slots[n++] = {static_cast<uint8_t>(0xC8 + i), BswapShape};
  for (uint8_t op : {0xA4, 0xA5, 0xAC, 0xAD}) slots[n++] = {op, DoubleShiftShape};
  for (uint8_t op : {0x0D, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F}) slots[n++] = {op, NopShape};
  for (uint8_t op : {0xA0, 0xA1, 0xA8, 0xA9}) slots[n++] = {op, SegmentStackShape};
  for (uint8_t op : kModRmMemberOpcodes) slots[n++] = {op, ModRmMemberShape};
  return slots;
}();

}  // namespace x86dec
