// The one-byte group opcodes. Each handler takes the raw reg field of the ModRM byte (REX.R plays no
// part) and decodes the member it names; the member data sits in tables that read like the groups.
#include "onebyte/groups.h"

#include "amd/amd.h"

namespace x86dec {

namespace {

// ---- C0, C1, D0-D3: shifts and rotates ----------------------------------------------------------------
struct ShiftRotateMember {
  Mnemonic mnemonic;
  FlagEffects byCount;  // count in an imm8 or in cl
  FlagEffects byOne;
};

constexpr ShiftRotateMember kShiftMembers[8] = {
    {"rol ", Flags("U----M-----"), Flags("M----M-----")},
    {"ror ", Flags("U----M-----"), Flags("M----M-----")},
    {"rcl ", Flags("U----M-----"), Flags("M----M-----")},
    {"rcr ", Flags("U----M-----"), Flags("M----M-----")},
    {"shl ", Flags("-MM-MM-----"), Flags("MMM-MM-----")},
    {"shr ", Flags("-MM-MM-----"), Flags("MMM-MM-----")},
    {"sal ", Flags("-MM-MM-----"), Flags("MMM-MM-----")},
    {"sar ", Flags("-MM-MM-----"), Flags("MMM-MM-----")},
};

// ---- F6, F7: test, not, neg, multiply, divide ---------------------------------------------------------
enum class UnaryForm : uint8_t {
  Test,         // r/m and an immediate, both read
  Modify,       // r/m alone, lock accepted
  Accumulator,  // r/m in Operand2, the implicit accumulator in Operand1
};

struct UnaryMember {
  Mnemonic mnemonic;
  uint32_t category;
  FlagEffects effects;
  UnaryForm form;
  uint32_t wordAccumulator;  // register bits of the F7 accumulator operand: rAX, or rDX:rAX
};

constexpr UnaryMember kUnaryMembers[8] = {
    {"test ", SET_GENERAL + KIND_BITBYTE, Flags("RMMUMR-----"), UnaryForm::Test, 0},
    {"test ", SET_GENERAL + KIND_BITBYTE, Flags("RMMUMR-----"), UnaryForm::Test, 0},
    {"not ", SET_GENERAL + KIND_LOGIC, kNoFlags, UnaryForm::Modify, 0},
    {"neg ", SET_GENERAL + KIND_ARITH, Flags("MMMMMM-----"), UnaryForm::Modify, 0},
    {"mul ", SET_GENERAL + KIND_ARITH, Flags("MUUUUM-----"), UnaryForm::Accumulator, REG_BIT0},
    {"imul ", SET_GENERAL + KIND_ARITH, Flags("MUUUUM-----"), UnaryForm::Accumulator, REG_BIT0},
    {"div ", SET_GENERAL + KIND_ARITH, Flags("UUUUUU-----"), UnaryForm::Accumulator, REG_BIT0 + REG_BIT2},
    {"idiv ", SET_GENERAL + KIND_ARITH, Flags("UUUUUU-----"), UnaryForm::Accumulator, REG_BIT0 + REG_BIT2},
};

// The byte forms use ax (al times r/m8, ax divided by r/m8); the word forms rDX:rAX.
constexpr uint32_t kByteAccumulatorRegs = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0;
constexpr uint32_t kWordAccumulatorRegs = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0 + REG_BIT2;

// ---- FE, FF -------------------------------------------------------------------------------------------
struct IncDecMember {
  Mnemonic mnemonic;
  FlagEffects effects;
};

constexpr IncDecMember kIncDecMembers[2] = {{"inc ", Flags("MMMMM------")}, {"dec ", Flags("MMMMM------")}};

constexpr uint8_t kFar = kFamilyFlags;  // a far pointer in memory (an fword)

struct IndirectTransfer {
  Mnemonic mnemonic;
  Mnemonic attMnemonic;
  int32_t branch;
  uint32_t implicitRegs;  // calls push the return address
  uint8_t flags = 0;      // kFar
};

// FF /2 to /5.
constexpr IndirectTransfer kIndirectTransfers[4] = {
    {"call ", "call ", BRANCH_CALL, REGCLASS_GENERAL + REG_BIT4},
    {"call far ", "lcall ", BRANCH_CALL, REGCLASS_GENERAL + REG_BIT4, kFar},
    {"jmp ", "jmp ", BRANCH_JMP, 0},
    {"jmp far ", "ljmp ", BRANCH_JMP, 0, kFar},
};

// Near targets: 64 bits in 64-bit mode whatever the operand-size prefix says (DECODE_AMD: 16 bits after 66,
// amd/amd.h). Far pointers are fwords in every mode (DECODE_MODERN: tbytes with REX.W); a register operand
// is decoded like any other of the current size.
void DecodeIndirectTransfer(DecodeRecord* r, const IndirectTransfer& t) {
  DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  r->Instruction.BranchKind = t.branch;
  const bool far = (t.flags & kFar) != 0;
  SetMnemonic(r, far && IsAtt(r) ? t.attMnemonic : t.mnemonic);
  if (far) {
    SetMemSize(r, &r->Operand1, IntelWidePointer(r) ? kFarPointer64 : kFword);
  } else {
    if (s.ArchMode == 64 && (s.OperandSize != 16 || !NearReturnOrIndirectIn64(r))) s.OperandSize = 64;
    SetMemSize(r, &r->Operand1, FullMemSize(r));
  }
  DecodeModRmOperand(&r->Operand1, r);
  AdvancePastModRm(r);
  r->Instruction.ImplicitRegs = t.implicitRegs;
}

// FF /6: the r/m source in Operand2, the stack slot it is pushed to in Operand1.
void DecodePushRm(DecodeRecord* r) {
  DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "push ");
  if (s.ArchMode == 64) s.OperandSize = 64;
  SetMemSize(r, &r->Operand2, FullMemSize(r));
  DecodeModRmOperand(&r->Operand2, r);
  AdvancePastModRm(r);
  SetStackSlot(&r->Operand1, static_cast<uint32_t>(s.OperandSize));
  r->Instruction.ImplicitRegs = REGCLASS_GENERAL + REG_BIT4;
}

}  // namespace

