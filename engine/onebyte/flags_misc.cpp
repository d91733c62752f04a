// Flag, decimal-adjust and other operand-less one-byte instructions.
#include "onebyte/flags_misc.h"

namespace x86dec {

namespace {

constexpr uint32_t kFlagsRegister = ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT0;
constexpr uint32_t kAccumulator = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0;

struct Member {
  uint8_t opcode;
  Mnemonic mnemonic;
  int flagRow;  // -1: no flag effect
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
    {0xF5, "cmc ", 18, SET_GENERAL + KIND_FLAGCTL},  {0xF8, "clc ", 14, SET_GENERAL + KIND_FLAGCTL},
    {0xF9, "stc ", 98, SET_GENERAL + KIND_FLAGCTL},  {0xFA, "cli ", 16, SET_GENERAL + KIND_FLAGCTL},
    {0xFB, "sti ", 100, SET_GENERAL + KIND_FLAGCTL}, {0xFC, "cld ", 15, SET_GENERAL + KIND_FLAGCTL},
    {0xFD, "std ", 99, SET_GENERAL + KIND_FLAGCTL},
};

// The decimal adjustments on the accumulator (al; ax for aam and aad). aaa, aas, aam and aad record
// their own flag rows like daa and das.
constexpr Member kDecimal[] = {
    {0x27, "daa ", 28, SET_GENERAL + KIND_ARITH}, {0x2F, "das ", 29, SET_GENERAL + KIND_ARITH},
    {0x37, "aaa ", 0, SET_GENERAL + KIND_ARITH},  {0x3F, "aas ", 3, SET_GENERAL + KIND_ARITH},
    {0xD4, "aam ", 2, SET_GENERAL + KIND_ARITH},  {0xD5, "aad ", 1, SET_GENERAL + KIND_ARITH},
};

constexpr Member kPlain[] = {
    {0x9B, "wait ", -1, SET_X87 + KIND_FPUCTL},
    {0xD6, "salc ", -1, SET_UNDOCUMENTED},
    {0xF4, "hlt ", -1, SET_SYSTEM},
};

}  // namespace

void FlagBitShape(DecodeRecord* r) {
  const Member& m = Find(kFlagBits, OpcodeByte(r));
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  SetOperand(&r->Operand1, "", kFlagsRegister, 1);
  SetFlagEffects(r, m.flagRow);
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
    SetFlagEffects(r, 90);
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
    SetFlagEffects(r, m.flagRow);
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
  SetFlagEffects(r, m.flagRow);
}

void PlainShape(DecodeRecord* r) {
  const Member& m = Find(kPlain, OpcodeByte(r));
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  Advance(r, 1);
}

}  // namespace x86dec
