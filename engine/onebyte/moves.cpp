// Moves, address loads and the remaining one-byte ModRM instructions.
#include "onebyte/moves.h"

namespace x86dec {

namespace {

// The r/m operand into `e`, then the reg operand into `g`; the Cursor stays on the opcode byte.
inline void DecodeEG(DecodeRecord* r, OperandInfo* e, OperandInfo* g) {
  DecodeModRmOperand(e, r);
  DecodeRegOperand(g, r);
}

}  // namespace

void MovModRm(DecodeRecord* r) {
  static constexpr Handler kForms[4] = {PatternEbGb, PatternEvGv, PatternGbEb, PatternGvEv};
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "mov ");
  kForms[OpcodeByte(r) & 3](r);
}

// mov Ew, Sw (8C) and mov Sw, Ew (8E): a word r/m operand and the segment register of the reg field.
static void MovSegment(DecodeRecord* r, OperandInfo* e, OperandInfo* segment) {
  DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "mov ");
  SetMemSize(r, e, kWord);
  s.OperandSize = 16;
  DecodeModRmOperand(e, r);
  s.OperandSize = 32;
  DecodeRegOperand(segment, r, RegClass::kSegment);
  AdvancePastModRm(r, 0);
}

void MovFromSegment(DecodeRecord* r) { MovSegment(r, &r->Operand1, &r->Operand2); }
void MovToSegment(DecodeRecord* r) { MovSegment(r, &r->Operand2, &r->Operand1); }

void MovOffset(DecodeRecord* r) {
  DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "mov ");
  // The offset has the width of the address size.
  const uint8_t opcode = OpcodeByte(r);
  Advance(r, 1);
  Immediate offset;
  if (!ReadImmediate(r, s.AddressSize / 8, &offset)) return;
  const bool load = opcode <= 0xA1;
  OperandInfo* memory = load ? &r->Operand2 : &r->Operand1;
  OperandInfo* accumulator = load ? &r->Operand1 : &r->Operand2;
  FormatNumber(r, memory->Text, offset.digits, offset.value);
  memory->Kind = ARG_MEMORY;
  memory->Memory.Displacement = static_cast<int64_t>(offset.value);

  int size = 8;
  const char* name = "al";
  MemSize memSize = kByte;
  if (opcode & 1) {
    size = FullOperandSize(r);
    name = size == 64 ? "rax" : size == 32 ? "eax" : "ax";
    memSize = FullMemSize(r);
  }
  SetMemSize(r, memory, memSize);
  SetOperand(accumulator, name, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, static_cast<uint32_t>(size));
  memory->Size = static_cast<uint32_t>(size);
}

namespace {

// DECODE_MODERN: a register operand has no address, the processor rejects lea with one. True when the
// instruction is rejected, or its ModRM byte lies beyond the limit.
[[gnu::noinline, gnu::cold]] bool LeaRejected(DecodeRecord* r) {
  if (!WithinBuffer(2, r)) return true;
  if ((ReadModRm(r) >> 6) != 3) return false;
  RejectOpcode(r);
  return true;
}

}  // namespace

void Lea(DecodeRecord* r) {
  if (IsModern(r) && LeaRejected(r)) return;
  SetCategory(r, SET_GENERAL + KIND_MISC);
  SetMnemonic(r, "lea ");
  SetMemSize(r, &r->Operand2, FullMemSize(r));
  DecodeEG(r, &r->Operand2, &r->Operand1);
  AdvancePastModRm(r, 0);
  r->Operand2.Access = 0;
}

