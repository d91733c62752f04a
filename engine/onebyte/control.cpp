// Direct control transfers. The operand of a relative branch is its absolute target, written as a
// number; far pointers are written as selector and offset.
#include "onebyte/control.h"

#include "amd/amd.h"

namespace x86dec {

namespace {

constexpr uint32_t kStackPointer = REGCLASS_GENERAL + REG_BIT4;
constexpr uint32_t kCountRegister = REGCLASS_GENERAL + REG_BIT1;

}  // namespace

void JccShape(DecodeRecord* r) {
  IgnoreBranchOperandSize(r);
  const BranchMember& m = RowOf<kShortJccMembers>(OpcodeByte(r));
  ApplyBranchHints(r);
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  r->Instruction.BranchKind = m.branch;
  SetMnemonic(r, m.mnemonic);
  if (!DecodeRelativeTarget(r, 1, TargetDigits::kShort)) return;
  SetFlagEffects(r, m.effects);
}

void LoopShape(DecodeRecord* r) {
  IgnoreBranchOperandSize(r);
  const BranchMember& m = RowOf<kLoopMembers>(OpcodeByte(r));
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  r->Instruction.BranchKind = m.branch;
  SetMnemonic(r, m.mnemonic);
  if (!DecodeRelativeTarget(r, 1, TargetDigits::kWordFour)) return;
  r->Instruction.ImplicitRegs = kCountRegister;
  SetFlagEffects(r, m.effects);
}

// jcxz: hints like a conditional jump; the count register follows the address size.
void JcxzShape(DecodeRecord* r) {
  IgnoreBranchOperandSize(r);
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  ApplyBranchHints(r);
  r->Instruction.BranchKind = BRANCH_JECXZ;
  const int as = r->State.AddressSize;
  SetMnemonic(r, as == 64 ? Mnemonic("jrcxz ") : as == 32 ? Mnemonic("jecxz ") : Mnemonic("jcxz "));
  if (!DecodeRelativeTarget(r, 1, TargetDigits::kWordFour)) return;
  SetFlagEffects(r, kNoFlags);
}

void RelativeShape(DecodeRecord* r) {
  IgnoreBranchOperandSize(r);
  const uint8_t opcode = OpcodeByte(r);
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  const int near = r->State.OperandSize < 32 ? 2 : 4;
  switch (opcode) {
    case 0xE8:
      r->Instruction.BranchKind = BRANCH_CALL;
      SetMnemonic(r, "call ");
      if (!DecodeRelativeTarget(r, near, TargetDigits::kCall)) return;
      r->Instruction.ImplicitRegs = kStackPointer;
      return;
    case 0xE9:
      r->Instruction.BranchKind = BRANCH_JMP;
      SetMnemonic(r, "jmp ");
      if (!DecodeRelativeTarget(r, near, TargetDigits::kWordFour)) return;
      SetFlagEffects(r, kNoFlags);
      return;
    default:  // EB
      r->Instruction.BranchKind = BRANCH_JMP;
      SetMnemonic(r, "jmp ");
      if (!DecodeRelativeTarget(r, 1, TargetDigits::kShort)) return;
      SetFlagEffects(r, kNoFlags);
      return;
  }
}

// 9A / EA: a direct far pointer, offset (32 or 16 bits) then selector. Undefined in 64-bit mode.
void FarPointerShape(DecodeRecord* r) {
  if (r->State.ArchMode == 64) {
    RejectOpcode(r);
    return;
  }
  const bool call = OpcodeByte(r) == 0x9A;
  const bool att = IsAtt(r);
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  r->Instruction.BranchKind = call ? BRANCH_CALL : BRANCH_JMP;
  SetMnemonic(r, call ? (att ? Mnemonic("lcall ") : Mnemonic("call far "))
                      : (att ? Mnemonic("ljmp ") : Mnemonic("jmp far ")));
  Advance(r, 1);
  Immediate offset;
  Immediate selector;
  if (!ReadImmediate(r, r->State.OperandSize == 32 ? 4 : 2, &offset) || !ReadImmediate(r, 2, &selector))
    return;
  TextSink text(r->Operand1.Text);
  text.Number(r, kHex4, selector.value);
  text.Add(att ? " , $" : " : ");
  text.Number(r, kHex8, offset.value);
  r->Operand1.Kind = ARG_CONSTANT + ARG_ABSOLUTE;
  r->Operand1.Access = ACCESS_READ;
  if (call) r->Instruction.ImplicitRegs = kStackPointer;
  r->Instruction.TargetAddress = selector.value * 16 + offset.value;
}

// C3 ret and CB retf pop the return address from the stack slot; C2 retn and CA retf also release the
// number of bytes of their immediate.
void ReturnShape(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  const bool far = opcode >= 0xCA;
  const bool immediate = !(opcode & 1);
  if (opcode == 0xC3 && r->Prefixes.Rep == PFX_SEEN) r->Prefixes.Rep = PFX_USED;
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  r->Instruction.BranchKind = BRANCH_RET;
  SetMnemonic(r, far         ? (IsAtt(r) ? Mnemonic("lret ") : Mnemonic("retf "))
                 : immediate ? Mnemonic("retn ")
                             : Mnemonic("ret "));
  // DECODE_MODERN: a 66 prefix on a near ret of 64-bit code is ignored; DECODE_AMD: it pops a 16-bit return
  // address (amd/amd.h).
  bool word = false;
  if (r->State.OperandSize == 16 && r->State.ArchMode == 64 && !far) [[unlikely]]
    word = NearReturnOrIndirectIn64(r);
  Advance(r, 1);
  if (immediate) {
    Immediate bytes;
    if (!ReadImmediate(r, 2, &bytes)) return;
    r->State.ImmediateSize = 16;
    r->Instruction.ImmediateValue = bytes.value;
    SetImmediateOperand(r, &r->Operand1, kHex4, bytes.value, 16);
    r->Operand1.Access = ACCESS_READ;
  } else {
    SetStackSlot(&r->Operand2, word ? 16 : 32);
  }
  r->Instruction.ImplicitRegs = kStackPointer;
}

// CC int3, CD int imm8, CE into (undefined in 64-bit mode), F1 int1.
void InterruptShape(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  if (opcode == 0xCE && r->State.ArchMode == 64) {
    RejectOpcode(r);
    return;
  }
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  switch (opcode) {
    case 0xCD: {
      SetMnemonic(r, "int ");
      Advance(r, 1);
      Immediate vector;
      if (!ReadImmediate(r, 1, &vector)) return;
      r->State.ImmediateSize = 8;
      r->Instruction.ImmediateValue = vector.value;
      SetImmediateOperand(r, &r->Operand1, kHex2, vector.value, 8);
      SetFlagEffects(r, Flags("------R--R-"));
      return;
    }
    case 0xCE:
      SetMnemonic(r, "into ");
      Advance(r, 1);
      SetFlagEffects(r, Flags("T-----R--R-"));
      return;
    default:
      SetMnemonic(r, opcode == 0xCC ? Mnemonic("int3 ") : Mnemonic("int1 "));
      Advance(r, 1);
      SetFlagEffects(r, Flags("------R--R-"));
      return;
  }
}

// CF: iret restores every flag from the stack and tests NT.
void InterruptReturn(DecodeRecord* r) {
  const int os = r->State.OperandSize;
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  r->Instruction.BranchKind = BRANCH_RET;
  SetMnemonic(r, os == 64 ? Mnemonic("iretq ") : os == 32 ? Mnemonic("iretd ") : Mnemonic("iretw "));
  Advance(r, 1);
  SetFlagEffects(r, Flags("PPPPPPPPPT-"));
}

}  // namespace x86dec
