// AES, carry-less multiply, GF(2^8) arithmetic, SHA512, SM3 and SM4.
#pragma once

#include "vector/forms.h"

namespace x86dec::vec {

// clang-format off
inline constexpr auto kCryptoForms = std::to_array<Form>({
    Form{M0F38, 0xCF, P66, W0, Lx, "vgf2p8mulb ", {Vx, Hx, Wx}, KIND_CRYPTO} | Uses(FEATURE_GFNI, FEATURE_AVX),
    Form{M0F38, 0xDB, P66, WIG, L128, "vaesimc ", {Vdq, Wdq}, KIND_CRYPTO} | Uses(FEATURE_AES, FEATURE_AVX),
    {M0F38, 0xDC, P66, WIG, Lx, "vaesenc ", {Vx, Hx, Wx}, KIND_CRYPTO},
    {M0F38, 0xDD, P66, WIG, Lx, "vaesenclast ", {Vx, Hx, Wx}, KIND_CRYPTO},
    {M0F38, 0xDE, P66, WIG, Lx, "vaesdec ", {Vx, Hx, Wx}, KIND_CRYPTO},
    {M0F38, 0xDF, P66, WIG, Lx, "vaesdeclast ", {Vx, Hx, Wx}, KIND_CRYPTO},
    Form{M0F3A, 0x44, P66, WIG, Lx, "vpclmulqdq ", {Vx, Hx, Wx, Ib}, KIND_CRYPTO, kAnyReg, kClmulNames} | Uses(FEATURE_PCLMULQDQ, FEATURE_AVX).Wide(FEATURE_VPCLMULQDQ),
    Form{M0F3A, 0xCE, P66, W1, Lx, "vgf2p8affineqb ", {Vx, Hx, Wx, Ib}, KIND_CRYPTO} | Uses(FEATURE_GFNI, FEATURE_AVX),
    Form{M0F3A, 0xCF, P66, W1, Lx, "vgf2p8affineinvqb ", {Vx, Hx, Wx, Ib}, KIND_CRYPTO} | Uses(FEATURE_GFNI, FEATURE_AVX),
    Form{M0F3A, 0xDF, P66, WIG, L128, "vaeskeygenassist ", {Vdq, Wdq, Ib}, KIND_CRYPTO} | Uses(FEATURE_AES, FEATURE_AVX),
    // SHA512, SM3, SM4 (newer than the oracles: from the manuals).
    Form{M0F38, 0xCB, PF2, W0, L256, "vsha512rnds2 ", {InOut(Vqq), Hqq, Udq}, KIND_CRYPTO} | Uses(FEATURE_SHA512, FEATURE_AVX),
    Form{M0F38, 0xCC, PF2, W0, L256, "vsha512msg1 ", {InOut(Vqq), Udq}, KIND_CRYPTO} | Uses(FEATURE_SHA512, FEATURE_AVX),
    Form{M0F38, 0xCD, PF2, W0, L256, "vsha512msg2 ", {InOut(Vqq), Uqq}, KIND_CRYPTO} | Uses(FEATURE_SHA512, FEATURE_AVX),
    Form{M0F38, 0xDA, NP, W0, L128, "vsm3msg1 ", {InOut(Vdq), Hdq, Wdq}, KIND_CRYPTO} | Uses(FEATURE_SM3, FEATURE_AVX),
    Form{M0F38, 0xDA, P66, W0, L128, "vsm3msg2 ", {InOut(Vdq), Hdq, Wdq}, KIND_CRYPTO} | Uses(FEATURE_SM3, FEATURE_AVX),
    Form{M0F38, 0xDA, PF3, W0, Lx, "vsm4key4 ", {Vx, Hx, Wx}, KIND_CRYPTO} | Uses(FEATURE_SM4, FEATURE_AVX),
    Form{M0F38, 0xDA, PF2, W0, Lx, "vsm4rnds4 ", {Vx, Hx, Wx}, KIND_CRYPTO} | Uses(FEATURE_SM4, FEATURE_AVX),
    Form{M0F3A, 0xDE, P66, W0, L128, "vsm3rnds2 ", {InOut(Vdq), Hdq, Wdq, Ib}, KIND_CRYPTO} | Uses(FEATURE_SM3, FEATURE_AVX),
});
// clang-format on

}  // namespace x86dec::vec
