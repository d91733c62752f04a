// AMD's legacy-encoded instructions (amd.h).
#include "amd/amd.h"

namespace x86dec {

void ThreeDNowShape(DecodeRecord* r) {
  DecoderState& s = r->State;
  if (!IsModern(r)) {
    RejectOpcode(r);
    return;
  }
  uint8_t modrm;
  if (!ReadModRmByte(r, &modrm)) return;
  // The operands first (the suffix lies after them), then the suffix: an undefined one rejects once the
  // whole instruction lies within the limit.
  SetMemSize(r, &r->Operand2, kQword);
  DecodeModRmOperand(&r->Operand2, r, RegClass::kMmx);
  DecodeRegOperand(&r->Operand1, r, RegClass::kMmx);
  if (s.OutOfBlock) return;
  AdvancePastModRm(r);
  Immediate suffix;
  if (!ReadImmediate(r, 1, &suffix)) return;
  for (const ThreeDNowMember& m : kThreeDNowMembers) {
    if (m.suffix != suffix.value) continue;
    SetCategory(r, SET_AMD + m.kind);
    SetMnemonic(r, m.mnemonic);
    r->Instruction.OpcodeValue = 0x0F0F00u | m.suffix;
    r->Instruction.ImmediateValue = 0;
    if (m.kind == KIND_COMPARE || m.kind == KIND_ARITH || m.kind == KIND_MINMAX || m.kind == KIND_SIMDINT ||
        m.kind == KIND_HORIZONTAL) {
      r->Operand1.Access = ACCESS_READ | ACCESS_WRITE;
    } else {
      r->Operand1.Access = ACCESS_WRITE;
    }
    return;
  }
  RejectOpcode(r);
}

}  // namespace x86dec
