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
  auto [v, aaa, zeroing, b, ll, vPrime] = EvexPrefixFields(p0, p1, p2, long64);
  if (long64 && (p0 & 7) == 4) {  // the EVEX map 4: APX (engine/apx)
    DecodeMap4(r);
    return;
  }
  const PrefixInfo& p = r->Prefixes;
  if (p.OperandSizePrefix != PFX_ABSENT || p.Repne != PFX_ABSENT || p.Rep != PFX_ABSENT ||
      p.Lock != PFX_ABSENT || s.Rex.State || (p0 & 0x08) || !(p1 & 0x04) || v.map == 0 || v.map == 4 ||
      v.map == 7 || (zeroing && aaa == 0) || (!long64 && vPrime)) {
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
  const bool registerForm = (modrm >> 6) == 3;
  // With b and a register r/m, L'L is the rounding mode and the vector 512 bits long.
  const bool rounds = b && registerForm;
  if (ll == 3 && !rounds) {
    RejectOpcode(r);
    return;
  }
  v.l = static_cast<uint8_t>(rounds ? 2 : ll);
  const int mode = long64 ? 64 : 32;
  const Form* f = MatchForm(kEvexForms, slot, v, mode, true, modrm);
  if (f == nullptr) {
    RejectOpcode(r);
    return;
  }

  const uint8_t allows = f->evex;
  const uint8_t facts = kRowFacts[static_cast<size_t>(f - kEvexForms.rows.data())];
  uint32_t rounding = ROUNDING_NONE;
  if (rounds) {
    if (allows & kRounding) {
      rounding = ROUNDING_RN_SAE + static_cast<uint32_t>(ll);
    } else if (allows & kSae) {
      rounding = ROUNDING_SAE;
    }
  }
  const bool broadcast = b && !registerForm;
  const bool memoryDestination = !registerForm && (facts & kRmFirst);
  if ((rounds && rounding == ROUNDING_NONE) || (broadcast && !(allows & kBroadcast)) ||
      (aaa != 0 && !(allows & kMask)) || (aaa == 0 && (allows & kMaskRequired)) ||
      (zeroing && (!(allows & kZeroing) || memoryDestination)) ||
      // k registers and general registers are not extended to 16-31 (R', and R for a k register in
      // ModRM.reg; B for a k register in ModRM.rm).
      ((v.r & 16) && (facts & kGeneralInReg)) || (v.r && (facts & kMaskInReg)) ||
      ((v.b & 8) && registerForm && (facts & kMaskInRm))) {
    RejectOpcode(r);
    return;
  }
  if ((facts & kVsibMemory) && long64) {  // V' extends the vector index; vvvv must be 1111
    v.x = static_cast<uint8_t>(v.x + (v.vvvv & 16));
    v.vvvv &= 15;
  }
  const uint32_t vl = 128u << v.l;
  if (broadcast) v.broadcast = f->element;
  // Only an 8-bit displacement (mod 1) is compressed.
  if ((modrm >> 6) == 1) s.Disp8Shift = Disp8Shift({f->tuple, f->element}, vl, broadcast);
  DecodeForm(r, *f, v, true, modrm);
  s.Disp8Shift = 0;
  if (s.OpcodeError || s.OutOfBlock) return;

  uint32_t evex = static_cast<uint32_t>(aaa) << 11 | static_cast<uint32_t>(zeroing) << 14 | rounding << 16;
  if (broadcast) {
    const auto log2 = static_cast<uint32_t>(std::countr_zero(MemoryBits(*f, vl) / f->element));
    evex |= 1u << 15 | log2 << 19;
  }
  r->Prefixes.Reserved |= evex;
}

}  // namespace x86dec
