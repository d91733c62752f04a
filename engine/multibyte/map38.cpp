// crc32 of the three-byte map 0F 38 (the other members are rows of map38.h).
#include "multibyte/map38.h"

namespace x86dec {

// F2 0F 38 F0 /r: crc32 Gd, Eb; F2 0F 38 F1 /r: crc32 Gd, Ev. F2 is part of the opcode. A 66 prefix is
// not taken: it stays an operand-size prefix and narrows the source of F1 to 16 bits. The destination is
// never a 16-bit register (32 bits, 64 under REX.W).
void Crc32Shape(DecodeRecord* r) {
  if (IsModern(r) && modern::DecodeModern<kModern0F38Forms>(r, false)) return;
  DecoderState& s = r->State;
  if (!simd::InForce(r, simd::F2)) {
    RejectOpcode(r);
    return;
  }
  simd::TakePrefix(r, simd::F2);
  SetCategory(r, SET_SSE42 + KIND_CRC);
  SetMnemonic(r, "crc32 ");

  const int32_t size = s.OperandSize;
  if (OpcodeByte(r) == 0xF0) {
    DecodeByteRmOperand(&r->Operand2, r);  // a byte in memory, or a byte register whatever the operand size
    s.OperandSize = size;
  } else {
    SetMemSize(r, &r->Operand2, FullMemSize(r));
    DecodeModRmOperand(&r->Operand2, r);
  }

  if (size == 16) s.OperandSize = 32;
  DecodeRegOperand(&r->Operand1, r);
  s.OperandSize = size;

  AdvancePastModRm(r);
}

}  // namespace x86dec
