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

inline constexpr auto kVexForms =
    BuildFormIndex(kMoveForms, kFloatForms, kIntegerForms, kFmaForms, kGeneralForms, kCryptoForms, kDotForms,
                   kTileForms, kMaskForms, kFma4Forms);
// Two rows that one encoding could both match stop the build (the value is the index of the second).
static_assert(FirstOverlap(kVexForms) == -1);

}  // namespace x86dec::vec
