// Flag, decimal-adjust and other operand-less one-byte instructions.
#include "onebyte/flags_misc.h"

namespace x86dec {

namespace {

constexpr uint32_t kFlagsRegister = ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT0;
constexpr uint32_t kAccumulator = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0;

}  // namespace

void FlagBitShape(DecodeRecord* r) {
  const FlagsMiscMember& m = RowOf<kFlagBitMembers>(OpcodeByte(r));
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  SetOperand(&r->Operand1, "", kFlagsRegister, 1);
  SetFlagEffects(r, m.effects);
  Advance(r, 1);
}

// lahf loads ah from the low byte of the flags; sahf stores it back and restores SF, ZF, AF, PF, CF.
void FlagsAccumulator(DecodeRecord* r) {
  const bool store = OpcodeByte(r) == 0x9E;
  SetCategory(r, SET_GENERAL + KIND_FLAGCTL);
  if (store) {
    SetMnemonic(r, "sahf ");
    SetOperand(&r->Operand1, "", kFlagsRegister, 32);
    SetOperand(&r->Operand2, "", kAccumulator, 8);
    SetFlagEffects(r, Flags("-PPPPP-----"));
  } else {
    SetMnemonic(r, "lahf ");
    SetOperand(&r->Operand1, "", kAccumulator, 8);
    SetOperand(&r->Operand2, "", kFlagsRegister, 8);
  }
  Advance(r, 1);
}

// Undefined in 64-bit mode. aam and aad carry a base byte, written as an operand unless it is ten.
// DECODE_MODERN: D5 in 64-bit code is the REX2 prefix.
void DecimalShape(DecodeRecord* r) {
  if (r->State.ArchMode == 64) {
    if (OpcodeByte(r) == 0xD5 && IsModern(r)) {
      DecodeRex2(r);
      return;
    }
    RejectOpcode(r);
    return;
  }
  const uint8_t opcode = OpcodeByte(r);
  const FlagsMiscMember& m = RowOf<kDecimalMembers>(opcode);
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  if (opcode < 0xD4) {
    SetOperand(&r->Operand1, "", kAccumulator, 8);
    SetFlagEffects(r, m.effects);
    Advance(r, 1);
    return;
  }
  SetOperand(&r->Operand1, "", kAccumulator, 16);
  Advance(r, 1);
  Immediate base;
  if (!ReadImmediate(r, 1, &base)) return;
  r->State.ImmediateSize = 8;
  if (base.value != 0x0A) {
    r->Instruction.ImmediateValue = base.value;
    SetImmediateOperand(r, &r->Operand2, kHex2, base.value, 8);
  }
  SetFlagEffects(r, m.effects);
}

void PlainShape(DecodeRecord* r) {
  const FlagsMiscMember& m = RowOf<kPlainMembers>(OpcodeByte(r));
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  Advance(r, 1);
}

}  // namespace x86dec
