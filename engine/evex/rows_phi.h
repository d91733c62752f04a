// Xeon Phi only (AVX512ER, AVX512PF, 4FMAPS, 4VNNIW): no current processor runs these, but libraries built
// for every x86-64 processor carry them on paths chosen at run time (libmvec), so a linear sweep meets them.
// The 4FMAPS and 4VNNIW forms read four registers from vvvv on (written as the first) and 128 bits of memory.
#pragma once

#include "evex/letters.h"

namespace x86dec::vec {

// clang-format off
inline constexpr auto kEvexPhiForms = std::to_array<Form>({
    E(M0F38, 0x52, PF2, W0, L512, "vp4dpwssd ", {InOut(Vx), Hx, Mdq}, KIND_DOTPRODUCT, M128, kKz) | Uses(FEATURE_AVX512_4VNNIW),
    E(M0F38, 0x53, PF2, W0, L512, "vp4dpwssds ", {InOut(Vx), Hx, Mdq}, KIND_DOTPRODUCT, M128, kKz) | Uses(FEATURE_AVX512_4VNNIW),
    E(M0F38, 0x9A, PF2, W0, L512, "v4fmaddps ", {InOut(Vx), Hx, Mdq}, KIND_FMA, M128, kKz) | Uses(FEATURE_AVX512_4FMAPS),
    E(M0F38, 0x9B, PF2, W0, LIG, "v4fmaddss ", {InOut(Vdq), Hdq, Mdq}, KIND_FMA, M128, kKz) | Uses(FEATURE_AVX512_4FMAPS),
    E(M0F38, 0xAA, PF2, W0, L512, "v4fnmaddps ", {InOut(Vx), Hx, Mdq}, KIND_FMA, M128, kKz) | Uses(FEATURE_AVX512_4FMAPS),
    E(M0F38, 0xAB, PF2, W0, LIG, "v4fnmaddss ", {InOut(Vdq), Hdq, Mdq}, KIND_FMA, M128, kKz) | Uses(FEATURE_AVX512_4FMAPS),
    E(M0F38, 0xC6, P66, W0, L512, "vgatherpf0dps ", {MVd}, KIND_CACHE, T1S32, kMask | kMaskRequired, 1, kOp1Read),
    E(M0F38, 0xC6, P66, W0, L512, "vgatherpf1dps ", {MVd}, KIND_CACHE, T1S32, kMask | kMaskRequired, 2, kOp1Read),
    E(M0F38, 0xC6, P66, W0, L512, "vscatterpf0dps ", {MVd}, KIND_CACHE, T1S32, kMask | kMaskRequired, 5, kOp1Read),
    E(M0F38, 0xC6, P66, W0, L512, "vscatterpf1dps ", {MVd}, KIND_CACHE, T1S32, kMask | kMaskRequired, 6, kOp1Read),
    E(M0F38, 0xC6, P66, W1, L512, "vgatherpf0dpd ", {MVqx}, KIND_CACHE, T1S64, kMask | kMaskRequired, 1, kOp1Read),
    E(M0F38, 0xC6, P66, W1, L512, "vgatherpf1dpd ", {MVqx}, KIND_CACHE, T1S64, kMask | kMaskRequired, 2, kOp1Read),
    E(M0F38, 0xC6, P66, W1, L512, "vscatterpf0dpd ", {MVqx}, KIND_CACHE, T1S64, kMask | kMaskRequired, 5, kOp1Read),
    E(M0F38, 0xC6, P66, W1, L512, "vscatterpf1dpd ", {MVqx}, KIND_CACHE, T1S64, kMask | kMaskRequired, 6, kOp1Read),
    E(M0F38, 0xC7, P66, W0, L512, "vgatherpf0qps ", {MVq32}, KIND_CACHE, T1S32, kMask | kMaskRequired, 1, kOp1Read),
    E(M0F38, 0xC7, P66, W0, L512, "vgatherpf1qps ", {MVq32}, KIND_CACHE, T1S32, kMask | kMaskRequired, 2, kOp1Read),
    E(M0F38, 0xC7, P66, W0, L512, "vscatterpf0qps ", {MVq32}, KIND_CACHE, T1S32, kMask | kMaskRequired, 5, kOp1Read),
    E(M0F38, 0xC7, P66, W0, L512, "vscatterpf1qps ", {MVq32}, KIND_CACHE, T1S32, kMask | kMaskRequired, 6, kOp1Read),
    E(M0F38, 0xC7, P66, W1, L512, "vgatherpf0qpd ", {MVq}, KIND_CACHE, T1S64, kMask | kMaskRequired, 1, kOp1Read),
    E(M0F38, 0xC7, P66, W1, L512, "vgatherpf1qpd ", {MVq}, KIND_CACHE, T1S64, kMask | kMaskRequired, 2, kOp1Read),
    E(M0F38, 0xC7, P66, W1, L512, "vscatterpf0qpd ", {MVq}, KIND_CACHE, T1S64, kMask | kMaskRequired, 5, kOp1Read),
    E(M0F38, 0xC7, P66, W1, L512, "vscatterpf1qpd ", {MVq}, KIND_CACHE, T1S64, kMask | kMaskRequired, 6, kOp1Read),
    E(M0F38, 0xC8, P66, W0, L512, "vexp2ps ", {Vx, Wx}, KIND_ARITH, FV32, kKz | kBroadcast | kSae) | Uses(FEATURE_AVX512ER),
    E(M0F38, 0xC8, P66, W1, L512, "vexp2pd ", {Vx, Wx}, KIND_ARITH, FV64, kKz | kBroadcast | kSae) | Uses(FEATURE_AVX512ER),
    E(M0F38, 0xCA, P66, W0, L512, "vrcp28ps ", {Vx, Wx}, KIND_ARITH, FV32, kKz | kBroadcast | kSae) | Uses(FEATURE_AVX512ER),
    E(M0F38, 0xCA, P66, W1, L512, "vrcp28pd ", {Vx, Wx}, KIND_ARITH, FV64, kKz | kBroadcast | kSae) | Uses(FEATURE_AVX512ER),
    E(M0F38, 0xCB, P66, W0, LIG, "vrcp28ss ", {Vdq, Hdq, Wd}, KIND_ARITH, T1S32, kKz | kSae) | Uses(FEATURE_AVX512ER),
    E(M0F38, 0xCB, P66, W1, LIG, "vrcp28sd ", {Vdq, Hdq, Wq}, KIND_ARITH, T1S64, kKz | kSae) | Uses(FEATURE_AVX512ER),
    E(M0F38, 0xCC, P66, W0, L512, "vrsqrt28ps ", {Vx, Wx}, KIND_ARITH, FV32, kKz | kBroadcast | kSae) | Uses(FEATURE_AVX512ER),
    E(M0F38, 0xCC, P66, W1, L512, "vrsqrt28pd ", {Vx, Wx}, KIND_ARITH, FV64, kKz | kBroadcast | kSae) | Uses(FEATURE_AVX512ER),
    E(M0F38, 0xCD, P66, W0, LIG, "vrsqrt28ss ", {Vdq, Hdq, Wd}, KIND_ARITH, T1S32, kKz | kSae) | Uses(FEATURE_AVX512ER),
    E(M0F38, 0xCD, P66, W1, LIG, "vrsqrt28sd ", {Vdq, Hdq, Wq}, KIND_ARITH, T1S64, kKz | kSae) | Uses(FEATURE_AVX512ER),
});
// clang-format on

}  // namespace x86dec::vec
