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

}  // namespace x86dec::vec
