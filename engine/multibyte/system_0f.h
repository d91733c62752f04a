// The system two-byte instructions: moves to and from control and debug registers, the VMCS field
// accesses, and the instructions without explicit operands (syscall, sysenter, rdtsc, cpuid, ud2 ...).
#pragma once

#include "core/decoding.h"

namespace x86dec {

void ControlMoveShape(DecodeRecord* r);     // 0F 20-23: mov with cr / dr
void VmFieldShape(DecodeRecord* r);         // 0F 78 vmread, 0F 79 vmwrite
void ImplicitMemberShape(DecodeRecord* r);  // the member table of system_0f.cpp

// Opcodes handled by ImplicitMemberShape; system_0f.cpp checks them against its member table.
inline constexpr uint8_t kImplicitMemberOpcodes[] = {0x05, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0E, 0x30,
                                                     0x31, 0x32, 0x33, 0x34, 0x35, 0xA2, 0xAA, 0xB9};

inline constexpr auto kSystem0FSlots = [] {
  std::array<Slot, 4 + 2 + std::size(kImplicitMemberOpcodes)> slots{};
  size_t n = 0;
  for (uint8_t op : {0x20, 0x21, 0x22, 0x23}) slots[n++] = {op, ControlMoveShape};
  for (uint8_t op : {0x78, 0x79}) slots[n++] = {op, VmFieldShape};
  for (uint8_t op : kImplicitMemberOpcodes) slots[n++] = {op, ImplicitMemberShape};
  return slots;
}();

}  // namespace x86dec
