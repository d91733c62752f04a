// Moves, address loads and the remaining one-byte ModRM instructions.
#include "onebyte/moves.h"

namespace x86dec {

namespace {

// r/m operand first, then the reg operand, then the Cursor past ModRM, SIB and displacement.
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
static void MovSegment(DecodeRecord* r, OperandInfo* e, OperandInfo* segment, int sizeCode) {
  DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "mov ");
  s.MemSizeCode = sizeCode;
  s.OperandSize = 16;
  DecodeModRmOperand(e, r);
  s.OperandSize = 32;
  s.UseSeg = 1;
  DecodeRegOperand(segment, r);
  s.UseSeg = 0;
  AdvancePastModRm(r, 0);
}

void MovFromSegment(DecodeRecord* r) { MovSegment(r, &r->Operand1, &r->Operand2, 2); }
void MovToSegment(DecodeRecord* r) { MovSegment(r, &r->Operand2, &r->Operand1, 102); }

void MovOffset(DecodeRecord* r) {
  DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "mov ");
  uint64_t offset;
  int digits;
  int length;
  if (s.AddressSize == 64) {
    if (!WithinBuffer(9, r)) return;
    offset = ReadU64(r, 1);
    digits = kHex16;
    length = 9;
  } else if (s.AddressSize == 32) {
    if (!WithinBuffer(5, r)) return;
    offset = ReadU32(r, 1);
    digits = kHex8;
    length = 5;
  } else {
    if (!WithinBuffer(3, r)) return;
    offset = ReadU16(r, 1);
    digits = kHex4;
    length = 3;
  }
  const uint8_t opcode = OpcodeByte(r);
  const bool load = opcode <= 0xA1;
  OperandInfo* memory = load ? &r->Operand2 : &r->Operand1;
  OperandInfo* accumulator = load ? &r->Operand1 : &r->Operand2;
  FormatNumber(r, memory->Text, digits, offset);
  memory->Kind = ARG_MEMORY;
  memory->Memory.Displacement = static_cast<int64_t>(offset);

  int size = 8;
  const char* name = "al";
  int code = 1;
  if (opcode & 1) {
    size = s.OperandSize == 64 ? 64 : s.OperandSize == 32 ? 32 : 16;
    name = size == 64 ? "rax" : size == 32 ? "eax" : "ax";
    code = size == 64 ? 4 : size == 32 ? 3 : 2;
  }
  s.MemSizeCode = code + (load ? 100 : 0);
  SetOperand(accumulator, name, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, static_cast<uint32_t>(size));
  memory->Size = static_cast<uint32_t>(size);
  Advance(r, length);
}

void Lea(DecodeRecord* r) {
  DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_MISC);
  SetMnemonic(r, "lea ");
  s.MemSizeCode = s.OperandSize < 32 ? 102 : s.OperandSize == 64 ? 104 : 103;
  DecodeEG(r, &r->Operand2, &r->Operand1);
  AdvancePastModRm(r, 0);
  r->Operand2.Access = 0;
}

void LoadFarPointer(DecodeRecord* r) {
  DecoderState& s = r->State;
  if (r->FormatOptions & DECODE_MODERN) {
    // C4 and C5 are VEX prefixes in 64-bit code, and elsewhere when the next byte's top two bits are 11,
    // which as a ModRM byte would name a register, no far pointer.
    if (s.ArchMode == 64) {
      DecodeVex(r);
      return;
    }
    if (!WithinBuffer(2, r)) return;
    if ((ReadModRm(r) >> 6) == 3) {
      DecodeVex(r);
      return;
    }
  }
  if (s.ArchMode == 64) {
    RejectOpcode(r);
    return;
  }
  // A register operand is no far pointer: outside 64-bit mode C4 / C5 with mod 3 are the VEX prefixes
  // of AVX instructions, which this decoder does not know.
  if (!WithinBuffer(2, r)) return;
  if ((ReadModRm(r) >> 6) == 3) {
    RejectOpcode(r);
    return;
  }
  SetCategory(r, SET_GENERAL + KIND_SEGREG);
  SetMnemonic(r, OpcodeByte(r) == 0xC4 ? Mnemonic("les ") : Mnemonic("lds "));
  s.MemSizeCode = s.OperandSize == 32 ? 107 : 103;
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
    SetFlagEffects(r, 69);
    return;
  }
  SetCategory(r, SET_SYSTEM);
  SetMnemonic(r, "arpl ");
  s.OperandSize = 16;
  PatternEvGv(r);
  s.OperandSize = 32;
  SetFlagEffects(r, 7);
}

void Bound(DecodeRecord* r) {
  if (r->State.ArchMode == 64) {
    RejectOpcode(r);
    return;
  }
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  SetMnemonic(r, "bound ");
  PatternGvEv(r);
  r->State.MemSizeCode = 103;
  r->Operand1.Access = ACCESS_READ;
  SetFlagEffects(r, 8);
}

void ImulImmediate(DecodeRecord* r) {
  DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_ARITH);
  SetMnemonic(r, "imul ");
  const bool byte = OpcodeByte(r) == 0x6B;
  const bool word = s.OperandSize < 32;
  s.MemSizeCode = word ? 102 : s.OperandSize == 64 ? 104 : 103;
  const int immediate = byte ? 1 : word ? 2 : 4;
  s.ImmediateSize = immediate * 8;
  DecodeEG(r, &r->Operand2, &r->Operand1);
  AdvancePastModRm(r, immediate);
  if (!WithinBuffer(0, r)) return;
  s.ThirdOperand = 1;
  uint64_t value;
  int digits;
  if (byte) {
    value = ReadU8(r, -1);
    digits = kHex2;
  } else if (word) {
    value = ReadU16(r, -2);
    digits = kHex4;
  } else {
    value = ReadU32(r, -4);
    digits = kHex8;
  }
  r->Instruction.ImmediateValue = value;
  SetImmediateOperand(r, &r->Operand3, digits, value, static_cast<uint32_t>(immediate * 8));
  SetFlagEffects(r, 38);
}

}  // namespace x86dec
