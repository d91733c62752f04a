// FMA4: fused multiply-add with four operands, the fourth register in bits 7-4 of the immediate. AMD
// processors only (Intel processors reject these encodings), decoded because libraries built for both
// carry code paths that use them (glibc's libm among them). W0 puts the r/m operand third, W1 last.
// vpermil2ps and vpermil2pd (AMD's XOP extension, VEX-encoded) take the same four registers and a fifth
// operand, the selector in bits 3-0 of the immediate (m2z: which selected elements are zeroed; bits 3-2 are
// written as the assemblers take them, though only bits 1-0 count).
#pragma once

#include "vector/forms.h"

namespace x86dec::vec {

// clang-format off
inline constexpr auto kFma4Forms = std::to_array<Form>({
    {M0F3A, 0x5C, P66, W0, Lx, "vfmaddsubps ", {Vx, Hx, Wx, Is4x}, KIND_FMA},
    {M0F3A, 0x5C, P66, W1, Lx, "vfmaddsubps ", {Vx, Hx, Is4x, Wx}, KIND_FMA},
    {M0F3A, 0x5D, P66, W0, Lx, "vfmaddsubpd ", {Vx, Hx, Wx, Is4x}, KIND_FMA},
    {M0F3A, 0x5D, P66, W1, Lx, "vfmaddsubpd ", {Vx, Hx, Is4x, Wx}, KIND_FMA},
    {M0F3A, 0x5E, P66, W0, Lx, "vfmsubaddps ", {Vx, Hx, Wx, Is4x}, KIND_FMA},
    {M0F3A, 0x5E, P66, W1, Lx, "vfmsubaddps ", {Vx, Hx, Is4x, Wx}, KIND_FMA},
    {M0F3A, 0x5F, P66, W0, Lx, "vfmsubaddpd ", {Vx, Hx, Wx, Is4x}, KIND_FMA},
    {M0F3A, 0x5F, P66, W1, Lx, "vfmsubaddpd ", {Vx, Hx, Is4x, Wx}, KIND_FMA},
    {M0F3A, 0x68, P66, W0, Lx, "vfmaddps ", {Vx, Hx, Wx, Is4x}, KIND_FMA},
    {M0F3A, 0x68, P66, W1, Lx, "vfmaddps ", {Vx, Hx, Is4x, Wx}, KIND_FMA},
    {M0F3A, 0x69, P66, W0, Lx, "vfmaddpd ", {Vx, Hx, Wx, Is4x}, KIND_FMA},
    {M0F3A, 0x69, P66, W1, Lx, "vfmaddpd ", {Vx, Hx, Is4x, Wx}, KIND_FMA},
    {M0F3A, 0x6A, P66, W0, LIG, "vfmaddss ", {Vdq, Hdq, Wd, Is4dq}, KIND_FMA},
    {M0F3A, 0x6A, P66, W1, LIG, "vfmaddss ", {Vdq, Hdq, Is4dq, Wd}, KIND_FMA},
    {M0F3A, 0x6B, P66, W0, LIG, "vfmaddsd ", {Vdq, Hdq, Wq, Is4dq}, KIND_FMA},
    {M0F3A, 0x6B, P66, W1, LIG, "vfmaddsd ", {Vdq, Hdq, Is4dq, Wq}, KIND_FMA},
    {M0F3A, 0x6C, P66, W0, Lx, "vfmsubps ", {Vx, Hx, Wx, Is4x}, KIND_FMA},
    {M0F3A, 0x6C, P66, W1, Lx, "vfmsubps ", {Vx, Hx, Is4x, Wx}, KIND_FMA},
    {M0F3A, 0x6D, P66, W0, Lx, "vfmsubpd ", {Vx, Hx, Wx, Is4x}, KIND_FMA},
    {M0F3A, 0x6D, P66, W1, Lx, "vfmsubpd ", {Vx, Hx, Is4x, Wx}, KIND_FMA},
    {M0F3A, 0x6E, P66, W0, LIG, "vfmsubss ", {Vdq, Hdq, Wd, Is4dq}, KIND_FMA},
    {M0F3A, 0x6E, P66, W1, LIG, "vfmsubss ", {Vdq, Hdq, Is4dq, Wd}, KIND_FMA},
    {M0F3A, 0x6F, P66, W0, LIG, "vfmsubsd ", {Vdq, Hdq, Wq, Is4dq}, KIND_FMA},
    {M0F3A, 0x6F, P66, W1, LIG, "vfmsubsd ", {Vdq, Hdq, Is4dq, Wq}, KIND_FMA},
    {M0F3A, 0x78, P66, W0, Lx, "vfnmaddps ", {Vx, Hx, Wx, Is4x}, KIND_FMA},
    {M0F3A, 0x78, P66, W1, Lx, "vfnmaddps ", {Vx, Hx, Is4x, Wx}, KIND_FMA},
    {M0F3A, 0x79, P66, W0, Lx, "vfnmaddpd ", {Vx, Hx, Wx, Is4x}, KIND_FMA},
    {M0F3A, 0x79, P66, W1, Lx, "vfnmaddpd ", {Vx, Hx, Is4x, Wx}, KIND_FMA},
    {M0F3A, 0x7A, P66, W0, LIG, "vfnmaddss ", {Vdq, Hdq, Wd, Is4dq}, KIND_FMA},
    {M0F3A, 0x7A, P66, W1, LIG, "vfnmaddss ", {Vdq, Hdq, Is4dq, Wd}, KIND_FMA},
    {M0F3A, 0x7B, P66, W0, LIG, "vfnmaddsd ", {Vdq, Hdq, Wq, Is4dq}, KIND_FMA},
    {M0F3A, 0x7B, P66, W1, LIG, "vfnmaddsd ", {Vdq, Hdq, Is4dq, Wq}, KIND_FMA},
    {M0F3A, 0x7C, P66, W0, Lx, "vfnmsubps ", {Vx, Hx, Wx, Is4x}, KIND_FMA},
    {M0F3A, 0x7C, P66, W1, Lx, "vfnmsubps ", {Vx, Hx, Is4x, Wx}, KIND_FMA},
    {M0F3A, 0x7D, P66, W0, Lx, "vfnmsubpd ", {Vx, Hx, Wx, Is4x}, KIND_FMA},
    {M0F3A, 0x7D, P66, W1, Lx, "vfnmsubpd ", {Vx, Hx, Is4x, Wx}, KIND_FMA},
    {M0F3A, 0x7E, P66, W0, LIG, "vfnmsubss ", {Vdq, Hdq, Wd, Is4dq}, KIND_FMA},
    {M0F3A, 0x7E, P66, W1, LIG, "vfnmsubss ", {Vdq, Hdq, Is4dq, Wd}, KIND_FMA},
    {M0F3A, 0x7F, P66, W0, LIG, "vfnmsubsd ", {Vdq, Hdq, Wq, Is4dq}, KIND_FMA},
    {M0F3A, 0x7F, P66, W1, LIG, "vfnmsubsd ", {Vdq, Hdq, Is4dq, Wq}, KIND_FMA},
    Form{M0F3A, 0x48, P66, W0, Lx, "vpermil2ps ", {Vx, Hx, Wx, Is4x}, KIND_SHUFFLE, kAnyReg, kM2z} | Uses(FEATURE_XOP),
    Form{M0F3A, 0x48, P66, W1, Lx, "vpermil2ps ", {Vx, Hx, Is4x, Wx}, KIND_SHUFFLE, kAnyReg, kM2z} | Uses(FEATURE_XOP),
    Form{M0F3A, 0x49, P66, W0, Lx, "vpermil2pd ", {Vx, Hx, Wx, Is4x}, KIND_SHUFFLE, kAnyReg, kM2z} | Uses(FEATURE_XOP),
    Form{M0F3A, 0x49, P66, W1, Lx, "vpermil2pd ", {Vx, Hx, Is4x, Wx}, KIND_SHUFFLE, kAnyReg, kM2z} | Uses(FEATURE_XOP),
});
// clang-format on

}  // namespace x86dec::vec
