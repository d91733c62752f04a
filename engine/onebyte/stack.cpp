// Stack, frame and conversion instructions. The stack slot pushed or popped is a memory operand based
// on rsp without a text: Operand1 for pushes, Operand2 for pops.
#include "onebyte/stack.h"

namespace x86dec {

namespace {

// The stack pointer as changed by push and pop of a segment register and push of an immediate, and as
// changed by pusha, popa, pushf and popf.
constexpr uint32_t kStackPointerRegister = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT4;
constexpr uint32_t kStackPointer = REGCLASS_GENERAL + REG_BIT4;

// The pushed register or value goes into Operand2 with the slot in Operand1; a pop is the mirror.
inline OperandInfo* MovedOperand(DecodeRecord* r, bool push) { return push ? &r->Operand2 : &r->Operand1; }
inline OperandInfo* SlotOperand(DecodeRecord* r, bool push) { return push ? &r->Operand1 : &r->Operand2; }

// 64, 32 or 16 by the operand size.

}  // namespace

// Undefined in 64-bit mode; the slot is 16 bits in every mode.
void SegmentPushPop(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  const bool push = (opcode & 1) == 0;
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, push ? Mnemonic("push ") : Mnemonic("pop "));
  if (r->State.ArchMode == 64) {
    RejectOpcode(r);
    return;
  }
  const int segment = opcode >> 3;  // 06/07 es, 0E cs, 16/17 ss, 1E/1F ds
  SetOperand(MovedOperand(r, push), kSegmentNames[segment], ARG_REGISTER + REGCLASS_SEGMENT + RegBit(segment),
             16);
  SetStackSlot(SlotOperand(r, push), 16);
  r->Instruction.ImplicitRegs = kStackPointerRegister;
  Advance(r, 1);
}

// pusha / popa: all eight general registers at once; undefined in 64-bit mode.
void PushPopAll(DecodeRecord* r) {
  const bool push = OpcodeByte(r) == 0x60;
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  if (r->State.ArchMode == 64) {
    RejectOpcode(r);
    return;
  }
  const bool dword = r->State.OperandSize == 32;
  SetMnemonic(r, push ? (dword ? Mnemonic("pushad ") : Mnemonic("pusha "))
                      : (dword ? Mnemonic("popad ") : Mnemonic("popa ")));
  const uint32_t size = dword ? 32 : 16;
  SetOperand(MovedOperand(r, push), "", ARG_REGISTER + REGCLASS_GENERAL + 0xFF, size);
  SetStackSlot(SlotOperand(r, push), size);
  r->Instruction.ImplicitRegs = kStackPointer;
  Advance(r, 1);
}

// 68: push of a word or doubleword immediate. In 64-bit mode the doubleword is pushed as 64 bits; a 66
// prefix there (without REX.W) makes it a word immediate, two bytes long, as in the other modes.
void PushImmediate(DecodeRecord* r) {
  const DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "push ");
  int size;
  if (s.ArchMode == 64) {
    size = s.OperandSize == 16 ? 16 : 64;
  } else {
    size = s.OperandSize == 32 ? 32 : 16;
  }
  Advance(r, 1);
  Immediate imm;
  if (!ReadImmediate(r, size == 16 ? 2 : 4, &imm)) return;
  r->State.ImmediateSize = size == 16 ? 16 : 32;
  r->Instruction.ImmediateValue = imm.value;
  FormatNumber(r, r->Operand2.Text, imm.digits, imm.value);
  SetStackSlot(&r->Operand1, static_cast<uint32_t>(size));
  r->Operand2.Kind = ARG_CONSTANT + ARG_ABSOLUTE;
  r->Operand2.Size = static_cast<uint32_t>(size);
  r->Instruction.ImplicitRegs = kStackPointerRegister;
}

// 6A: push of a byte immediate, written sign-extended to 32 bits; the slot is 32 bits in every mode.
void PushByteImmediate(DecodeRecord* r) {
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "push ");
  Advance(r, 1);
  Immediate imm;
  if (!ReadImmediate(r, 1, &imm)) return;
  r->State.ImmediateSize = 8;
  r->Instruction.ImmediateValue = imm.value;
  SetImmediateOperand(r, &r->Operand2, kHex8, static_cast<uint32_t>(imm.Signed()), 8);
  SetStackSlot(&r->Operand1, 32);
  r->Instruction.ImplicitRegs = kStackPointerRegister;
}

// pushf / popf: 64 bits in 64-bit mode whatever the operand size; popf restores every flag.
void PushPopFlags(DecodeRecord* r) {
  const bool push = OpcodeByte(r) == 0x9C;
  SetCategory(r, SET_GENERAL + KIND_FLAGCTL);
  uint32_t size;
  if (r->State.ArchMode == 64) {
    size = 64;
    SetMnemonic(r, push ? Mnemonic("pushfq ") : Mnemonic("popfq "));
  } else if (r->State.OperandSize == 32) {
    size = 32;
    SetMnemonic(r, push ? Mnemonic("pushfd ") : Mnemonic("popfd "));
  } else {
    size = 16;
    SetMnemonic(r, push ? Mnemonic("pushf ") : Mnemonic("popf "));
  }
  SetOperand(MovedOperand(r, push), "", ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT0, size);
  SetStackSlot(SlotOperand(r, push), size);
  r->Instruction.ImplicitRegs = kStackPointer;
  Advance(r, 1);
  if (!push) SetFlagEffects(r, 78);
}

// C8: enter with a word frame size and a byte nesting level.
void Enter(DecodeRecord* r) {
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  SetMnemonic(r, "enter ");
  Advance(r, 1);
  Immediate frame;
  Immediate level;
  if (!ReadImmediate(r, 2, &frame) || !ReadImmediate(r, 1, &level)) return;
  SetImmediateOperand(r, &r->Operand1, kHex4, frame.value, 16);
  SetImmediateOperand(r, &r->Operand2, kHex2, level.value, 8);
}

// C9: leave sets the stack pointer from the frame pointer and pops the frame pointer.
void Leave(DecodeRecord* r) {
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  SetMnemonic(r, "leave ");
  SetOperand(&r->Operand1, "", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT4, 32);
  SetOperand(&r->Operand2, "", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT5, 32);
  Advance(r, 1);
}

// 98 widens the accumulator in place; 99 extends it into rdx. Mnemonics by operand size and syntax.
void ConvertShape(DecodeRecord* r) {
  struct Names {
    Mnemonic intel;
    Mnemonic att;
  };
  // [opcode & 1][size 16, 32, 64]
  static constexpr Names kNames[2][3] = {
      {{"cbw ", "cbtw "}, {"cwde ", "cwtl "}, {"cdqe ", "cltq "}},
      {{"cwd ", "cwtd "}, {"cdq ", "cltd "}, {"cqo ", "cqto "}},
  };
  const bool pair = OpcodeByte(r) & 1;
  const int size = FullOperandSize(r);
  const Names& n = kNames[pair][size == 16 ? 0 : size == 32 ? 1 : 2];
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, IsAtt(r) ? n.att : n.intel);
  SetOperand(&r->Operand1, "", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0 + (pair ? REG_BIT2 : 0),
             static_cast<uint32_t>(size));
  Advance(r, 1);
}

}  // namespace x86dec