void ShiftRotateGroupShape(DecodeRecord* r) {
  uint8_t modrm;
  if (!ReadGroupModRm(r, &modrm)) return;
  DecoderState& s = r->State;
  const uint8_t opcode = OpcodeByte(r);
  const ShiftRotateMember& m = kShiftMembers[s.RegField];
  const bool word = opcode & 1;
  if (opcode < 0xD0) {  // C0, C1: the count is an imm8
    (word ? PatternEvIb : PatternEbIb)(r);
    SetCategory(r, SET_GENERAL + KIND_SHIFT);
    SetMnemonic(r, m.mnemonic);
    SetFlagEffects(r, m.byCount);
    return;
  }
  if (word) {
    SetMemSize(r, &r->Operand1, FullMemSize(r));
    DecodeModRmOperand(&r->Operand1, r);
  } else {
    DecodeByteRmOperand(&r->Operand1, r);
  }
  const bool byOne = opcode < 0xD2;
  if (byOne) {
    SetOperand(&r->Operand2, "1 ", ARG_CONSTANT + ARG_ABSOLUTE, 8);
    r->Instruction.ImmediateValue = 1;
  } else {
    SetOperand(&r->Operand2, "cl", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT1, 8);
  }
  SetCategory(r, SET_GENERAL + KIND_SHIFT);
  SetMnemonic(r, m.mnemonic);
  SetFlagEffects(r, byOne ? m.byOne : m.byCount);
  AdvancePastModRm(r);
}

