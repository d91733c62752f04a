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

inline constexpr auto kEvexForms =
    BuildFormIndex(kEvexMoveForms, kEvexFloatForms, kEvexIntegerForms, kEvexShuffleForms, kEvexConvertForms,
                   kEvexFmaForms, kEvexHalfForms, kEvexDotForms, kEvexCryptoForms, kEvexPhiForms);
// Two rows that one encoding could both match stop the build (the value is the index of the second).
static_assert(FirstOverlap(kEvexForms) == -1);

}  // namespace x86dec::vec
