// Dot products and multiply-accumulates: VNNI, BF16, IFMA.
#pragma once

#include "evex/letters.h"

namespace x86dec::vec {

// clang-format off
inline constexpr auto kEvexDotForms = std::to_array<Form>({
    E(M0F38, 0x50, P66, W0, LxZ, "vpdpbusd ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT, FV32, kKz | kBroadcast),
    E(M0F38, 0x51, P66, W0, LxZ, "vpdpbusds ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT, FV32, kKz | kBroadcast),
    E(M0F38, 0x52, P66, W0, LxZ, "vpdpwssd ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT, FV32, kKz | kBroadcast),
    E(M0F38, 0x52, PF3, W0, LxZ, "vdpbf16ps ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT, FV32, kKz | kBroadcast) | Uses(FEATURE_AVX512_BF16, FEATURE_AVX512F),
    E(M0F38, 0x53, P66, W0, LxZ, "vpdpwssds ", {InOut(Vx), Hx, Wx}, KIND_DOTPRODUCT, FV32, kKz | kBroadcast),
    E(M0F38, 0xB4, P66, W1, LxZ, "vpmadd52luq ", {InOut(Vx), Hx, Wx}, KIND_ARITH, FV64, kKz | kBroadcast) | Uses(FEATURE_AVX512IFMA),
    E(M0F38, 0xB5, P66, W1, LxZ, "vpmadd52huq ", {InOut(Vx), Hx, Wx}, KIND_ARITH, FV64, kKz | kBroadcast) | Uses(FEATURE_AVX512IFMA),
});
// clang-format on

}  // namespace x86dec::vec
