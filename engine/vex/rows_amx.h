// AMX: tile configuration (ldtilecfg, sttilecfg and tileloadd are also /0 with a memory operand; the tile
// loads and stores address memory through a SIB byte),, loads, stores and the tile products. 64-bit code
// only.
#pragma once

#include "vector/forms.h"

namespace x86dec::vec {

// clang-format off
inline constexpr auto kTileForms = std::to_array<Form>({
    {M0F38, 0x49, NP, W0, LZ, "ldtilecfg ", {M}, KIND_TILE, 0, kMode64 | kOp1Read},
    {M0F38, 0x49, NP, W0, LZ, "tilerelease ", {}, KIND_TILE, 0, kMode64 | kFixedModRm},
    {M0F38, 0x49, P66, W0, LZ, "sttilecfg ", {M}, KIND_TILE, 0, kMode64},
    {M0F38, 0x49, PF2, W0, LZ, "tilezero ", {TR}, KIND_TILE, kAnyReg, kMode64 | kRmZero},
    {M0F38, 0x4B, P66, W0, LZ, "tileloaddt1 ", {TR, MT}, KIND_TILE, kAnyReg, kMode64},
    {M0F38, 0x4B, PF3, W0, LZ, "tilestored ", {MT, TR}, KIND_TILE, kAnyReg, kMode64},
    {M0F38, 0x4B, PF2, W0, LZ, "tileloadd ", {TR, MT}, KIND_TILE, kAnyReg, kMode64},
    Form{M0F38, 0x5C, PF3, W0, LZ, "tdpbf16ps ", {InOut(TR), TU, TV}, KIND_TILE, kAnyReg, kMode64 | kDistinctRegs} | Uses(FEATURE_AMX_BF16),
    Form{M0F38, 0x5C, PF2, W0, LZ, "tdpfp16ps ", {InOut(TR), TU, TV}, KIND_TILE, kAnyReg, kMode64 | kDistinctRegs} | Uses(FEATURE_AMX_FP16),
    Form{M0F38, 0x5E, NP, W0, LZ, "tdpbuud ", {InOut(TR), TU, TV}, KIND_TILE, kAnyReg, kMode64 | kDistinctRegs} | Uses(FEATURE_AMX_INT8),
    Form{M0F38, 0x5E, P66, W0, LZ, "tdpbusd ", {InOut(TR), TU, TV}, KIND_TILE, kAnyReg, kMode64 | kDistinctRegs} | Uses(FEATURE_AMX_INT8),
    Form{M0F38, 0x5E, PF3, W0, LZ, "tdpbsud ", {InOut(TR), TU, TV}, KIND_TILE, kAnyReg, kMode64 | kDistinctRegs} | Uses(FEATURE_AMX_INT8),
    Form{M0F38, 0x5E, PF2, W0, LZ, "tdpbssd ", {InOut(TR), TU, TV}, KIND_TILE, kAnyReg, kMode64 | kDistinctRegs} | Uses(FEATURE_AMX_INT8),
    // AMX-COMPLEX (newer than the oracles: from the manuals).
    Form{M0F38, 0x6C, NP, W0, LZ, "tcmmrlfp16ps ", {InOut(TR), TU, TV}, KIND_TILE, kAnyReg, kMode64 | kDistinctRegs} | Uses(FEATURE_AMX_COMPLEX),
    Form{M0F38, 0x6C, P66, W0, LZ, "tcmmimfp16ps ", {InOut(TR), TU, TV}, KIND_TILE, kAnyReg, kMode64 | kDistinctRegs} | Uses(FEATURE_AMX_COMPLEX),
});
// clang-format on

}  // namespace x86dec::vec
