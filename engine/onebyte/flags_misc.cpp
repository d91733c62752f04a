// Flag, decimal-adjust and other operand-less one-byte instructions.
#include "onebyte/flags_misc.h"

namespace x86dec {

namespace {

constexpr uint32_t kFlagsRegister = ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT0;
constexpr uint32_t kAccumulator = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0;

struct Member {
  uint8_t opcode;
  Mnemonic mnemonic;
  FlagEffects flags;
  uint32_t category;
};

template <size_t N>
constexpr const Member& Find(const Member (&table)[N], uint8_t opcode) {
  for (const Member& m : table) {
    if (m.opcode == opcode) return m;
  }
  return table[0];
}

// The single-flag instructions: the flags register (one bit of it) is their implicit operand.
constexpr Member kFlagBits[] = {
    {0xF5, "cmc ", Flags("-----M-----"), SET_GENERAL + KIND_FLAGCTL},
    {0xF8, "clc ", Flags("-----R-----"), SET_GENERAL + KIND_FLAGCTL},
    {0xF9, "stc ", Flags("-----S-----"), SET_GENERAL + KIND_FLAGCTL},
    {0xFA, "cli ", Flags("-------R---"), SET_GENERAL + KIND_FLAGCTL},
    {0xFB, "sti ", Flags("-------S---"), SET_GENERAL + KIND_FLAGCTL},
    {0xFC, "cld ", Flags("--------R--"), SET_GENERAL + KIND_FLAGCTL},
    {0xFD, "std ", Flags("--------S--"), SET_GENERAL + KIND_FLAGCTL},
};

// The decimal adjustments on the accumulator (al; ax for aam and aad).
constexpr Member kDecimal[] = {
    {0x27, "daa ", Flags("UMMMMM-----"), SET_GENERAL + KIND_ARITH},
    {0x2F, "das ", Flags("UMMMMM-----"), SET_GENERAL + KIND_ARITH},
    {0x37, "aaa ", Flags("UUUMUM-----"), SET_GENERAL + KIND_ARITH},
    {0x3F, "aas ", Flags("UUUMUM-----"), SET_GENERAL + KIND_ARITH},
    {0xD4, "aam ", Flags("UMMUMU-----"), SET_GENERAL + KIND_ARITH},
    {0xD5, "aad ", Flags("UMMUMU-----"), SET_GENERAL + KIND_ARITH},
};

constexpr Member kPlain[] = {
    {0x9B, "wait ", kNoFlags, SET_X87 + KIND_FPUCTL},
    {0xD6, "salc ", kNoFlags, SET_UNDOCUMENTED},
    {0xF4, "hlt ", kNoFlags, SET_SYSTEM},
};

}  // namespace

void FlagBitShape(DecodeRecord* r) {
  const Member& m = Find(kFlagBits, OpcodeByte(r));
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  SetOperand(&r->Operand1, "", kFlagsRegister, 1);
  SetFlagEffects(r, m.flags);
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
void DecimalShape(DecodeRecord* r) {
  if (r->State.ArchMode == 64) {
    RejectOpcode(r);
    return;
  }
  const uint8_t opcode = OpcodeByte(r);
  const Member& m = Find(kDecimal, opcode);
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  if (opcode < 0xD4) {
    SetOperand(&r->Operand1, "", kAccumulator, 8);
    SetFlagEffects(r, m.flags);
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
  SetFlagEffects(r, m.flags);
}

void PlainShape(DecodeRecord* r) {
  const Member& m = Find(kPlain, OpcodeByte(r));
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  Advance(r, 1);
}

}  // namespace x86dec
