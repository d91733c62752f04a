// Direct control transfers. The operand of a relative branch is its absolute target, written as a
// number; far pointers are written as selector and offset.
#include "onebyte/control.h"

namespace x86dec {

namespace {

constexpr uint32_t kStackPointer = REGCLASS_GENERAL + REG_BIT4;
constexpr uint32_t kCountRegister = REGCLASS_GENERAL + REG_BIT1;

// How the digits of a target are chosen.
enum class TargetDigits : uint8_t {
  kShort,     // 70-7F, EB: 8 digits for 16-bit code, else 16 when the high half is set, else 8
  kWordFour,  // E0-E3, E9: as kShort, but 4 digits for 16-bit code
  kCall,      // E8: 8 digits for 16-bit code, else 16 from 0x80000000 on, else 8
};

int DigitsOf(TargetDigits rule, bool word, uint64_t target) {
  if (word) return rule == TargetDigits::kWordFour ? kHex4 : kHex8;
  if (rule == TargetDigits::kCall) return target >= 0x80000000u ? kHex16 : kHex8;
  return (target >> 32) != 0 ? kHex16 : kHex8;
}

// Reads the displacement of `width` bytes (1, 2 or 4) after the opcode and makes Operand1 the target: the
// end of the instruction plus the displacement, cut to 16 bits for 16-bit code. Returns false when the
// displacement lies beyond the limit.
bool RelativeTarget(DecodeRecord* r, int width, TargetDigits rule) {
  const DecoderState& s = r->State;
  Advance(r, 1);
  Immediate displacement;
  if (!ReadImmediate(r, width, &displacement)) return false;
  int64_t offset = static_cast<int64_t>(LengthSoFar(r)) + displacement.Signed();
  if (rule == TargetDigits::kCall && width == 4) {
    // The near call forms its offset in 32 bits.
    offset = static_cast<int32_t>(static_cast<uint32_t>(offset));
  }
  const bool word = s.OperandSize == 16;
  uint64_t target = ComputeTarget(static_cast<uint64_t>(offset), r);
  if (word) target &= 0xFFFF;
  FormatNumber(r, r->Operand1.Text, DigitsOf(rule, word, target), target);
  r->Instruction.TargetAddress = target;
  r->Operand1.Kind = ARG_CONSTANT + ARG_RELATIVE;
  r->Operand1.Size = static_cast<uint32_t>(s.OperandSize);
  r->Operand1.Access = ACCESS_READ;
  return true;
}

struct Branch {
  Mnemonic mnemonic;
  int32_t kind;
};

// Indexed by the opcode's low four bits.
constexpr Branch kConditions[16] = {
    {"jo ", BRANCH_JO}, {"jno ", BRANCH_JNO}, {"jc ", BRANCH_JC},   {"jnc ", BRANCH_JNC},
    {"je ", BRANCH_JE}, {"jne ", BRANCH_JNE}, {"jbe ", BRANCH_JNA}, {"jnbe ", BRANCH_JA},
    {"js ", BRANCH_JS}, {"jns ", BRANCH_JNS}, {"jp ", BRANCH_JP},   {"jnp ", BRANCH_JNP},
    {"jl ", BRANCH_JL}, {"jnl ", BRANCH_JNL}, {"jle ", BRANCH_JNG}, {"jnle ", BRANCH_JG},
};

struct CountMember {
  Branch branch;
  int flagRow;
};

// E0-E2, indexed by the opcode's low bits.
constexpr CountMember kLoops[3] = {
    {{"loopne ", BRANCH_JNE}, 61},
    {{"loope ", BRANCH_JE}, 61},
    {{"loop ", BRANCH_JE}, 60},
};

}  // namespace

void JccShape(DecodeRecord* r) {
  const Branch& b = kConditions[OpcodeByte(r) & 0xF];
  ApplyBranchHints(r);
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  r->Instruction.BranchKind = b.kind;
  SetMnemonic(r, b.mnemonic);
  if (!RelativeTarget(r, 1, TargetDigits::kShort)) return;
  SetFlagEffects(r, 49);
}

void CountJumpShape(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  if (opcode == 0xE3) {
    // jcxz: hints like a conditional jump; the count register follows the address size.
    ApplyBranchHints(r);
    r->Instruction.BranchKind = BRANCH_JECXZ;
    const int as = r->State.AddressSize;
    SetMnemonic(r, as == 64 ? Mnemonic("jrcxz ") : as == 32 ? Mnemonic("jecxz ") : Mnemonic("jcxz "));
    if (!RelativeTarget(r, 1, TargetDigits::kWordFour)) return;
    SetFlagEffects(r, 50);
    return;
  }
  const CountMember& m = kLoops[opcode & 3];
  r->Instruction.BranchKind = m.branch.kind;
  SetMnemonic(r, m.branch.mnemonic);
  if (!RelativeTarget(r, 1, TargetDigits::kWordFour)) return;
  r->Instruction.ImplicitRegs = kCountRegister;
  SetFlagEffects(r, m.flagRow);
}

void RelativeShape(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  const int near = r->State.OperandSize < 32 ? 2 : 4;
  switch (opcode) {
    case 0xE8:
      r->Instruction.BranchKind = BRANCH_CALL;
      SetMnemonic(r, "call ");
      if (!RelativeTarget(r, near, TargetDigits::kCall)) return;
      r->Instruction.ImplicitRegs = kStackPointer;
      return;
    case 0xE9:
      r->Instruction.BranchKind = BRANCH_JMP;
      SetMnemonic(r, "jmp ");
      if (!RelativeTarget(r, near, TargetDigits::kWordFour)) return;
      SetFlagEffects(r, 51);
      return;
    default:  // EB
      r->Instruction.BranchKind = BRANCH_JMP;
      SetMnemonic(r, "jmp ");
      if (!RelativeTarget(r, 1, TargetDigits::kShort)) return;
      SetFlagEffects(r, 51);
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
  Advance(r, 1);
  if (immediate) {
    Immediate bytes;
    if (!ReadImmediate(r, 2, &bytes)) return;
    r->State.ImmediateSize = 16;
    r->Instruction.ImmediateValue = bytes.value;
    SetImmediateOperand(r, &r->Operand1, kHex4, bytes.value, 16);
    r->Operand1.Access = ACCESS_READ;
  } else {
    SetStackSlot(&r->Operand2, 32);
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
      SetFlagEffects(r, 42);
      return;
    }
    case 0xCE:
      SetMnemonic(r, "into ");
      Advance(r, 1);
      SetFlagEffects(r, 43);
      return;
    default:
      SetMnemonic(r, opcode == 0xCC ? Mnemonic("int3 ") : Mnemonic("int1 "));
      Advance(r, 1);
      SetFlagEffects(r, 42);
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
  SetFlagEffects(r, 48);
}

}  // namespace x86dec
