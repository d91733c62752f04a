// The EVEX prefix (62) and the decoding of an EVEX-encoded instruction from its row (evex_forms.h).
//
//   62  P0: R X B R' 0 m m m    P1: W v v v v 1 p p    P2: z L' L b V' a a a     (R X B R' v V' inverted)
//
// Order of the decisions, which the length decoder follows too:
//  1. The four prefix bytes and the opcode byte must lie within the limit (else DECODE_OUT_OF_BLOCK).
//     Outside 64-bit code 62 is EVEX only when P0's top two bits are set (else bound; the 62 handler reads
//     that byte first, and a P0 beyond the limit is out of block too).
//  2. Undefined (-1): an EVEX prefix after 66, F2, F3, F0 or REX; P0 bit 3 set or P1 bit 2 clear; a map
//     other than 0F, 0F 38, 0F 3A, 5, 6; zeroing without a mask (z set, aaa 0); V' clear outside 64-bit
//     code; an opcode without rows.
//  3. The ModRM byte must lie within the limit.
//  4. Undefined: L'L = 3 except as a rounding mode (b set with a register r/m, where the vector length is
//     512 bits); no row whose pp, W, vector length, group member and register or memory r/m match.
//  5. Undefined, by the row: b with memory that the row does not broadcast, b with registers that it does
//     not round or give {sae}; a mask it does not take (or k0 where it needs one); zeroing it does not take,
//     or with a memory destination; R or R' extending a k register, R' a general register (ModRM.reg), B a
//     k register (r/m); then the checks of every vector form (vvvv or V' naming nothing but set, 64-bit code
//     only, a SIB byte required, registers that must differ: a gather's SIB byte is read for that).
//  6. The SIB, displacement and immediate bytes must lie within the limit.
#include <bit>

#include "evex/evex_forms.h"
#include "vector/decode.h"

namespace x86dec {

using namespace vec;

namespace {

inline constexpr auto kRowFacts = [] {
  std::array<uint8_t, kEvexForms.rows.size()> facts{};
  for (size_t i = 0; i < facts.size(); ++i) facts[i] = FactsOf(kEvexForms.rows[i]);
  return facts;
}();

// The bits of the row's memory operand at vector length `vl`: a broadcast repeats one element over them.
uint32_t MemoryBits(const Form& f, uint32_t vl) {
  for (const Operand& o : f.ops) {
    if (o.from != From::kRm && o.from != From::kRmMem) continue;
    switch (o.mem) {
      case kVL2:
        return vl / 2;
      case kVL4:
        return vl / 4;
      case k128:
        return 128;
      case k256:
        return 256;
      default:
        return vl;
    }
  }
  return vl;
}

}  // namespace

void DecodeEvex(DecodeRecord* r) {
  DecoderState& s = r->State;
  if (!WithinBuffer(5, r)) return;
  const bool long64 = s.ArchMode == 64;
  const uint8_t p0 = ReadU8(r, 1), p1 = ReadU8(r, 2), p2 = ReadU8(r, 3);
  const uint8_t opcode = ReadU8(r, 4);
  EvexPrefix e = EvexPrefixFields(p0, p1, p2, long64);
  PrefixFields& v = e.v;
  if (long64 && (p0 & 7) == 4) {  // the EVEX map 4: APX (engine/apx)
    DecodeMap4(r);
    return;
  }
  const PrefixInfo& p = r->Prefixes;
  if (p.OperandSizePrefix != PFX_ABSENT || p.Repne != PFX_ABSENT || p.Rep != PFX_ABSENT ||
      p.Lock != PFX_ABSENT || s.Rex.State || EvexPrefixRejects(p0, p1, e, long64)) {
    RejectOpcode(r);
    return;
  }
  Advance(r, 4);  // the Cursor on the opcode byte
  static constexpr uint32_t kMapBase[8] = {0, 0x0F00, 0x0F3800, 0x0F3A00, 0, 0x0500, 0x0600, 0};
  r->Instruction.OpcodeValue = kMapBase[v.map] + opcode;
  const int slot = v.map * 256 + opcode;
  if (kEvexForms.count[static_cast<size_t>(slot)] == 0) {
    RejectOpcode(r);
    return;
  }
  uint8_t modrm = 0;
  if (!ReadModRmByte(r, &modrm)) return;
  if (EvexLengthRejects(e, modrm)) {
    RejectOpcode(r);
    return;
  }
  const bool registerForm = (modrm >> 6) == 3;
  const bool rounds = EvexRounds(e, modrm);
  v.l = EvexVectorLength(e, modrm);
  const int mode = long64 ? 64 : 32;
  const Form* f = MatchForm(kEvexForms, slot, v, mode, true, modrm);
  if (f == nullptr) {
    RejectOpcode(r);
    return;
  }

  const uint8_t allows = f->evex;
  const uint8_t facts = kRowFacts[static_cast<size_t>(f - kEvexForms.rows.data())];
  if (EvexRowRejects(allows, facts, e, modrm)) {
    RejectOpcode(r);
    return;
  }
  uint32_t rounding = ROUNDING_NONE;
  if (rounds) rounding = (allows & kRounding) ? ROUNDING_RN_SAE + static_cast<uint32_t>(e.ll) : ROUNDING_SAE;
  const bool broadcast = e.b && !registerForm;
  ExtendVsibIndex(facts, long64, v);
  const uint32_t vl = 128u << v.l;
  if (broadcast) {
    v.broadcast = f->element;
    v.broadcastLog2 = static_cast<uint8_t>(std::countr_zero(MemoryBits(*f, vl) / f->element));
  }
  // Only an 8-bit displacement (mod 1) is compressed.
  if ((modrm >> 6) == 1) v.disp8Shift = Disp8Shift({f->tuple, f->element}, vl, broadcast);
  v.mask = e.aaa;
  v.zeroing = e.zeroing ? 1 : 0;
  v.rounding = static_cast<uint8_t>(rounding);
  DecodeForm(r, *f, v, true, modrm);
}

}  // namespace x86dec
