// XOP (AMD): the 8F prefix with a map select of 8, 9 or 0A. Map 8 takes an immediate byte (the is4
// register or a count or predicate), map 9 none, map 0A a 32-bit immediate. W selects which source comes
// from ModRM.rm and which from vvvv or is4 where both orders exist (W0: r/m second-to-last). pp must be 0.
#pragma once

#include "vector/forms.h"

namespace x86dec::vec {

// clang-format off
inline constexpr auto kXopForms = std::to_array<Form>({
    // Multiply-accumulate: the fourth register (is4) is the accumulator.
    {M8, 0x85, NP, W0, L128, "vpmacssww ", {Vdq, Hdq, Wdq, Is4dq}, KIND_ARITH},
    {M8, 0x86, NP, W0, L128, "vpmacsswd ", {Vdq, Hdq, Wdq, Is4dq}, KIND_ARITH},
    {M8, 0x87, NP, W0, L128, "vpmacssdql ", {Vdq, Hdq, Wdq, Is4dq}, KIND_ARITH},
    {M8, 0x8E, NP, W0, L128, "vpmacssdd ", {Vdq, Hdq, Wdq, Is4dq}, KIND_ARITH},
    {M8, 0x8F, NP, W0, L128, "vpmacssdqh ", {Vdq, Hdq, Wdq, Is4dq}, KIND_ARITH},
    {M8, 0x95, NP, W0, L128, "vpmacsww ", {Vdq, Hdq, Wdq, Is4dq}, KIND_ARITH},
    {M8, 0x96, NP, W0, L128, "vpmacswd ", {Vdq, Hdq, Wdq, Is4dq}, KIND_ARITH},
    {M8, 0x97, NP, W0, L128, "vpmacsdql ", {Vdq, Hdq, Wdq, Is4dq}, KIND_ARITH},
    {M8, 0x9E, NP, W0, L128, "vpmacsdd ", {Vdq, Hdq, Wdq, Is4dq}, KIND_ARITH},
    {M8, 0x9F, NP, W0, L128, "vpmacsdqh ", {Vdq, Hdq, Wdq, Is4dq}, KIND_ARITH},
    {M8, 0xA6, NP, W0, L128, "vpmadcsswd ", {Vdq, Hdq, Wdq, Is4dq}, KIND_ARITH},
    {M8, 0xB6, NP, W0, L128, "vpmadcswd ", {Vdq, Hdq, Wdq, Is4dq}, KIND_ARITH},
    // Conditional move and permute: W1 swaps the r/m operand and the is4 register.
    {M8, 0xA2, NP, W0, Lx, "vpcmov ", {Vx, Hx, Wx, Is4x}, KIND_LOGIC},
    {M8, 0xA2, NP, W1, Lx, "vpcmov ", {Vx, Hx, Is4x, Wx}, KIND_LOGIC},
    {M8, 0xA3, NP, W0, L128, "vpperm ", {Vdq, Hdq, Wdq, Is4dq}, KIND_SHUFFLE},
    {M8, 0xA3, NP, W1, L128, "vpperm ", {Vdq, Hdq, Is4dq, Wdq}, KIND_SHUFFLE},
    // Rotates by an immediate count.
    {M8, 0xC0, NP, W0, L128, "vprotb ", {Vdq, Wdq, Ib}, KIND_SHIFT},
    {M8, 0xC1, NP, W0, L128, "vprotw ", {Vdq, Wdq, Ib}, KIND_SHIFT},
    {M8, 0xC2, NP, W0, L128, "vprotd ", {Vdq, Wdq, Ib}, KIND_SHIFT},
    {M8, 0xC3, NP, W0, L128, "vprotq ", {Vdq, Wdq, Ib}, KIND_SHIFT},
    // Compares: the immediate is the predicate (bits 2-0: lt, le, gt, ge, eq, neq, false, true).
    {M8, 0xCC, NP, W0, L128, "vpcomb ", {Vdq, Hdq, Wdq, Ib}, KIND_COMPARE},
    {M8, 0xCD, NP, W0, L128, "vpcomw ", {Vdq, Hdq, Wdq, Ib}, KIND_COMPARE},
    {M8, 0xCE, NP, W0, L128, "vpcomd ", {Vdq, Hdq, Wdq, Ib}, KIND_COMPARE},
    {M8, 0xCF, NP, W0, L128, "vpcomq ", {Vdq, Hdq, Wdq, Ib}, KIND_COMPARE},
    {M8, 0xEC, NP, W0, L128, "vpcomub ", {Vdq, Hdq, Wdq, Ib}, KIND_COMPARE},
    {M8, 0xED, NP, W0, L128, "vpcomuw ", {Vdq, Hdq, Wdq, Ib}, KIND_COMPARE},
    {M8, 0xEE, NP, W0, L128, "vpcomud ", {Vdq, Hdq, Wdq, Ib}, KIND_COMPARE},
    {M8, 0xEF, NP, W0, L128, "vpcomuq ", {Vdq, Hdq, Wdq, Ib}, KIND_COMPARE},

    // Map 9. Fraction extraction.
    {M9, 0x80, NP, W0, Lx, "vfrczps ", {Vx, Wx}, KIND_ARITH},
    {M9, 0x81, NP, W0, Lx, "vfrczpd ", {Vx, Wx}, KIND_ARITH},
    {M9, 0x82, NP, W0, L128, "vfrczss ", {Vdq, Wd}, KIND_ARITH},
    {M9, 0x83, NP, W0, L128, "vfrczsd ", {Vdq, Wq}, KIND_ARITH},
    // Rotates and shifts by per-element counts: W0 takes the counts from vvvv, W1 from r/m.
    {M9, 0x90, NP, W0, L128, "vprotb ", {Vdq, Wdq, Hdq}, KIND_SHIFT},
    {M9, 0x90, NP, W1, L128, "vprotb ", {Vdq, Hdq, Wdq}, KIND_SHIFT},
    {M9, 0x91, NP, W0, L128, "vprotw ", {Vdq, Wdq, Hdq}, KIND_SHIFT},
    {M9, 0x91, NP, W1, L128, "vprotw ", {Vdq, Hdq, Wdq}, KIND_SHIFT},
    {M9, 0x92, NP, W0, L128, "vprotd ", {Vdq, Wdq, Hdq}, KIND_SHIFT},
    {M9, 0x92, NP, W1, L128, "vprotd ", {Vdq, Hdq, Wdq}, KIND_SHIFT},
    {M9, 0x93, NP, W0, L128, "vprotq ", {Vdq, Wdq, Hdq}, KIND_SHIFT},
    {M9, 0x93, NP, W1, L128, "vprotq ", {Vdq, Hdq, Wdq}, KIND_SHIFT},
    {M9, 0x94, NP, W0, L128, "vpshlb ", {Vdq, Wdq, Hdq}, KIND_SHIFT},
    {M9, 0x94, NP, W1, L128, "vpshlb ", {Vdq, Hdq, Wdq}, KIND_SHIFT},
    {M9, 0x95, NP, W0, L128, "vpshlw ", {Vdq, Wdq, Hdq}, KIND_SHIFT},
    {M9, 0x95, NP, W1, L128, "vpshlw ", {Vdq, Hdq, Wdq}, KIND_SHIFT},
    {M9, 0x96, NP, W0, L128, "vpshld ", {Vdq, Wdq, Hdq}, KIND_SHIFT},
    {M9, 0x96, NP, W1, L128, "vpshld ", {Vdq, Hdq, Wdq}, KIND_SHIFT},
    {M9, 0x97, NP, W0, L128, "vpshlq ", {Vdq, Wdq, Hdq}, KIND_SHIFT},
    {M9, 0x97, NP, W1, L128, "vpshlq ", {Vdq, Hdq, Wdq}, KIND_SHIFT},
    {M9, 0x98, NP, W0, L128, "vpshab ", {Vdq, Wdq, Hdq}, KIND_SHIFT},
    {M9, 0x98, NP, W1, L128, "vpshab ", {Vdq, Hdq, Wdq}, KIND_SHIFT},
    {M9, 0x99, NP, W0, L128, "vpshaw ", {Vdq, Wdq, Hdq}, KIND_SHIFT},
    {M9, 0x99, NP, W1, L128, "vpshaw ", {Vdq, Hdq, Wdq}, KIND_SHIFT},
    {M9, 0x9A, NP, W0, L128, "vpshad ", {Vdq, Wdq, Hdq}, KIND_SHIFT},
    {M9, 0x9A, NP, W1, L128, "vpshad ", {Vdq, Hdq, Wdq}, KIND_SHIFT},
    {M9, 0x9B, NP, W0, L128, "vpshaq ", {Vdq, Wdq, Hdq}, KIND_SHIFT},
    {M9, 0x9B, NP, W1, L128, "vpshaq ", {Vdq, Hdq, Wdq}, KIND_SHIFT},
    // Horizontal adds and subtracts of adjacent elements.
    {M9, 0xC1, NP, W0, L128, "vphaddbw ", {Vdq, Wdq}, KIND_HORIZONTAL},
    {M9, 0xC2, NP, W0, L128, "vphaddbd ", {Vdq, Wdq}, KIND_HORIZONTAL},
    {M9, 0xC3, NP, W0, L128, "vphaddbq ", {Vdq, Wdq}, KIND_HORIZONTAL},
    {M9, 0xC6, NP, W0, L128, "vphaddwd ", {Vdq, Wdq}, KIND_HORIZONTAL},
    {M9, 0xC7, NP, W0, L128, "vphaddwq ", {Vdq, Wdq}, KIND_HORIZONTAL},
    {M9, 0xCB, NP, W0, L128, "vphadddq ", {Vdq, Wdq}, KIND_HORIZONTAL},
    {M9, 0xD1, NP, W0, L128, "vphaddubw ", {Vdq, Wdq}, KIND_HORIZONTAL},
    {M9, 0xD2, NP, W0, L128, "vphaddubd ", {Vdq, Wdq}, KIND_HORIZONTAL},
    {M9, 0xD3, NP, W0, L128, "vphaddubq ", {Vdq, Wdq}, KIND_HORIZONTAL},
    {M9, 0xD6, NP, W0, L128, "vphadduwd ", {Vdq, Wdq}, KIND_HORIZONTAL},
    {M9, 0xD7, NP, W0, L128, "vphadduwq ", {Vdq, Wdq}, KIND_HORIZONTAL},
    {M9, 0xDB, NP, W0, L128, "vphaddudq ", {Vdq, Wdq}, KIND_HORIZONTAL},
    {M9, 0xE1, NP, W0, L128, "vphsubbw ", {Vdq, Wdq}, KIND_HORIZONTAL},
    {M9, 0xE2, NP, W0, L128, "vphsubwd ", {Vdq, Wdq}, KIND_HORIZONTAL},
    {M9, 0xE3, NP, W0, L128, "vphsubdq ", {Vdq, Wdq}, KIND_HORIZONTAL},
});

// TBM (trailing bit manipulation): groups of map 9 (the destination in vvvv) and bextr with a 32-bit
// control in map 0A. LWP (lightweight profiling): map 9 12 /0 /1 take the control block's address in a
// register, map 0A 12 /0 /1 a 32-bit immediate.
inline constexpr auto kXopGeneralForms = std::to_array<Form>({
    {M9, 0x01, NP, Wy, LZ, "blcfill ", {By, Ey}, KIND_BITBYTE, 1, kWIs64, FlagRow::kBlsi},
    {M9, 0x01, NP, Wy, LZ, "blsfill ", {By, Ey}, KIND_BITBYTE, 2, kWIs64, FlagRow::kBlsi},
    {M9, 0x01, NP, Wy, LZ, "blcs ", {By, Ey}, KIND_BITBYTE, 3, kWIs64, FlagRow::kBlsi},
    {M9, 0x01, NP, Wy, LZ, "tzmsk ", {By, Ey}, KIND_BITBYTE, 4, kWIs64, FlagRow::kBlsi},
    {M9, 0x01, NP, Wy, LZ, "blcic ", {By, Ey}, KIND_BITBYTE, 5, kWIs64, FlagRow::kBlsi},
    {M9, 0x01, NP, Wy, LZ, "blsic ", {By, Ey}, KIND_BITBYTE, 6, kWIs64, FlagRow::kBlsi},
    {M9, 0x01, NP, Wy, LZ, "t1mskc ", {By, Ey}, KIND_BITBYTE, 7, kWIs64, FlagRow::kBlsi},
    {M9, 0x02, NP, Wy, LZ, "blcmsk ", {By, Ey}, KIND_BITBYTE, 1, kWIs64, FlagRow::kBlsi},
    {M9, 0x02, NP, Wy, LZ, "blci ", {By, Ey}, KIND_BITBYTE, 6, kWIs64, FlagRow::kBlsi},
    {M9, 0x12, NP, Wy, LZ, "llwpcb ", {Ry}, KIND_MISC, 0, kWIs64 | kOp1Read},
    {M9, 0x12, NP, Wy, LZ, "slwpcb ", {Ry}, KIND_MISC, 1, kWIs64},
    {MA, 0x10, NP, Wy, LZ, "bextr ", {Gy, Ey, Id}, KIND_BITBYTE, kAnyReg, kWIs64, FlagRow::kBextr},
    {MA, 0x12, NP, Wy, LZ, "lwpins ", {By, Ed, Id}, KIND_MISC, 0, kWIs64 | kOp1Read, FlagRow::kLwpins},
    {MA, 0x12, NP, Wy, LZ, "lwpval ", {By, Ed, Id}, KIND_MISC, 1, kWIs64 | kOp1Read},
});
// clang-format on

}  // namespace x86dec::vec
