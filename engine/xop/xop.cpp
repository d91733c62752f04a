// The XOP prefix (AMD): 8F followed by a byte whose map select (bits 4-0) is 8 or more, where pop r/m would
// have a ModRM.reg other than 0. Reached from the 8F handler under DECODE_MODERN, in every mode (pop's
// ModRM.reg is 0 whenever the map select is below 8, so no pop is taken).
//
// Order of the decisions, which the length decoder follows too (length/vector_length.cpp, WalkXop):
//  1. The prefix bytes and the opcode byte must lie within the limit (else DECODE_OUT_OF_BLOCK).
//  2. An XOP prefix after 66, F2, F3, F0 or REX, a map other than 8, 9, 0A, or an opcode without rows:
//     undefined (-1).
//  3. The ModRM byte must lie within the limit.
//  4. The row: pp (always 0), W, L, ModRM.reg of a group and register or memory r/m must match one; a vvvv
//     that names no operand must be 1111. Otherwise undefined.
//  5. The SIB, displacement and immediate bytes must lie within the limit.
#include "vector/decode.h"
#include "xop/xop_forms.h"

namespace x86dec {

using namespace vec;

void DecodeXop(DecodeRecord* r) {
  DecoderState& s = r->State;
  if (!WithinBuffer(4, r)) return;
  const int mode = s.ArchMode == 64 ? 64 : 32;
  const PrefixFields v = XopPrefixFields(ReadU8(r, 1), ReadU8(r, 2), mode == 64);
  const uint8_t opcode = ReadU8(r, 3);
  const PrefixInfo& p = r->Prefixes;
  if (p.OperandSizePrefix != PFX_ABSENT || p.Repne != PFX_ABSENT || p.Rep != PFX_ABSENT ||
      p.Lock != PFX_ABSENT || s.Rex.State || v.map < M8 || v.map > MA) {
    RejectOpcode(r);
    return;
  }
  Advance(r, 3);  // the Cursor on the opcode byte
  r->Instruction.OpcodeValue = static_cast<uint32_t>(v.map) << 8 | opcode;
  const int slot = (v.map - M8) * 256 + opcode;
  if (kXopIndex.count[static_cast<size_t>(slot)] == 0) {
    RejectOpcode(r);
    return;
  }
  uint8_t modrm = 0;
  if (!ReadModRmByte(r, &modrm)) return;
  const Form* f = MatchForm(kXopIndex, slot, v, mode, true, modrm);
  if (f == nullptr) {
    RejectOpcode(r);
    return;
  }
  DecodeForm(r, *f, v, true, modrm);
}

}  // namespace x86dec