namespace {

// DECODE_MODERN: C4, C5 and 62 begin a VEX or EVEX prefix in 64-bit code, and elsewhere when the next
// byte's top two bits are 11, which as a ModRM byte would name a register (no far pointer, no bound pair).
// True when the byte was taken: decoded by `decode`, or the next byte lies beyond the limit.
bool TakeVectorPrefix(DecodeRecord* r, void (*decode)(DecodeRecord*)) {
  if (!IsModern(r)) return false;
  if (r->State.ArchMode != 64) {
    if (!WithinBuffer(2, r)) return true;
    if ((ReadModRm(r) >> 6) != 3) return false;
  }
  decode(r);
  return true;
}

// les, lds and bound exist outside 64-bit mode with a memory operand. Their bytes are the VEX (C4, C5) and
// EVEX (62) prefixes in 64-bit code and, outside it, before a register form (mod 3): decoded by `vector`
// under DECODE_MODERN, undefined without it. True when the instruction was decided here: a vector form
// decoded, undefined, or its ModRM byte beyond the limit. Rejected before anything is written.
bool VectorFormOrUndefined(DecodeRecord* r, Handler vector) {
  if (TakeVectorPrefix(r, vector)) return true;
  uint8_t modrm;
  if (r->State.ArchMode == 64 || (ReadModRmByte(r, &modrm) && (modrm >> 6) == 3)) {
    RejectOpcode(r);
    return true;
  }
  return r->State.OutOfBlock != 0;
}

}  // namespace

void LoadFarPointer(DecodeRecord* r) {
  DecoderState& s = r->State;
  if (VectorFormOrUndefined(r, DecodeVex)) return;
  SetCategory(r, SET_GENERAL + KIND_SEGREG);
  SetMnemonic(r, OpcodeByte(r) == 0xC4 ? Mnemonic("les ") : Mnemonic("lds "));
  SetMemSize(r, &r->Operand2, s.OperandSize == 32 ? kFword : kDword);
  DecodeEG(r, &r->Operand2, &r->Operand1);
  AdvancePastModRm(r, 0);
}

void Xlat(DecodeRecord* r) {
  SetCategory(r, SET_GENERAL + KIND_MISC);
  SetMnemonic(r, "xlatb ");
  SetOperand(&r->Operand1, "", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, 8);
  SetOperand(&r->Operand2, "", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT3,
             static_cast<uint32_t>(r->State.AddressSize));
  Advance(r, 1);
}

void ArplOrMovsxd(DecodeRecord* r) {
  DecoderState& s = r->State;
  if (s.ArchMode == 64) {
    SetCategory(r, SET_GENERAL + KIND_TRANSFER);
    SetMnemonic(r, "movsxd ");
    PatternGvEv(r);
    SetFlagEffects(r, kNoFlags);
    return;
  }
  SetCategory(r, SET_SYSTEM);
  SetMnemonic(r, "arpl ");
  s.OperandSize = 16;
  PatternEvGv(r);
  s.OperandSize = 32;
  SetFlagEffects(r, Flags("--M--------"));
}

void Bound(DecodeRecord* r) {
  if (VectorFormOrUndefined(r, DecodeEvex)) return;
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  SetMnemonic(r, "bound ");
  PatternGvEv(r);
  SetMemSize(r, &r->Operand2, kDword);
  r->Operand1.Access = ACCESS_READ;
  SetFlagEffects(r, kNoFlags);
}

void ImulImmediate(DecodeRecord* r) {
  DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_ARITH);
  SetMnemonic(r, "imul ");
  // 6B: a byte immediate; 69: a word or doubleword by the operand size. Written as read, unextended.
  const int bytes = OpcodeByte(r) == 0x6B ? 1 : s.OperandSize < 32 ? 2 : 4;
  SetMemSize(r, &r->Operand2, FullMemSize(r));
  DecodeEG(r, &r->Operand2, &r->Operand1);
  AdvancePastModRm(r);
  Immediate imm;
  if (!ReadImmediate(r, bytes, &imm)) return;
  s.ThirdOperand = 1;
  r->Instruction.ImmediateValue = imm.value;
  SetImmediateOperand(r, &r->Operand3, imm.digits, imm.value, static_cast<uint32_t>(bytes * 8));
  SetFlagEffects(r, Flags("MUUUUM-----"));
}

}  // namespace x86dec
