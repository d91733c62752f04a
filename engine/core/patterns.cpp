// The shared operand patterns: a fixed sequence of MemSizeCode, OperandSize, ModRM decoding, immediate
// and Cursor advance each.
#include "core/decoding.h"

namespace x86dec {

void PatternEbGb(DecodeRecord* r) {
  DecoderState& s = r->State;
  SetMemSize(r, &r->Operand1, kByte);
  s.OperandSize = 8;
  DecodeModRmOperand(&r->Operand1, r);
  DecodeRegOperand(&r->Operand2, r);
  s.OperandSize = 32;
  AdvancePastModRm(r, 0);
}

void PatternGbEb(DecodeRecord* r) {
  DecoderState& s = r->State;
  SetMemSize(r, &r->Operand2, kByte);
  s.OperandSize = 8;
  DecodeModRmOperand(&r->Operand2, r);
  DecodeRegOperand(&r->Operand1, r);
  s.OperandSize = 32;
  AdvancePastModRm(r, 0);
}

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
  DecoderState& s = r->State;
  SetMemSize(r, &r->Operand1, kByte);
  s.OperandSize = 8;
  DecodeModRmOperand(&r->Operand1, r);
  s.OperandSize = 32;
  AdvancePastModRm(r, 0);
}

void PatternEv(DecodeRecord* r) {
  SetMemSize(r, &r->Operand1, FullMemSize(r));
  DecodeModRmOperand(&r->Operand1, r);
  AdvancePastModRm(r, 0);
}

void PatternGvEb(DecodeRecord* r) {
  DecoderState& s = r->State;
  const int full = FullOperandSize(r);
  SetMemSize(r, &r->Operand2, kByte);
  s.OperandSize = 8;
  DecodeModRmOperand(&r->Operand2, r);
  s.OperandSize = full;
  DecodeRegOperand(&r->Operand1, r);
  AdvancePastModRm(r, 0);
}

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

void PatternEvIv(DecodeRecord* r) {
  DecoderState& s = r->State;
  const int size = s.OperandSize;
  const bool word = size == 16;
  SetMemSize(r, &r->Operand1, FullMemSize(r));
  DecodeModRmOperand(&r->Operand1, r);
  AdvancePastModRm(r, word ? 2 : 4);
  if (!WithinBuffer(0, r)) return;
  if (word) {
    const uint16_t v = ReadU16(r, -2);
    r->Instruction.ImmediateValue = v;
    SetImmediateOperand(r, &r->Operand2, kHex4, v, 16);
  } else {
    const uint32_t v = ReadU32(r, -4);
    r->Instruction.ImmediateValue = v;
    if (size == 64) {
      SetImmediateOperand(r, &r->Operand2, kHex16,
                          static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v))), 32);
    } else {
      SetImmediateOperand(r, &r->Operand2, kHex8, v, 32);
    }
  }
}

void PatternEvIb(DecodeRecord* r) {
  DecoderState& s = r->State;
  const int size = s.OperandSize;
  SetMemSize(r, &r->Operand1, FullMemSize(r));
  DecodeModRmOperand(&r->Operand1, r);
  AdvancePastModRm(r, 1);
  if (!WithinBuffer(0, r)) return;
  const uint8_t b = ReadU8(r, -1);
  const int8_t value = static_cast<int8_t>(b);
  const uint64_t extended = static_cast<uint64_t>(static_cast<int64_t>(value));
  r->Instruction.ImmediateValue = b;
  int digits = kHex4;
  if (size != 16) digits = value > 0 ? kHex2 : size == 64 ? kHex16 : kHex8;
  SetImmediateOperand(r, &r->Operand2, digits, extended, 8);
}

void PatternEbIb(DecodeRecord* r) {
  DecoderState& s = r->State;
  SetMemSize(r, &r->Operand1, kByte);
  s.OperandSize = 8;
  DecodeModRmOperand(&r->Operand1, r);
  s.OperandSize = 32;
  AdvancePastModRm(r, 1);
  if (!WithinBuffer(0, r)) return;
  const uint8_t b = ReadU8(r, -1);
  r->Instruction.ImmediateValue = b;
  SetImmediateOperand(r, &r->Operand2, kHex2, b, 8);
}

void PatternALIb(DecodeRecord* r) {
  if (!WithinBuffer(2, r)) return;
  const uint8_t b = ReadU8(r, 1);
  r->State.ImmediateSize = 8;
  SetOperand(&r->Operand1, "al", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, 8);
  r->Instruction.ImmediateValue = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(b)));
  SetImmediateOperand(r, &r->Operand2, kHex2, b, 8);
  Advance(r, 2);
}

void PatternAXIv(DecodeRecord* r) {
  const int size = r->State.OperandSize;
  if (size == 16) {
    if (!WithinBuffer(3, r)) return;
    const uint16_t v = ReadU16(r, 1);
    r->State.ImmediateSize = 16;
    SetOperand(&r->Operand1, "ax", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, 16);
    r->Instruction.ImmediateValue = v;
    SetImmediateOperand(r, &r->Operand2, kHex4, v, 16);
    Advance(r, 3);
    return;
  }
  if (!WithinBuffer(5, r)) return;
  const uint32_t v = ReadU32(r, 1);
  r->State.ImmediateSize = 32;
  const bool wide = size == 64;
  SetOperand(&r->Operand1, wide ? "rax" : "eax", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, wide ? 64 : 32);
  r->Instruction.ImmediateValue = v;
  if (wide) {
    SetImmediateOperand(r, &r->Operand2, kHex16,
                        static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v))), 32);
  } else {
    SetImmediateOperand(r, &r->Operand2, kHex8, v, 32);
  }
  Advance(r, 5);
}

}  // namespace x86dec
