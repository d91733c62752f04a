// Packed integer instructions: the member table of packed_int.h and the immediate-count shift groups.
#include "multibyte/packed_int.h"

namespace x86dec {

// 0F 71 / 72 / 73 ib: the reg field picks the shift; the count is the immediate byte, the second operand.
// The XMM form goes with OperandSize 16 (the 66 prefix is tested through the size and not taken; under
// DECODE_MODERN through the prefix), and only
// a register operand is defined: a memory form is decoded in full and then rejected.
void ShiftGroupShape(DecodeRecord* r) {
  DecoderState& s = r->State;
  uint8_t modrm;
  if (!ReadGroupModRm(r, &modrm)) return;
  const simd::ShiftGroupMember& m = simd::kShiftGroups[OpcodeByte(r) - 0x71][s.RegField];
  const bool xmm = simd::InForce(r, simd::Size16);
  if (m.mnemonic.Empty() || ((m.flags & simd::kXmmOnly) && !xmm)) {
    RejectOpcode(r);
    return;
  }
  SetCategory(r, (xmm ? SET_SSE : SET_MMX) + KIND_SHIFT);
  SetMemSize(r, &r->Operand1, xmm ? kDqword : kQword);
  simd::DecodeLetter(r, xmm ? simd::W : simd::Q, &r->Operand1);
  if (s.ModField == 3) {
    SetMnemonic(r, m.mnemonic);
  } else {
    RejectOpcode(r);
  }
  AdvancePastModRm(r);
  simd::ImmediateByte(r, &r->Operand2);
}

}  // namespace x86dec
