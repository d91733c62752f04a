// AES, carry-less multiplication and GF(2^8) arithmetic in EVEX form.
#pragma once

#include "evex/letters.h"

namespace x86dec::vec {

// clang-format off
inline constexpr auto kEvexCryptoForms = std::to_array<Form>({
    E(M0F38, 0xCF, P66, W0, LxZ, "vgf2p8mulb ", {Vx, Hx, Wx}, KIND_CRYPTO, FVM, kKz) | Uses(FEATURE_GFNI, FEATURE_AVX512F),
    E(M0F38, 0xDC, P66, WIG, LxZ, "vaesenc ", {Vx, Hx, Wx}, KIND_CRYPTO, FVM, 0),
    E(M0F38, 0xDD, P66, WIG, LxZ, "vaesenclast ", {Vx, Hx, Wx}, KIND_CRYPTO, FVM, 0),
    E(M0F38, 0xDE, P66, WIG, LxZ, "vaesdec ", {Vx, Hx, Wx}, KIND_CRYPTO, FVM, 0),
    E(M0F38, 0xDF, P66, WIG, LxZ, "vaesdeclast ", {Vx, Hx, Wx}, KIND_CRYPTO, FVM, 0),
    E(M0F3A, 0x44, P66, WIG, LxZ, "vpclmulqdq ", {Vx, Hx, Wx, Ib}, KIND_CRYPTO, FVM, 0, kAnyReg, kClmulNames) | Uses(FEATURE_VPCLMULQDQ, FEATURE_AVX512F),
    E(M0F3A, 0xCE, P66, W1, LxZ, "vgf2p8affineqb ", {Vx, Hx, Wx, Ib}, KIND_CRYPTO, FV64, kKz | kBroadcast) | Uses(FEATURE_GFNI, FEATURE_AVX512F),
    E(M0F3A, 0xCF, P66, W1, LxZ, "vgf2p8affineinvqb ", {Vx, Hx, Wx, Ib}, KIND_CRYPTO, FV64, kKz | kBroadcast) | Uses(FEATURE_GFNI, FEATURE_AVX512F),
});
// clang-format on

}  // namespace x86dec::vec
