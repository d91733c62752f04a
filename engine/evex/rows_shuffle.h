// Permutes, shuffles, unpacks and alignments (valign, vpalignr).
#pragma once

#include "evex/letters.h"

namespace x86dec::vec {

// clang-format off
inline constexpr auto kEvexShuffleForms = std::to_array<Form>({
    E(M0F, 0x14, NP, W0, LxZ, "vunpcklps ", {Vx, Hx, Wx}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F, 0x14, P66, W1, LxZ, "vunpcklpd ", {Vx, Hx, Wx}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F, 0x15, NP, W0, LxZ, "vunpckhps ", {Vx, Hx, Wx}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F, 0x15, P66, W1, LxZ, "vunpckhpd ", {Vx, Hx, Wx}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F, 0x60, P66, WIG, LxZ, "vpunpcklbw ", {Vx, Hx, Wx}, KIND_SHUFFLE, FVM, kKz) | Uses(FEATURE_AVX512BW),
    E(M0F, 0x61, P66, WIG, LxZ, "vpunpcklwd ", {Vx, Hx, Wx}, KIND_SHUFFLE, FVM, kKz) | Uses(FEATURE_AVX512BW),
    E(M0F, 0x62, P66, W0, LxZ, "vpunpckldq ", {Vx, Hx, Wx}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F, 0x68, P66, WIG, LxZ, "vpunpckhbw ", {Vx, Hx, Wx}, KIND_SHUFFLE, FVM, kKz) | Uses(FEATURE_AVX512BW),
    E(M0F, 0x69, P66, WIG, LxZ, "vpunpckhwd ", {Vx, Hx, Wx}, KIND_SHUFFLE, FVM, kKz) | Uses(FEATURE_AVX512BW),
    E(M0F, 0x6A, P66, W0, LxZ, "vpunpckhdq ", {Vx, Hx, Wx}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F, 0x6C, P66, W1, LxZ, "vpunpcklqdq ", {Vx, Hx, Wx}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F, 0x6D, P66, W1, LxZ, "vpunpckhqdq ", {Vx, Hx, Wx}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F, 0x70, P66, W0, LxZ, "vpshufd ", {Vx, Wx, Ib}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F, 0x70, PF3, WIG, LxZ, "vpshufhw ", {Vx, Wx, Ib}, KIND_SHUFFLE, FVM, kKz) | Uses(FEATURE_AVX512BW),
    E(M0F, 0x70, PF2, WIG, LxZ, "vpshuflw ", {Vx, Wx, Ib}, KIND_SHUFFLE, FVM, kKz) | Uses(FEATURE_AVX512BW),
    E(M0F, 0xC6, NP, W0, LxZ, "vshufps ", {Vx, Hx, Wx, Ib}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F, 0xC6, P66, W1, LxZ, "vshufpd ", {Vx, Hx, Wx, Ib}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F38, 0x00, P66, WIG, LxZ, "vpshufb ", {Vx, Hx, Wx}, KIND_SHUFFLE, FVM, kKz) | Uses(FEATURE_AVX512BW),
    E(M0F38, 0x0C, P66, W0, LxZ, "vpermilps ", {Vx, Hx, Wx}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F38, 0x0D, P66, W1, LxZ, "vpermilpd ", {Vx, Hx, Wx}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F38, 0x16, P66, W0, L256Z, "vpermps ", {Vx, Hx, Wx}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F38, 0x16, P66, W1, L256Z, "vpermpd ", {Vx, Hx, Wx}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F38, 0x36, P66, W0, L256Z, "vpermd ", {Vx, Hx, Wx}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F38, 0x36, P66, W1, L256Z, "vpermq ", {Vx, Hx, Wx}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F38, 0x75, P66, W0, LxZ, "vpermi2b ", {InOut(Vx), Hx, Wx}, KIND_SHUFFLE, FVM, kKz) | Uses(FEATURE_AVX512VBMI),
    E(M0F38, 0x75, P66, W1, LxZ, "vpermi2w ", {InOut(Vx), Hx, Wx}, KIND_SHUFFLE, FVM, kKz) | Uses(FEATURE_AVX512BW),
    E(M0F38, 0x76, P66, W0, LxZ, "vpermi2d ", {InOut(Vx), Hx, Wx}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F38, 0x76, P66, W1, LxZ, "vpermi2q ", {InOut(Vx), Hx, Wx}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F38, 0x77, P66, W0, LxZ, "vpermi2ps ", {InOut(Vx), Hx, Wx}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F38, 0x77, P66, W1, LxZ, "vpermi2pd ", {InOut(Vx), Hx, Wx}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F38, 0x7D, P66, W0, LxZ, "vpermt2b ", {InOut(Vx), Hx, Wx}, KIND_SHUFFLE, FVM, kKz) | Uses(FEATURE_AVX512VBMI),
    E(M0F38, 0x7D, P66, W1, LxZ, "vpermt2w ", {InOut(Vx), Hx, Wx}, KIND_SHUFFLE, FVM, kKz) | Uses(FEATURE_AVX512BW),
    E(M0F38, 0x7E, P66, W0, LxZ, "vpermt2d ", {InOut(Vx), Hx, Wx}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F38, 0x7E, P66, W1, LxZ, "vpermt2q ", {InOut(Vx), Hx, Wx}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F38, 0x7F, P66, W0, LxZ, "vpermt2ps ", {InOut(Vx), Hx, Wx}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F38, 0x7F, P66, W1, LxZ, "vpermt2pd ", {InOut(Vx), Hx, Wx}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F38, 0x83, P66, W1, LxZ, "vpmultishiftqb ", {Vx, Hx, Wx}, KIND_ARITH, FV64, kKz | kBroadcast) | Uses(FEATURE_AVX512VBMI),
    E(M0F38, 0x8D, P66, W0, LxZ, "vpermb ", {Vx, Hx, Wx}, KIND_SHUFFLE, FVM, kKz) | Uses(FEATURE_AVX512VBMI),
    E(M0F38, 0x8D, P66, W1, LxZ, "vpermw ", {Vx, Hx, Wx}, KIND_SHUFFLE, FVM, kKz) | Uses(FEATURE_AVX512BW),
    E(M0F38, 0x8F, P66, W0, LxZ, "vpshufbitqmb ", {KR, Hx, Wx}, KIND_BITBYTE, FVM, kMask) | Uses(FEATURE_AVX512_BITALG),
    E(M0F3A, 0x00, P66, W1, L256Z, "vpermq ", {Vx, Wx, Ib}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F3A, 0x01, P66, W1, L256Z, "vpermpd ", {Vx, Wx, Ib}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F3A, 0x03, P66, W0, LxZ, "valignd ", {Vx, Hx, Wx, Ib}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F3A, 0x03, P66, W1, LxZ, "valignq ", {Vx, Hx, Wx, Ib}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F3A, 0x04, P66, W0, LxZ, "vpermilps ", {Vx, Wx, Ib}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F3A, 0x05, P66, W1, LxZ, "vpermilpd ", {Vx, Wx, Ib}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F3A, 0x0F, P66, WIG, LxZ, "vpalignr ", {Vx, Hx, Wx, Ib}, KIND_SHUFFLE, FVM, kKz) | Uses(FEATURE_AVX512BW),
    E(M0F3A, 0x23, P66, W0, L256Z, "vshuff32x4 ", {Vx, Hx, Wx, Ib}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F3A, 0x23, P66, W1, L256Z, "vshuff64x2 ", {Vx, Hx, Wx, Ib}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
    E(M0F3A, 0x43, P66, W0, L256Z, "vshufi32x4 ", {Vx, Hx, Wx, Ib}, KIND_SHUFFLE, FV32, kKz | kBroadcast),
    E(M0F3A, 0x43, P66, W1, L256Z, "vshufi64x2 ", {Vx, Hx, Wx, Ib}, KIND_SHUFFLE, FV64, kKz | kBroadcast),
});
// clang-format on

}  // namespace x86dec::vec
