// The one-byte group opcodes. Each handler takes the raw reg field of the ModRM byte (REX.R plays no
// part) and decodes the member it names; the member data sits in tables that read like the groups.
#include "onebyte/groups.h"

#include "onebyte/alu_members.h"

namespace x86dec {

namespace {

// The ModRM byte must lie within the limit before its reg field picks a member.
inline bool TakeRegField(DecodeRecord* r) {
  uint8_t modrm;
  if (!ReadModRmByte(r, &modrm)) return false;
  r->State.RegField = (modrm >> 3) & 7;
  return true;
}

// A byte r/m operand decoded without a pattern: operand size 8 for the call and 32 afterwards, as the
// byte patterns leave it.
void DecodeByteRm(DecodeRecord* r, OperandInfo* op) {
  DecoderState& s = r->State;
  SetMemSize(r, op, kByte);
  s.OperandSize = 8;
  DecodeModRmOperand(op, r);
  s.OperandSize = 32;
}

// ---- 80-83: the ALU operations with an immediate ------------------------------------------------------
// Indexed by opcode & 3: Eb,Ib  Ev,Iz  Eb,Ib (82, the 80 alias outside 64-bit mode)  Ev,Ib.
constexpr Handler kImmediateForms[4] = {PatternEbIb, PatternEvIv, PatternEbIb, PatternEvIb};

// ---- C0, C1, D0-D3: shifts and rotates ----------------------------------------------------------------
struct ShiftMember {
  Mnemonic mnemonic;
  int rowByCount;  // count in an imm8 or in cl
  int rowByOne;
};

constexpr ShiftMember kShiftMembers[8] = {
    {"rol ", 88, 87}, {"ror ", 88, 87}, {"rcl ", 81, 80}, {"rcr ", 81, 80},
    {"shl ", 92, 91}, {"shr ", 92, 91}, {"sal ", 92, 91}, {"sar ", 92, 91},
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
  int flagRow;
  UnaryForm form;
  uint32_t wordAccumulator;  // register bits of the F7 accumulator operand: rAX, or rDX:rAX
};

constexpr UnaryMember kUnaryMembers[8] = {
    {"test ", SET_GENERAL + KIND_BITBYTE, 104, UnaryForm::Test, 0},
    {"test ", SET_GENERAL + KIND_BITBYTE, 104, UnaryForm::Test, 0},
    {"not ", SET_GENERAL + KIND_LOGIC, 73, UnaryForm::Modify, 0},
    {"neg ", SET_GENERAL + KIND_ARITH, 71, UnaryForm::Modify, 0},
    {"mul ", SET_GENERAL + KIND_ARITH, 70, UnaryForm::Accumulator, REG_BIT0},
    {"imul ", SET_GENERAL + KIND_ARITH, 38, UnaryForm::Accumulator, REG_BIT0},
    {"div ", SET_GENERAL + KIND_ARITH, 31, UnaryForm::Accumulator, REG_BIT0 + REG_BIT2},
    {"idiv ", SET_GENERAL + KIND_ARITH, 37, UnaryForm::Accumulator, REG_BIT0 + REG_BIT2},
};

// The byte forms use ax (al times r/m8, ax divided by r/m8); the word forms rDX:rAX.
constexpr uint32_t kByteAccumulatorRegs = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0;
constexpr uint32_t kWordAccumulatorRegs = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0 + REG_BIT2;

// ---- FE, FF -------------------------------------------------------------------------------------------
struct IncDecMember {
  Mnemonic mnemonic;
  int flagRow;
};

constexpr IncDecMember kIncDecMembers[2] = {{"inc ", 40}, {"dec ", 30}};

struct IndirectTransfer {
  Mnemonic mnemonic;
  Mnemonic attMnemonic;
  int32_t branch;
  bool far;
  uint32_t implicitRegs;  // calls push the return address
};

// FF /2 to /5.
constexpr IndirectTransfer kIndirectTransfers[4] = {
    {"call ", "call ", BRANCH_CALL, false, REGCLASS_GENERAL + REG_BIT4},
    {"call far ", "lcall ", BRANCH_CALL, true, REGCLASS_GENERAL + REG_BIT4},
    {"jmp ", "jmp ", BRANCH_JMP, false, 0},
    {"jmp far ", "ljmp ", BRANCH_JMP, true, 0},
};

// Near targets: 64 bits in 64-bit mode whatever the operand-size prefix says. Far pointers are fwords
// in every mode; a register operand is decoded like any other of the current size.
void DecodeIndirectTransfer(DecodeRecord* r, const IndirectTransfer& t) {
  DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  r->Instruction.BranchKind = t.branch;
  SetMnemonic(r, t.far && IsAtt(r) ? t.attMnemonic : t.mnemonic);
  if (t.far) {
    SetMemSize(r, &r->Operand1, kFword);
  } else {
    if (s.ArchMode == 64) s.OperandSize = 64;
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

void ImmediateGroupShape(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  if (opcode == 0x82 && r->State.ArchMode == 64) {
    RejectOpcode(r);
    return;
  }
  if (!TakeRegField(r)) return;
  const AluMember& m = kAluMembers[r->State.RegField];
  kImmediateForms[opcode & 3](r);
  if (m.lock) AcceptLock(r);
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  SetFlagEffects(r, m.flagRow);
  if (!m.lock) r->Operand1.Access = ACCESS_READ;
}

void ShiftRotateGroupShape(DecodeRecord* r) {
  if (!TakeRegField(r)) return;
  DecoderState& s = r->State;
  const uint8_t opcode = OpcodeByte(r);
  const ShiftMember& m = kShiftMembers[s.RegField];
  const bool word = opcode & 1;
  if (opcode < 0xD0) {  // C0, C1: the count is an imm8
    (word ? PatternEvIb : PatternEbIb)(r);
    SetCategory(r, SET_GENERAL + KIND_SHIFT);
    SetMnemonic(r, m.mnemonic);
    SetFlagEffects(r, m.rowByCount);
    return;
  }
  if (word) {
    SetMemSize(r, &r->Operand1, FullMemSize(r));
    DecodeModRmOperand(&r->Operand1, r);
  } else {
    DecodeByteRm(r, &r->Operand1);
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
  SetFlagEffects(r, byOne ? m.rowByOne : m.rowByCount);
  AdvancePastModRm(r);
}

void UnaryGroupShape(DecodeRecord* r) {
  if (!TakeRegField(r)) return;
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
        DecodeByteRm(r, &r->Operand2);
        SetOperand(&r->Operand1, "", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0 + REG_BIT2, 8);
        r->Instruction.ImplicitRegs = kByteAccumulatorRegs;
      }
      AdvancePastModRm(r);
      break;
  }
  SetFlagEffects(r, m.flagRow);
}

void IncDecGroupShape(DecodeRecord* r) {
  if (!TakeRegField(r)) return;
  const bool word = OpcodeByte(r) == 0xFF;
  const int reg = r->State.RegField;
  if (reg < 2) {
    const IncDecMember& m = kIncDecMembers[reg];
    AcceptLock(r);
    SetCategory(r, SET_GENERAL + KIND_ARITH);
    SetMnemonic(r, m.mnemonic);
    (word ? PatternEv : PatternEb)(r);
    SetFlagEffects(r, m.flagRow);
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
  if (!TakeRegField(r)) return;
  if (s.RegField != 0) {
    RejectOpcode(r);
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

void MovImmediateGroupShape(DecodeRecord* r) {
  if (!TakeRegField(r)) return;
  if (r->State.RegField != 0) {
    RejectOpcode(r);
    return;
  }
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "mov ");
  (OpcodeByte(r) & 1 ? PatternEvIv : PatternEbIb)(r);
}

}  // namespace x86dec