void UnaryGroupShape(DecodeRecord* r) {
  uint8_t modrm;
  if (!ReadGroupModRm(r, &modrm)) return;
  DecoderState& s = r->State;
  const bool word = OpcodeByte(r) & 1;
  const UnaryMember& m = kUnaryMembers[s.RegField];
  switch (m.form) {
    case UnaryForm::Test:
      SetCategory(r, m.category);
      SetMnemonic(r, m.mnemonic);
      (word ? PatternEvIv : PatternEbIb)(r);
      r->Operand1.Access = ACCESS_READ;
      break;
    case UnaryForm::Modify:
      AcceptLock(r);
      SetCategory(r, m.category);
      SetMnemonic(r, m.mnemonic);
      (word ? PatternEv : PatternEb)(r);
      break;
    case UnaryForm::Accumulator:
      SetCategory(r, m.category);
      SetMnemonic(r, m.mnemonic);
      if (word) {
        SetMemSize(r, &r->Operand2, FullMemSize(r));
        DecodeModRmOperand(&r->Operand2, r);
        SetOperand(&r->Operand1, "", ARG_REGISTER + REGCLASS_GENERAL + m.wordAccumulator, FullOperandSize(r));
        r->Instruction.ImplicitRegs = kWordAccumulatorRegs;
      } else {
        DecodeByteRmOperand(&r->Operand2, r);
        SetOperand(&r->Operand1, "", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0 + REG_BIT2, 8);
        r->Instruction.ImplicitRegs = kByteAccumulatorRegs;
      }
      AdvancePastModRm(r);
      break;
  }
  SetFlagEffects(r, m.effects);
}

void IncDecGroupShape(DecodeRecord* r) {
  uint8_t modrm;
  if (!ReadGroupModRm(r, &modrm)) return;
  const bool word = OpcodeByte(r) == 0xFF;
  const int reg = r->State.RegField;
  if (reg < 2) {
    const IncDecMember& m = kIncDecMembers[reg];
    AcceptLock(r);
    SetCategory(r, SET_GENERAL + KIND_ARITH);
    SetMnemonic(r, m.mnemonic);
    (word ? PatternEv : PatternEb)(r);
    SetFlagEffects(r, m.effects);
    return;
  }
  if (!word || reg == 7) {
    RejectOpcode(r);
    return;
  }
  if (reg == 6) {
    DecodePushRm(r);
    return;
  }
  DecodeIndirectTransfer(r, kIndirectTransfers[reg - 2]);
}

void PopGroupShape(DecodeRecord* r) {
  DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  uint8_t modrm;
  if (!ReadGroupModRm(r, &modrm)) return;
  if (s.RegField != 0) {
    // DECODE_MODERN: a map select of 8 or more (bits 4-0) makes 8F AMD's XOP prefix.
    if ((modrm & 0x1F) >= 8 && IsModern(r)) {
      DecodeXop(r);
    } else {
      RejectOpcode(r);
    }
    return;
  }
  SetMnemonic(r, "pop ");
  if (s.ArchMode == 64) s.OperandSize = 64;  // whatever the operand-size prefix said
  const uint32_t size = FullOperandSize(r);
  SetMemSize(r, &r->Operand1, FullMemSize(r));
  DecodeModRmOperand(&r->Operand1, r);
  AdvancePastModRm(r);
  SetStackSlot(&r->Operand2, size);
  r->Instruction.ImplicitRegs = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT4;
}

namespace {

// DECODE_MODERN: C6 F8 ib is xabort imm8, C7 F8 is xbegin with a relative offset of 16 bits at operand size
// 16 (also in 64-bit code, where the processor keeps the 66 prefix for it) and 32 bits otherwise.
[[gnu::noinline, gnu::cold]] void TransactionShape(DecodeRecord* r) {
  SetCategory(r, SET_GENERAL + KIND_SYNC);
  if (OpcodeByte(r) == 0xC6) {
    SetMnemonic(r, "xabort ");
    Advance(r, 2);
    Immediate imm;
    if (!ReadImmediate(r, 1, &imm)) return;
    r->Instruction.ImmediateValue = imm.value;
    SetImmediateOperand(r, &r->Operand1, kHex2, imm.value, 8);
    r->Operand1.Access = ACCESS_READ;
    return;
  }
  SetMnemonic(r, "xbegin ");
  Advance(r, 1);  // the relative target follows the ModRM byte
  DecodeRelativeTarget(r, r->State.OperandSize == 16 ? 2 : 4, TargetDigits::kWordFour);
}

}  // namespace

void MovImmediateGroupShape(DecodeRecord* r) {
  uint8_t modrm;
  if (!ReadGroupModRm(r, &modrm)) return;
  if (r->State.RegField != 0) {
    if (modrm == 0xF8 && IsModern(r)) {
      TransactionShape(r);
      return;
    }
    RejectOpcode(r);
    return;
  }
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "mov ");
  (OpcodeByte(r) & 1 ? PatternEvIv : PatternEbIb)(r);
}

}  // namespace x86dec
