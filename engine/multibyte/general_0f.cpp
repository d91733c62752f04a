// General-purpose two-byte instructions; the member tables are in general_0f.h.
#include "multibyte/general_0f.h"

#include <cstring>

namespace x86dec {

void NearJccShape(DecodeRecord* r) {
  IgnoreBranchOperandSize(r);
  DecoderState& s = r->State;
  const ConditionalMember& m = RowOf<kNearJccMembers>(OpcodeByte(r));
  ApplyBranchHints(r);
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  r->Instruction.BranchKind = m.branch;
  r->Operand1.Size = static_cast<uint32_t>(s.OperandSize);  // also when the displacement is cut off
  SetMnemonic(r, m.mnemonic);
  if (!DecodeRelativeTarget(r, s.OperandSize == 16 ? 2 : 4, TargetDigits::kWordFour)) return;
  SetFlagEffects(r, Flags("TTT-TT-----"));
}

// The byte destination is Operand2; the reg field is not looked at.
void SetccShape(DecodeRecord* r) {
  SetCategory(r, SET_GENERAL + KIND_BITBYTE);
  SetMnemonic(r, RowOf<kSetccMembers>(OpcodeByte(r)).mnemonic);
  DecodeByteRmOperand(&r->Operand2, r);
  AdvancePastModRm(r);
  SetFlagEffects(r, Flags("TTT-TT-----"));
}

void CmovShape(DecodeRecord* r) {
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, RowOf<kCmovMembers>(OpcodeByte(r)).mnemonic);
  PatternGvEv(r);
  SetFlagEffects(r, Flags("TTT-TT-----"));
}

// The register is in the low three bits of the opcode (REX.B adds 8); there is no ModRM byte. The 16-bit
// form is decoded like the others.
void BswapShape(DecodeRecord* r) {
  const DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "bswap ");
  const int size = s.OperandSize == 64 ? 64 : s.OperandSize == 32 ? 32 : 16;
  SetGeneralRegister(r, &r->Operand1, size, (OpcodeByte(r) & 7) + s.Rex.B * 8);
  Advance(r, 1);
  SetFlagEffects(r, kNoFlags);
}

// shld (A4, A5) and shrd (AC, AD); the even opcodes take an immediate count, the odd ones cl.
void DoubleShiftShape(DecodeRecord* r) {
  DecoderState& s = r->State;
  const uint8_t opcode = OpcodeByte(r);
  SetCategory(r, SET_GENERAL + KIND_SHIFT);
  SetMnemonic(r, opcode < 0xA8 ? Mnemonic("shld ") : Mnemonic("shrd "));
  if (opcode & 1) {
    PatternEvGv(r);
    s.ThirdOperand = 2;
    SetOperand(&r->Operand3, "cl", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT1, 8);
  } else {
    PatternEvGv(r);
    Immediate count;
    if (!ReadImmediate(r, 1, &count)) return;
    s.ThirdOperand = 1;
    r->Instruction.ImmediateValue = count.value;
    SetImmediateOperand(r, &r->Operand3, kHex8, count.value, 8);
  }
  SetFlagEffects(r, Flags("UMMUMM-----"));
}

// nop (0D, 1F) and hint_nop (19-1E): one full-size r/m operand that is neither read nor written. The reg
// field is not looked at.
void NopShape(DecodeRecord* r) {
  if (IsModern(r)) {
    modern::DecodeModern<kModernGeneralForms>(r, false);
    // DECODE_AMD: AMD names 0F 0D /2 (Intel's prefetchwt1) prefetch, as its other reserved members.
    if ((r->FormatOptions & DECODE_AMD) && OpcodeByte(r) == 0x0D &&
        std::strncmp(r->Instruction.MnemonicText, "prefetchwt1 ", 12) == 0) {
      SetMnemonic(r, "prefetch ");
    }
    return;
  }
  const uint8_t opcode = OpcodeByte(r);
  SetCategory(r, SET_GENERAL + KIND_MISC);
  SetMnemonic(r, opcode == 0x0D || opcode == 0x1F ? Mnemonic("nop ") : Mnemonic("hint_nop "));
  SetMemSize(r, &r->Operand2, FullMemSize(r));
  DecodeModRmOperand(&r->Operand2, r);
  AdvancePastModRm(r);
  r->Operand2.Access = 0;
}

// push fs (A0), pop fs (A1), push gs (A8), pop gs (A9), in every mode. The register stands in the
// operand that describes it; the 16-bit stack slot in the other.
void SegmentStackShape(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  const bool push = (opcode & 1) == 0;
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, push ? Mnemonic("push ") : Mnemonic("pop "));
  PushPopSegmentRegister(r, push, opcode < 0xA8 ? 4 : 5);  // fs, gs
}

void ModRmMemberShape(DecodeRecord* r) {
  const ModRmMember& m = RowOf<kModRmMembers>(OpcodeByte(r));
  if ((m.flags & kModernForms) && IsModern(r) && modern::DecodeModern<kModernGeneralForms>(r, true)) {
    return;
  }
  if (m.flags & kLock) AcceptLock(r);
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  m.pattern(r);
  if (m.flags & kReadsFirst) r->Operand1.Access = ACCESS_READ;
  SetFlagEffects(r, m.effects);
}

}  // namespace x86dec
