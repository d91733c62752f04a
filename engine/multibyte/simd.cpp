// The SIMD mechanism: prefix selection, operand letters, size code and immediate byte (see simd.h).
#include "multibyte/simd.h"

namespace x86dec::simd {

void DecodeLetter(DecodeRecord* r, Letter letter, OperandInfo* op) {
  switch (letter) {
    case V:
      DecodeRegOperand(op, r, RegClass::kXmm);
      break;
    case P:
      DecodeRegOperand(op, r, RegClass::kMmx);
      break;
    case G:
      DecodeRegOperand(op, r);
      break;
    case W:
      DecodeModRmOperand(op, r, RegClass::kXmm);
      break;
    case Q:
      DecodeModRmOperand(op, r, RegClass::kMmx);
      break;
    case E:
    case M:
      DecodeModRmOperand(op, r);
      break;
    default:
      break;
  }
}

bool ImmediateByte(DecodeRecord* r, OperandInfo* op) {
  Immediate imm;
  if (!ReadImmediate(r, 1, &imm)) return false;
  r->Instruction.ImmediateValue = imm.value;
  SetImmediateOperand(r, op, kHex2, imm.value, 8);
  return true;
}

bool TrailingImmediate(DecodeRecord* r) {
  if (!ImmediateByte(r, &r->Operand3)) return false;
  r->State.ThirdOperand = 1;
  return true;
}

void DecodeMembers(DecodeRecord* r, const Opcode& row) {
  DecoderState& s = r->State;

  // Memory-only and register-only opcodes look at the mod field before anything is written.
  uint8_t modrm;
  if (row.mod != AnyMod) {
    if (!ReadModRmByte(r, &modrm)) return;
    s.ModField = modrm >> 6;
    if ((s.ModField == 3) != (row.mod == Reg)) {
      RejectOpcode(r);
      return;
    }
  }

  // The first member whose prefix is in force; none in force rejects.
  const Member* m = nullptr;
  for (const Member& candidate : row.members) {
    if (candidate.prefix == kNoMember) break;
    if (InForce(r, candidate.prefix)) {
      m = &candidate;
      break;
    }
  }
  if (m == nullptr || m->mnemonic.Empty()) {
    if (m != nullptr && m->category != 0) SetCategory(r, m->category);
    RejectOpcode(r);
    return;
  }
  TakePrefix(r, m->prefix);

  const Mnemonic* mnemonic = &m->mnemonic;
  MemSize memSize = m->memSize;
  if ((m->flags & kRexW) && s.Rex.W) {
    mnemonic = &m->altMnemonic;
    if (m->altMemSize != kNoMemSize) memSize = m->altMemSize;
    s.OperandSize = 64;
  }
  if (m->flags & kMod3) {
    if (!ReadModRmByte(r, &modrm)) return;
    s.ModField = modrm >> 6;
    if (s.ModField == 3) {
      mnemonic = &m->altMnemonic;
      if (m->altMemSize != kNoMemSize) memSize = m->altMemSize;
    }
  }

  SetCategory(r, m->category);
  SetMnemonic(r, *mnemonic);
  const bool immediate = (m->flags & kImm) != 0;
  SetMemSize(r, IsRmLetter(m->op1) ? &r->Operand1 : &r->Operand2, memSize);
  if (m->flags & kReadsFirst) r->Operand1.Access = ACCESS_READ;

  // The r/m operand first, then the reg operand, each into the place its letter holds.
  if (IsRmLetter(m->op1)) {
    DecodeLetter(r, m->op1, &r->Operand1);
    DecodeLetter(r, m->op2, &r->Operand2);
  } else {
    DecodeLetter(r, m->op2, &r->Operand2);
    DecodeLetter(r, m->op1, &r->Operand1);
  }
  AdvancePastModRm(r);
  if (immediate) TrailingImmediate(r);
}

}  // namespace x86dec::simd
