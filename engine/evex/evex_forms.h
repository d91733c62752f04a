// Every EVEX-encoded form, indexed by map and opcode.
#pragma once

#include "evex/letters.h"
#include "evex/rows_convert.h"
#include "evex/rows_crypto.h"
#include "evex/rows_dot.h"
#include "evex/rows_fma.h"
#include "evex/rows_fp.h"
#include "evex/rows_fp16.h"
#include "evex/rows_int.h"
#include "evex/rows_moves.h"
#include "evex/rows_phi.h"
#include "evex/rows_shuffle.h"
#include "vector/decode.h"

namespace x86dec::vec {

inline constexpr auto kEvexForms = BuildFormIndex(
    Family(kEvexMoveForms, Uses(FEATURE_AVX512F)), Family(kEvexFloatForms, Uses(FEATURE_AVX512F)),
    Family(kEvexIntegerForms, Uses(FEATURE_AVX512F)), Family(kEvexShuffleForms, Uses(FEATURE_AVX512F)),
    Family(kEvexConvertForms, Uses(FEATURE_AVX512F)), Family(kEvexFmaForms, Uses(FEATURE_AVX512F)),
    Family(kEvexHalfForms, Uses(FEATURE_AVX512_FP16)), Family(kEvexDotForms, Uses(FEATURE_AVX512_VNNI)),
    Family(kEvexCryptoForms, Uses(FEATURE_VAES, FEATURE_AVX512F)),
    Family(kEvexPhiForms, Uses(FEATURE_AVX512PF)));
// Two rows that one encoding could both match stop the build (the value is the index of the second).
static_assert(FirstOverlap(kEvexForms) == -1);

// What the EVEX checks need to know of a row beyond its fields, worked out for every row at compile time
// (by the decoder and by the length decoder).
enum RowFact : uint8_t {
  kGeneralInReg = 1,  // ModRM.reg names a general register (EVEX.R' must be clear)
  kMaskInReg = 2,     // ModRM.reg names an opmask register (EVEX.R and R' must be clear)
  kMaskInRm = 4,      // ModRM.rm names an opmask register (EVEX.B must be clear)
  kVsibMemory = 8,    // the memory operand has a vector index (V' extends it)
  kRmFirst = 16,      // the r/m operand is the destination (no zeroing into memory)
};

constexpr uint8_t FactsOf(const Form& f) {
  uint8_t facts = 0;
  for (const Operand& o : f.ops) {
    const bool rm = o.from == From::kRm || o.from == From::kRmReg;
    if (o.from == From::kReg && o.cls == Class::kGeneral) facts |= kGeneralInReg;
    if (o.from == From::kReg && o.cls == Class::kMask) facts |= kMaskInReg;
    if (rm && o.cls == Class::kMask) facts |= kMaskInRm;
    if (o.from == From::kVsib) facts |= kVsibMemory;
  }
  const From first = f.ops[0].from;
  if (first == From::kRm || first == From::kRmMem || first == From::kVsib) facts |= kRmFirst;
  return facts;
}

// ---- The EVEX rules, shared by the full decoder (evex.cpp) and the length decoder ------------------------
// The prefix bytes alone: P0 bit 3 set or P1 bit 2 clear, a map other than 0F, 0F 38, 0F 3A, 5, 6, zeroing
// without a mask, V' clear outside 64-bit code.
constexpr bool EvexPrefixRejects(uint8_t p0, uint8_t p1, const EvexPrefix& e, bool long64) {
  const uint8_t map = e.v.map;
  return (p0 & 0x08) || !(p1 & 0x04) || map == 0 || map == 4 || map == 7 || (e.zeroing && e.aaa == 0) ||
         (!long64 && e.vPrime);
}
// With b and a register r/m, L'L is the rounding mode and the vector 512 bits long; otherwise L'L 3 is
// undefined.
constexpr bool EvexRounds(const EvexPrefix& e, uint8_t modrm) { return e.b && (modrm >> 6) == 3; }
constexpr bool EvexLengthRejects(const EvexPrefix& e, uint8_t modrm) {
  return e.ll == 3 && !EvexRounds(e, modrm);
}
constexpr uint8_t EvexVectorLength(const EvexPrefix& e, uint8_t modrm) {
  return static_cast<uint8_t>(EvexRounds(e, modrm) ? 2 : e.ll);
}
// The row's rules, given what it allows (EvexAllows) and its RowFacts: b with memory that the row does not
// broadcast, b with registers that it neither rounds nor gives {sae}; a mask it does not take (or k0 where
// it needs one); zeroing it does not take, or into memory; R or R' extending a k register, R' a general
// register (ModRM.reg), B a k register (r/m).
constexpr bool EvexRowRejects(uint8_t allows, uint8_t facts, const EvexPrefix& e, uint8_t modrm) {
  const bool registerForm = (modrm >> 6) == 3;
  const bool rounds = e.b && registerForm;
  const bool broadcast = e.b && !registerForm;
  const bool memoryDestination = !registerForm && (facts & kRmFirst);
  return (rounds && !(allows & (kRounding | kSae))) || (broadcast && !(allows & kBroadcast)) ||
         (e.aaa != 0 && !(allows & kMask)) || (e.aaa == 0 && (allows & kMaskRequired)) ||
         (e.zeroing && (!(allows & kZeroing) || memoryDestination)) ||
         ((e.v.r & 16) && (facts & kGeneralInReg)) || (e.v.r && (facts & kMaskInReg)) ||
         ((e.v.b & 8) && registerForm && (facts & kMaskInRm));
}
// A VSIB memory operand in 64-bit code: V' extends the vector index, not vvvv (which must be 1111).
constexpr void ExtendVsibIndex(uint8_t facts, bool long64, PrefixFields& v) {
  if ((facts & kVsibMemory) && long64) {
    v.x = static_cast<uint8_t>(v.x + (v.vvvv & 16));
    v.vvvv &= 15;
  }
}

}  // namespace x86dec::vec
