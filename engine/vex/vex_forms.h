// Every VEX-encoded form, indexed by map and opcode.
#pragma once

#include "vector/forms.h"
#include "vex/rows_amx.h"
#include "vex/rows_crypto.h"
#include "vex/rows_fma.h"
#include "vex/rows_fma4.h"
#include "vex/rows_fp.h"
#include "vex/rows_gpr.h"
#include "vex/rows_int.h"
#include "vex/rows_mask.h"
#include "vex/rows_moves.h"
#include "vex/rows_vnni.h"

namespace x86dec::vec {

inline constexpr auto kVexForms = BuildFormIndex(
    Family(kMoveForms, Uses(FEATURE_AVX)), Family(kFloatForms, Uses(FEATURE_AVX)),
    Family(kIntegerForms, Uses(FEATURE_AVX).Wide(FEATURE_AVX2)), Family(kFmaForms, Uses(FEATURE_FMA)),
    Family(kGeneralForms, Uses(FEATURE_CMPCCXADD)),
    Family(kCryptoForms, Uses(FEATURE_AES, FEATURE_AVX).Wide(FEATURE_VAES)),
    Family(kDotForms, Uses(FEATURE_AVX_NE_CONVERT)), Family(kTileForms, Uses(FEATURE_AMX_TILE)),
    Family(kMaskForms, Uses(FEATURE_AVX512BW)), Family(kFma4Forms, Uses(FEATURE_FMA4)));
// Two rows that one encoding could both match stop the build (the value is the index of the second).
static_assert(FirstOverlap(kVexForms) == -1);

}  // namespace x86dec::vec
