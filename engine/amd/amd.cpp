// AMD's legacy-encoded instructions (amd.h).
#include "amd/amd.h"

#include "core/vector_state.h"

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
  // An undefined suffix: no operands (they were decoded before the suffix could be read); the two operands
  // as the entry left them, as for any undefined opcode.
  r->Operand1 = OperandInfo{};
  r->Operand2 = OperandInfo{};
  r->Operand1.Kind = r->Operand2.Kind = ARG_NONE;
  r->Operand1.Access = ACCESS_WRITE;
  r->Operand2.Access = ACCESS_READ;
  s.MemSizeCode = 0;
  s.RipOperand = 0;
  RejectOpcode(r);
}

namespace {

// The mandatory prefix becomes part of the opcode (F2 before F3 before 66).
void TakeMandatory(DecodeRecord* r, bool f2, bool f3) { TakeMandatoryPrefix(r, TakenPrefix(f2, f3, true)); }

}  // namespace

bool Sse4aShape(DecodeRecord* r) {
  DecoderState& s = r->State;
  const bool f2 = s.RepneActive != 0;
  if (!f2 && (s.RepActive || r->Prefixes.OperandSizePrefix != PFX_USED)) return false;
  uint8_t modrm;
  if (!ReadModRmByte(r, &modrm)) return true;
  const bool immediates = OpcodeByte(r) == 0x78;
  // Register forms only; extrq with its immediates names its register in r/m, ModRM.reg 0.
  if ((modrm >> 6) != 3 || (immediates && !f2 && ((modrm >> 3) & 7) != 0)) {
    RejectOpcode(r);
    return true;
  }
  TakeMandatory(r, f2, false);
  SetCategory(r, SET_AMD + KIND_BITBYTE);
  SetMnemonic(r, f2 ? Mnemonic("insertq ") : Mnemonic("extrq "));
  DecodeModRmOperand(immediates && !f2 ? &r->Operand1 : &r->Operand2, r, RegClass::kXmm);
  if (!immediates || f2) DecodeRegOperand(&r->Operand1, r, RegClass::kXmm);
  r->Operand1.Access = ACCESS_READ | ACCESS_WRITE;
  AdvancePastModRm(r);
  if (!immediates) return true;
  // Two immediate bytes: the field's length, then its index (ImmediateValue holds both, length first).
  Immediate length, index;
  if (!ReadImmediate(r, 1, &length) || !ReadImmediate(r, 1, &index)) return true;
  r->Instruction.ImmediateValue = length.value | index.value << 8;
  if (f2) {  // insertq xmm, xmm, length, index: the index is the fourth operand
    SetImmediateOperand(r, &r->Operand3, kHex2, length.value, 8);
    s.ThirdOperand = 1;
    s.FourthOperand = kFourthSecondImmediate;
  } else {  // extrq xmm, length, index
    SetImmediateOperand(r, &r->Operand2, kHex2, length.value, 8);
    SetImmediateOperand(r, &r->Operand3, kHex2, index.value, 8);
    s.ThirdOperand = 1;
  }
  return true;
}

bool ScalarStreamShape(DecodeRecord* r) {
  DecoderState& s = r->State;
  const bool f2 = s.RepneActive != 0;
  if (!f2 && !s.RepActive) return false;
  uint8_t modrm;
  if (!ReadModRmByte(r, &modrm)) return true;
  if ((modrm >> 6) == 3) {
    RejectOpcode(r);
    return true;
  }
  TakeMandatory(r, f2, !f2);
  SetCategory(r, SET_AMD + KIND_CACHE);
  SetMnemonic(r, f2 ? Mnemonic("movntsd ") : Mnemonic("movntss "));
  SetMemSize(r, &r->Operand1, f2 ? kQword : kDword);
  DecodeModRmOperand(&r->Operand1, r, RegClass::kXmm);
  DecodeRegOperand(&r->Operand2, r, RegClass::kXmm);
  r->Operand1.Access = ACCESS_WRITE;
  r->Operand2.Access = ACCESS_READ;
  AdvancePastModRm(r);
  return true;
}

bool NearReturnOrIndirectIn64(DecodeRecord* r) {
  if (IsAmd(r)) return true;
  if (IsModern(r)) r->Prefixes.OperandSizePrefix = PFX_IGNORED;
  return false;
}

void PatternGvMp(DecodeRecord* r) {
  DecoderState& s = r->State;
  if (s.OperandSize != 64 || !IsModern(r)) {
    PatternGvEv(r);
    return;
  }
  if (IsAmd(r)) {  // REX.W ignored: a 32-bit offset and its selector
    s.OperandSize = 32;
    SetMemSize(r, &r->Operand2, kFword);
  } else {  // a 64-bit offset and its selector
    SetMemSize(r, &r->Operand2, kFarPointer64);
  }
  DecodeModRmOperand(&r->Operand2, r);
  DecodeRegOperand(&r->Operand1, r);
  AdvancePastModRm(r, 0);
}

}  // namespace x86dec
