// The shared operand patterns: a fixed sequence of MemSizeCode, OperandSize, ModRM decoding, immediate
// and Cursor advance each; and the steps several families share (byte r/m operands, relative branch
// targets, push and pop of segment registers).
#include "core/decoding.h"

namespace x86dec {

// Byte r/m in Operand1, byte register from the reg field in Operand2. OperandSize 8 is in force
// for both decoders, so each takes a byte register name; it is set to 32 before the Cursor moves.
// The reg decoder reads the ModRM byte at Cursor + 1, so both decodes must come before
// AdvancePastModRm.
void PatternEbGb(DecodeRecord* r) {
  DecoderState& s = r->State;
  SetMemSize(r, &r->Operand1, kByte);
  s.OperandSize = 8;
  DecodeModRmOperand(&r->Operand1, r);
  DecodeRegOperand(&r->Operand2, r);
  s.OperandSize = 32;
  AdvancePastModRm(r, 0);
}

// The mirror of PatternEbGb: the byte r/m operand is the source in Operand2 and the reg-field
// register is the destination in Operand1.
void PatternGbEb(DecodeRecord* r) {
  DecoderState& s = r->State;
  SetMemSize(r, &r->Operand2, kByte);
  s.OperandSize = 8;
  DecodeModRmOperand(&r->Operand2, r);
  DecodeRegOperand(&r->Operand1, r);
  s.OperandSize = 32;
  AdvancePastModRm(r, 0);
}

// OperandSize is left as the prefixes set it (16 after 66, 64 after REX.W), so the same steps give
// the word, doubleword and quadword forms.
void PatternEvGv(DecodeRecord* r) {
  SetMemSize(r, &r->Operand1, FullMemSize(r));
  DecodeModRmOperand(&r->Operand1, r);
  DecodeRegOperand(&r->Operand2, r);
  AdvancePastModRm(r, 0);
}

void PatternGvEv(DecodeRecord* r) {
  SetMemSize(r, &r->Operand2, FullMemSize(r));
  DecodeModRmOperand(&r->Operand2, r);
  DecodeRegOperand(&r->Operand1, r);
  AdvancePastModRm(r, 0);
}

// Neither the memory size nor OperandSize is touched, so both hold whatever was in force when the
// handler calls this.
void PatternSimdStore(DecodeRecord* r) {
  DecodeModRmOperand(&r->Operand1, r);
  DecodeRegOperand(&r->Operand2, r);
  AdvancePastModRm(r, 0);
}

void PatternSimdLoad(DecodeRecord* r) {
  DecodeModRmOperand(&r->Operand2, r);
  DecodeRegOperand(&r->Operand1, r);
  AdvancePastModRm(r, 0);
}

void PatternEb(DecodeRecord* r) {
  DecodeByteRmOperand(&r->Operand1, r);
  AdvancePastModRm(r, 0);
}

void PatternEv(DecodeRecord* r) {
  SetMemSize(r, &r->Operand1, FullMemSize(r));
  DecodeModRmOperand(&r->Operand1, r);
  AdvancePastModRm(r, 0);
}

// full is taken before DecodeByteRmOperand, which leaves OperandSize at 32. With REX.W, full is
// 64: the byte source decodes at 8 and the destination is then named at 64 (rax, say); without the
// capture it would be named at 32.
void PatternGvEb(DecodeRecord* r) {
  DecoderState& s = r->State;
  const int full = FullOperandSize(r);
  DecodeByteRmOperand(&r->Operand2, r);
  s.OperandSize = full;
  DecodeRegOperand(&r->Operand1, r);
  AdvancePastModRm(r, 0);
}

// OperandSize is forced to 16 only for the r/m decode, so a register source takes a 16-bit name.
// It is then restored from SavedOperandSize, a field this overwrites and the operand-size prefix
// handler also writes.
void PatternGvEw(DecodeRecord* r) {
  DecoderState& s = r->State;
  SetMemSize(r, &r->Operand2, kWord);
  s.SavedOperandSize = s.OperandSize;
  s.OperandSize = 16;
  DecodeModRmOperand(&r->Operand2, r);
  s.OperandSize = s.SavedOperandSize;
  DecodeRegOperand(&r->Operand1, r);
  AdvancePastModRm(r, 0);
}

// AdvancePastModRm puts the Cursor on the immediate, which ReadImmediate reads and passes: 2 bytes
// at OperandSize 16, else 4, also at 64. If the immediate runs past the limit, the Cursor has
// still moved past it and Operand2 is left unset.
void PatternEvIv(DecodeRecord* r) {
  SetMemSize(r, &r->Operand1, FullMemSize(r));
  DecodeModRmOperand(&r->Operand1, r);
  AdvancePastModRm(r);
  Immediate imm;
  if (!ReadImmediate(r, r->State.OperandSize == 16 ? 2 : 4, &imm)) return;
  SetFullImmediate(r, imm);
}

// size is read before the ModRM decode and picks the digit count of the sign-extended text.
void PatternEvIb(DecodeRecord* r) {
  const int size = r->State.OperandSize;
  SetMemSize(r, &r->Operand1, FullMemSize(r));
  DecodeModRmOperand(&r->Operand1, r);
  AdvancePastModRm(r);
  Immediate imm;
  if (!ReadImmediate(r, 1, &imm)) return;
  const int64_t value = imm.Signed();
  r->Instruction.ImmediateValue = imm.value;
  int digits = kHex4;
  // Example: at 32 bits, byte 05 is 5 > 0 and takes kHex2. Byte FF is -1 and takes kHex8, while
  // ImmediateValue keeps the raw 0xFF and the operand gets the sign-extended value. Zero is not >
  // 0 and takes the wide form. At 16 bits every value takes kHex4.
  if (size != 16) digits = value > 0 ? kHex2 : size == 64 ? kHex16 : kHex8;
  SetImmediateOperand(r, &r->Operand2, digits, static_cast<uint64_t>(value), 8);
}

// The byte is not sign-extended: 0x80 stays 0x80 in both ImmediateValue and the operand text.
void PatternEbIb(DecodeRecord* r) {
  DecodeByteRmOperand(&r->Operand1, r);
  AdvancePastModRm(r);
  Immediate imm;
  if (!ReadImmediate(r, 1, &imm)) return;
  r->Instruction.ImmediateValue = imm.value;
  SetImmediateOperand(r, &r->Operand2, kHex2, imm.value, 8);
}

// There is no ModRM here: Advance(r, 1) moves past the opcode straight onto the immediate.
void PatternALIb(DecodeRecord* r) {
  Advance(r, 1);
  Immediate imm;
  if (!ReadImmediate(r, 1, &imm)) return;
  r->State.ImmediateSize = 8;
  SetOperand(&r->Operand1, "al", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, 8);
  // Unlike PatternEbIb, ImmediateValue holds the sign-extended value: byte 80 becomes
  // 0xFFFFFFFFFFFFFF80, while the text is made from the raw byte.
  r->Instruction.ImmediateValue = static_cast<uint64_t>(imm.Signed());
  SetImmediateOperand(r, &r->Operand2, kHex2, imm.value, 8);
}

// The immediate is 2 bytes at 16 bits and 4 otherwise. With REX.W the register is rax, and
// SetFullImmediate sign-extends the 4 bytes.
void PatternAXIv(DecodeRecord* r) {
  const int size = FullOperandSize(r);
  Advance(r, 1);
  Immediate imm;
  if (!ReadImmediate(r, size == 16 ? 2 : 4, &imm)) return;
  r->State.ImmediateSize = size == 16 ? 16 : 32;
  SetOperand(&r->Operand1,
             size == 64   ? "rax"
             : size == 32 ? "eax"
                          : "ax",
             ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, static_cast<uint32_t>(size));
  SetFullImmediate(r, imm);
}

// At OperandSize 64, a 4-byte immediate is shown sign-extended in 16 digits: 0x80000000 becomes
// 0xFFFFFFFF80000000, with Size still 32. Otherwise the digits follow the read width, and Size is
// 16 for a 2-byte immediate, else 32.
void SetFullImmediate(DecodeRecord* r, const Immediate& imm) {
  r->Instruction.ImmediateValue = imm.value;
  if (r->State.OperandSize == 64) {
    SetImmediateOperand(r, &r->Operand2, kHex16, static_cast<uint64_t>(imm.Signed()), 32);
  } else {
    SetImmediateOperand(r, &r->Operand2, imm.digits, imm.value, imm.digits == kHex4 ? 16 : 32);
  }
}

// Leaves OperandSize at 32 whatever it was before. A caller that needs the full size captures it
// first, as PatternGvEb does.
void DecodeByteRmOperand(OperandInfo* op, DecodeRecord* r) {
  SetMemSize(r, op, kByte);
  r->State.OperandSize = 8;
  DecodeModRmOperand(op, r);
  r->State.OperandSize = 32;
}

// Only in 64-bit mode, with modern decoding and without DECODE_AMD, is the operand size set to 32
// whatever 66 made it, and the prefix recorded as ignored.
void IgnoreBranchOperandSizeIn64(DecodeRecord* r) {
  DecoderState& s = r->State;
  // DECODE_AMD: AMD's processors take the 16-bit form, as the default decoder does.
  if (s.ArchMode == 64 && IsModern(r) && !(r->FormatOptions & DECODE_AMD)) {
    s.OperandSize = 32;  // not REX.W, which would have kept it 64
    r->Prefixes.OperandSizePrefix = PFX_IGNORED;
  }
}

// For push, the segment register is the source (Operand2) and the stack slot the destination
// (Operand1); pop swaps them. The slot is 16 bits and based on register 4, the stack pointer in
// the general name tables, which is also the implicit register. The opcode is one byte with no
// ModRM, hence Advance(r, 1).
void PushPopSegmentRegister(DecodeRecord* r, bool push, int segment) {
  SetRegister(r, push ? &r->Operand2 : &r->Operand1, RegClass::kSegment, segment);
  SetStackSlot(push ? &r->Operand1 : &r->Operand2, 16);
  r->Instruction.ImplicitRegs = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT4;
  Advance(r, 1);
}

}  // namespace x86dec
