// Dot products and conversions for machine learning: AVX-VNNI, AVX-VNNI-INT8, AVX-VNNI-INT16, AVX-IFMA,
// AVX-NE-CONVERT.
#pragma once

#include "vector/forms.h"

namespace x86dec::vec {

// clang-format off
inline constexpr auto kDotForms = std::to_array<Form>({
    Form{M0F38, 0x50, NP, W0, Lx, "vpdpbuud ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI_INT8),
    Form{M0F38, 0x50, P66, W0, Lx, "vpdpbusd ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI),
    Form{M0F38, 0x50, PF3, W0, Lx, "vpdpbsud ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI_INT8),
    Form{M0F38, 0x50, PF2, W0, Lx, "vpdpbssd ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI_INT8),
    Form{M0F38, 0x51, NP, W0, Lx, "vpdpbuuds ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI_INT8),
    Form{M0F38, 0x51, P66, W0, Lx, "vpdpbusds ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI),
    Form{M0F38, 0x51, PF3, W0, Lx, "vpdpbsuds ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI_INT8),
    Form{M0F38, 0x51, PF2, W0, Lx, "vpdpbssds ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI_INT8),
    Form{M0F38, 0x52, P66, W0, Lx, "vpdpwssd ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI),
    Form{M0F38, 0x53, P66, W0, Lx, "vpdpwssds ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI),
    {M0F38, 0x72, PF3, W0, Lx, "vcvtneps2bf16 ", {Vdq, Wx}, KIND_CONVERT},
    {M0F38, 0xB0, NP, W0, Lx, "vcvtneoph2ps ", {Vx, Mx}, KIND_CONVERT},
    {M0F38, 0xB0, P66, W0, Lx, "vcvtneeph2ps ", {Vx, Mx}, KIND_CONVERT},
    {M0F38, 0xB0, PF3, W0, Lx, "vcvtneebf162ps ", {Vx, Mx}, KIND_CONVERT},
    {M0F38, 0xB0, PF2, W0, Lx, "vcvtneobf162ps ", {Vx, Mx}, KIND_CONVERT},
    {M0F38, 0xB1, P66, W0, Lx, "vbcstnesh2ps ", {Vx, Mw}, KIND_TRANSFER},
    {M0F38, 0xB1, PF3, W0, Lx, "vbcstnebf162ps ", {Vx, Mw}, KIND_TRANSFER},
    Form{M0F38, 0xB4, P66, W1, Lx, "vpmadd52luq ", {InOut(Vx), Hx, Wx}, KIND_ARITH} | Uses(FEATURE_AVX_IFMA),
    Form{M0F38, 0xB5, P66, W1, Lx, "vpmadd52huq ", {InOut(Vx), Hx, Wx}, KIND_ARITH} | Uses(FEATURE_AVX_IFMA),
    // AVX-VNNI-INT16 (newer than the oracles: from the manuals).
    Form{M0F38, 0xD2, NP, W0, Lx, "vpdpwuud ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI_INT16),
    Form{M0F38, 0xD2, P66, W0, Lx, "vpdpwusd ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI_INT16),
    Form{M0F38, 0xD2, PF3, W0, Lx, "vpdpwsud ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI_INT16),
    Form{M0F38, 0xD3, NP, W0, Lx, "vpdpwuuds ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI_INT16),
    Form{M0F38, 0xD3, P66, W0, Lx, "vpdpwusds ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI_INT16),
    Form{M0F38, 0xD3, PF3, W0, Lx, "vpdpwsuds ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT} | Uses(FEATURE_AVX_VNNI_INT16),
});
// clang-format on

}  // namespace x86dec::vec
