// Register-in-opcode instructions. The low three bits of the opcode name the register; REX.B adds 8
// where the instruction can reach r8..r15.
#include "onebyte/registers_in_opcode.h"

namespace x86dec {

namespace {

// The register of the opcode's low bits, extended by REX.B.
inline int OpcodeRegister(const DecodeRecord* r) { return (OpcodeByte(r) & 7) + r->State.Rex.B * 8; }

}  // namespace

// inc / dec of the general register in the low bits, at operand size 32 or 16. Only 16- and 32-bit code
// reaches them: in 64-bit mode the entry takes 40-4F as REX prefixes before dispatching.
void IncDecRegister(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  AcceptLock(r);
  SetCategory(r, SET_GENERAL + KIND_ARITH);
  SetMnemonic(r, opcode < 0x48 ? Mnemonic("inc ") : Mnemonic("dec "));
  SetGeneralRegister(r, &r->Operand1, r->State.OperandSize == 32 ? 32 : 16, opcode & 7);
  Advance(r, 1);
  SetFlagEffects(r, Flags("MMMMM------"));
}

// push / pop of a general register. In 64-bit mode the stack moves 64 bits whatever the operand size,
// and REX.B reaches r8..r15; elsewhere the operand size picks 32 or 16 bits.
void PushPopRegister(DecodeRecord* r) {
  const DecoderState& s = r->State;
  const bool push = OpcodeByte(r) < 0x58;
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, push ? Mnemonic("push ") : Mnemonic("pop "));
  int size;
  int number;
  if (s.ArchMode == 64) {
    size = 64;
    number = OpcodeRegister(r);
  } else {
    size = s.OperandSize == 32 ? 32 : 16;
    number = OpcodeByte(r) & 7;
  }
  OperandInfo* reg = push ? &r->Operand2 : &r->Operand1;
  OperandInfo* slot = push ? &r->Operand1 : &r->Operand2;
  SetGeneralRegister(r, reg, size, number);
  SetStackSlot(slot, static_cast<uint32_t>(size));
  r->Instruction.ImplicitRegs = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT4;
  Advance(r, 1);
}

// 90: pause after F3, xchg rax, r8 with REX.B, nop otherwise.
void NopPauseXchg(DecodeRecord* r) {
  if (r->State.RepActive) {
    // F3 is part of the opcode here: Rep keeps PFX_SEEN and no "rep " is written.
    SetCategory(r, SET_SSE2 + KIND_CACHE);
    SetMnemonic(r, "pause ");
  } else if (r->State.Rex.B) {
    AcceptLock(r);
    SetCategory(r, SET_GENERAL + KIND_TRANSFER);
    SetMnemonic(r, "xchg ");
    SetGeneralRegister(r, &r->Operand1, 64, 0);
    SetGeneralRegister(r, &r->Operand2, 64, OpcodeRegister(r));  // r8, or r16 / r24 after REX2
    r->Operand2.Access = ACCESS_WRITE;                           // both registers are written
  } else {
    SetCategory(r, SET_GENERAL + KIND_MISC);
    SetMnemonic(r, "nop ");
  }
  Advance(r, 1);
}

// 91-97: xchg of the accumulator with register n (n + 8 with REX.B); both are written.
void XchgAccumulator(DecodeRecord* r) {
  AcceptLock(r);
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "xchg ");
  const int size = FullOperandSize(r);
  SetGeneralRegister(r, &r->Operand1, size, 0);
  SetGeneralRegister(r, &r->Operand2, size, OpcodeRegister(r));
  r->Operand2.Access = ACCESS_WRITE;
  Advance(r, 1);
}

// B0-B7: mov of a byte immediate. B0 goes through the accumulator pattern (the immediate value is then
// sign-extended); B1-B7 keep the byte zero-extended. After a REX prefix 4..7 name spl..dil and REX.B
// reaches r8L..r15L.
void MovByteImmediate(DecodeRecord* r) {
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "mov ");
  const uint8_t opcode = OpcodeByte(r);
  if (opcode == 0xB0) {
    PatternALIb(r);
    if (r->State.OutOfBlock) return;
    if (r->State.Rex.State) SetGeneralRegister(r, &r->Operand1, 8, OpcodeRegister(r));
    return;
  }
  const int number = OpcodeRegister(r);
  Advance(r, 1);
  Immediate imm;
  if (!ReadImmediate(r, 1, &imm)) return;
  r->State.ImmediateSize = 8;
  SetImmediateOperand(r, &r->Operand2, kHex2, imm.value, 8);
  r->Instruction.ImmediateValue = imm.value;
  SetGeneralRegister(r, &r->Operand1, 8, number);
}

// B8-BF: mov of an immediate of the operand size; only REX.W gives an eight-byte immediate.
void MovFullImmediate(DecodeRecord* r) {
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "mov ");
  const int size = FullOperandSize(r);
  const int number = OpcodeRegister(r);
  Advance(r, 1);
  Immediate imm;
  if (!ReadImmediate(r, size / 8, &imm)) return;
  r->Instruction.ImmediateValue = imm.value;
  SetGeneralRegister(r, &r->Operand1, size, number);
  SetImmediateOperand(r, &r->Operand2, imm.digits, imm.value, static_cast<uint32_t>(size));
}

}  // namespace x86dec
