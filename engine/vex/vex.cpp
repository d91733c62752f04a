// The VEX prefix (C4, C5) and the decoding of a VEX-encoded instruction from its row (vex_forms.h).
//
// Order of the decisions, which the length decoder follows too:
//  1. The prefix bytes and the opcode byte must lie within the limit (else DECODE_OUT_OF_BLOCK).
//  2. A VEX prefix after 66, F2, F3, F0 or REX, a map other than 0F, 0F 38, 0F 3A, or an opcode without
//     rows: undefined (-1).
//  3. The ModRM byte must lie within the limit (not for vzeroupper / vzeroall, which have none).
//  4. The row: pp, W, L, ModRM.reg of a group and register or memory r/m must match one; a vvvv that
//     names no operand must be 1111; the row's own rules (64-bit code only, fixed ModRM, SIB byte
//     required). Otherwise undefined.
//     Gathers (whose SIB byte must then lie within the limit) and tile products whose registers are not
//     distinct are undefined too.
//  5. The SIB, displacement and immediate bytes must lie within the limit.
#include "vector/decode.h"
#include "vex/vex_forms.h"

namespace x86dec {

using namespace vec;

void DecodeVex(DecodeRecord* r) {
  DecoderState& s = r->State;
  const bool threeBytes = OpcodeByte(r) == 0xC4;
  if (!WithinBuffer(threeBytes ? 4 : 3, r)) return;
  const int mode = s.ArchMode == 64 ? 64 : 32;
  const uint8_t p1 = ReadU8(r, 1);
  const uint8_t p2 = threeBytes ? ReadU8(r, 2) : 0;
  const uint8_t opcode = ReadU8(r, threeBytes ? 3 : 2);
  const PrefixFields v = VexPrefixFields(threeBytes, p1, p2, mode == 64);
  const PrefixInfo& p = r->Prefixes;
  if (p.OperandSizePrefix != PFX_ABSENT || p.Repne != PFX_ABSENT || p.Rep != PFX_ABSENT ||
      p.Lock != PFX_ABSENT || s.Rex.State || !VexMapDefined(v.map)) {
    RejectOpcode(r);
    return;
  }
  Advance(r, threeBytes ? 3 : 2);  // the Cursor on the opcode byte
  static constexpr uint32_t kMapBase[4] = {0, 0x0F00, 0x0F3800, 0x0F3A00};
  r->Instruction.OpcodeValue = kMapBase[v.map] + opcode;
  const int slot = v.map * 256 + opcode;
  if (kVexForms.count[static_cast<size_t>(slot)] == 0) {
    RejectOpcode(r);
    return;
  }
  const bool haveModRm = !(kVexForms.rows[kVexForms.first[static_cast<size_t>(slot)]].rules & kNoModRm);
  uint8_t modrm = 0;
  if (haveModRm && !ReadModRmByte(r, &modrm)) return;
  const Form* f = MatchForm(kVexForms, slot, v, mode, haveModRm, modrm);
  if (f == nullptr) {
    RejectOpcode(r);
    return;
  }
  DecodeForm(r, *f, v, haveModRm, modrm);
}

}  // namespace x86dec
