// Packed and scalar floating point of the two-byte map: SSE, SSE2 and SSE3 arithmetic, minimum and
// maximum, square root and reciprocals, logic on floating-point registers, ordered and unordered
// compares, compares with a predicate byte, shuffles and unpacks, conversions, and the SSE3 horizontal
// and alternating add/subtract.
//
// Most opcodes hold four members chosen by the mandatory prefix, tested in the order F2 (scalar double),
// F3 (scalar single), 66 (packed double), none (packed single); the others test only some of the
// prefixes, in the order their rows show. Every member is one row of the table below, read by the one
// SIMD member handler. The conversions that mix register classes name their letters: E (a general
// register or memory) and G (a general register) have the width of OperandSize, Q and P are MMX.
#pragma once

#include "multibyte/simd.h"

namespace x86dec {

namespace simd {

// clang-format off
inline constexpr Opcode kPackedFpRows[] = {
    {0x14, {{P66,    "unpcklpd ",  SET_SSE2 + KIND_SHUFFLE,    V, W, kDqword},
            {None,   "unpcklps ",  SET_SSE2 + KIND_SHUFFLE,    V, W, kDqword}}},
    {0x15, {{Size16, "unpckhpd ",  SET_SSE2 + KIND_SHUFFLE,    V, W, kDqword},
            {None,   "unpckhps ",  SET_SSE2 + KIND_SHUFFLE,    V, W, kDqword}}},
    {0x2A, {{F2,     "cvtsi2sd ",  SET_SSE2 + KIND_CONVERT,    V, E, kDword, kRexW, "cvtsi2sd ", kQword},
            {F3,     "cvtsi2ss ",  SET_SSE2 + KIND_CONVERT,    V, E, kDword, kRexW, "cvtsi2ss ", kQword},
            {P66,    "cvtpi2pd ",  SET_SSE2 + KIND_CONVERT,    V, Q, kQword},
            {None,   "cvtpi2ps ",  SET_SSE2 + KIND_CONVERT,    V, Q, kQword}}},
    {0x2C, {{F2,     "cvttsd2si ", SET_SSE2 + KIND_CONVERT,    G, W, kQword},
            {F3,     "cvttss2si ", SET_SSE2 + KIND_CONVERT,    G, W, kDword},
            {P66,    "cvttpd2pi ", SET_SSE2 + KIND_CONVERT,    P, W, kDqword},
            {None,   "cvttps2pi ", SET_SSE2 + KIND_CONVERT,    P, W, kQword}}},
    {0x2D, {{F2,     "cvtsd2si ",  SET_SSE2 + KIND_CONVERT,    G, W, kQword},
            {F3,     "cvtss2si ",  SET_SSE2 + KIND_CONVERT,    G, W, kDword},
            {P66,    "cvtpd2pi ",  SET_SSE2 + KIND_CONVERT,    P, W, kDqword},
            {None,   "cvtps2pi ",  SET_SSE2 + KIND_CONVERT,    P, W, kQword}}},
    {0x2E, {{Size16, "ucomisd ",   SET_SSE2 + KIND_COMPARE,    V, W, kQword},
            {None,   "ucomiss ",   SET_SSE + KIND_COMPARE,     V, W, kDqword}}},  // 128 bits, not 32
    {0x2F, {{P66,    "comisd ",    SET_SSE2 + KIND_COMPARE,    V, W, kQword},
            {None,   "comiss ",    SET_SSE + KIND_COMPARE,     V, W, kDqword}}},  // 128 bits, not 32
    {0x51, {{F2,     "sqrtsd ",    SET_SSE2 + KIND_ARITH,      V, W, kQword},
            {F3,     "sqrtss ",    SET_SSE + KIND_ARITH,       V, W, kDword},
            {P66,    "sqrtpd ",    SET_SSE2 + KIND_ARITH,      V, W, kDqword},
            {None,   "sqrtps ",    SET_SSE + KIND_ARITH,       V, W, kDqword}}},
    {0x52, {{F3,     "rsqrtss ",   SET_SSE + KIND_ARITH,       V, W, kDword},
            {None,   "rsqrtps ",   SET_SSE + KIND_ARITH,       V, W, kDqword}}},
    {0x53, {{F3,     "rcpss ",     SET_SSE + KIND_ARITH,       V, W, kDword},
            {None,   "rcpps ",     SET_SSE + KIND_ARITH,       V, W, kDqword}}},
    {0x54, {{P66,    "andpd ",     SET_SSE + KIND_LOGIC,       V, W, kDqword},   // SET_SSE, not SET_SSE2
            {None,   "andps ",     SET_SSE + KIND_LOGIC,       V, W, kDqword}}},
    {0x55, {{P66,    "andnpd ",    SET_SSE + KIND_LOGIC,       V, W, kDqword},   // SET_SSE, not SET_SSE2
            {None,   "andnps ",    SET_SSE + KIND_LOGIC,       V, W, kDqword}}},
    {0x56, {{P66,    "orpd ",      SET_SSE2 + KIND_LOGIC,      V, W, kDqword},
            {None,   "orps ",      SET_SSE + KIND_LOGIC,       V, W, kDqword}}},
    {0x57, {{P66,    "xorpd ",     SET_SSE2 + KIND_LOGIC,      V, W, kDqword},
            {None,   "xorps ",     SET_SSE + KIND_LOGIC,       V, W, kDqword}}},
    {0x58, {{F2,     "addsd ",     SET_SSE2 + KIND_ARITH,      V, W, kQword},
            {F3,     "addss ",     SET_SSE + KIND_ARITH,       V, W, kDword},
            {P66,    "addpd ",     SET_SSE2 + KIND_ARITH,      V, W, kDqword},
            {None,   "addps ",     SET_SSE + KIND_ARITH,       V, W, kDqword}}},
    {0x59, {{F2,     "mulsd ",     SET_SSE2 + KIND_ARITH,      V, W, kQword},   // every mul member: SET_SSE2
            {F3,     "mulss ",     SET_SSE2 + KIND_ARITH,      V, W, kDword},
            {P66,    "mulpd ",     SET_SSE2 + KIND_ARITH,      V, W, kDqword},
            {None,   "mulps ",     SET_SSE2 + KIND_ARITH,      V, W, kDqword}}},
    {0x5A, {{F2,     "cvtsd2ss ",  SET_SSE2 + KIND_CONVERT,    V, W, kQword},
            {F3,     "cvtss2sd ",  SET_SSE2 + KIND_CONVERT,    V, W, kDword},
            {P66,    "cvtpd2ps ",  SET_SSE2 + KIND_CONVERT,    V, W, kDqword},
            {None,   "cvtps2pd ",  SET_SSE2 + KIND_CONVERT,    V, W, kQword}}},
    {0x5B, {{F3,     "cvttps2dq ", SET_SSE2 + KIND_CONVERT,    V, W, kDqword},
            {P66,    "cvtps2dq ",  SET_SSE2 + KIND_CONVERT,    V, W, kDqword},
            {None,   "cvtdq2ps ",  SET_SSE2 + KIND_CONVERT,    V, W, kDqword}}},
    {0x5C, {{F2,     "subsd ",     SET_SSE2 + KIND_ARITH,      V, W, kQword},
            {F3,     "subss ",     SET_SSE + KIND_ARITH,       V, W, kDword},
            {P66,    "subpd ",     SET_SSE2 + KIND_ARITH,      V, W, kDqword},
            {None,   "subps ",     SET_SSE + KIND_ARITH,       V, W, kDqword}}},
    {0x5D, {{F2,     "minsd ",     SET_SSE2 + KIND_ARITH,      V, W, kQword},
            {F3,     "minss ",     SET_SSE + KIND_ARITH,       V, W, kDword},
            {P66,    "minpd ",     SET_SSE2 + KIND_ARITH,      V, W, kDqword},
            {None,   "minps ",     SET_SSE + KIND_ARITH,       V, W, kDqword}}},
    {0x5E, {{F2,     "divsd ",     SET_SSE2 + KIND_ARITH,      V, W, kQword},
            {F3,     "divss ",     SET_SSE + KIND_ARITH,       V, W, kDword},
            {P66,    "divpd ",     SET_SSE2 + KIND_ARITH,      V, W, kDqword},
            {None,   "divps ",     SET_SSE + KIND_ARITH,       V, W, kDqword}}},
    {0x5F, {{F2,     "maxsd ",     SET_SSE2 + KIND_ARITH,      V, W, kQword},
            {F3,     "maxss ",     SET_SSE + KIND_ARITH,       V, W, kDword},
            {P66,    "maxpd ",     SET_SSE2 + KIND_ARITH,      V, W, kDqword},
            {None,   "maxps ",     SET_SSE + KIND_ARITH,       V, W, kDqword}}},
    {0x7C, {{P66,    "haddpd ",    SET_SSE3 + KIND_HORIZONTAL, V, W, kDqword},
            {None,   "haddps ",    SET_SSE3 + KIND_HORIZONTAL, V, W, kDqword}}},  // F2 not tested
    {0x7D, {{P66,    "hsubpd ",    SET_SSE3 + KIND_HORIZONTAL, V, W, kDqword},
            {None,   "hsubps ",    SET_SSE3 + KIND_HORIZONTAL, V, W, kDqword}}},  // F2 not tested
    {0xC2, {{F2,     "cmpsd ",     SET_SSE2 + KIND_COMPARE,    V, W, kQword, kImm | kRead},
            {F3,     "cmpss ",     SET_SSE + KIND_COMPARE,     V, W, kDword, kImm | kRead},
            {P66,    "cmppd ",     SET_SSE2 + KIND_COMPARE,    V, W, kDqword, kImm | kRead},
            {None,   "cmpps ",     SET_SSE + KIND_COMPARE,     V, W, kDqword, kImm | kRead}}},
    {0xC6, {{P66,    "shufpd ",    SET_SSE2 + KIND_SHUFFLE,    V, W, kDqword, kImm | kRead},
            {None,   "shufps ",    SET_SSE + KIND_SHUFFLE,     V, W, kDqword, kImm | kRead}}},
    {0xD0, {{F2,     "addsubps ",  SET_SSE3 + KIND_ADDSUB,     V, W, kDqword},
            {P66,    "addsubpd ",  SET_SSE3 + KIND_ADDSUB,     V, W, kDqword},
            {None,   kReject}}},
    {0xE6, {{F2,     "cvtpd2dq ",  SET_SSE2 + KIND_CONVERT,    V, W, kDqword},
            {F3,     "cvtdq2pd ",  SET_SSE2 + KIND_CONVERT,    V, W, kQword},
            {P66,    "cvttpd2dq ", SET_SSE2 + KIND_CONVERT,    V, W, kDqword},
            {None,   kReject}}},
};
// clang-format on

}  // namespace simd

inline constexpr auto kPackedFpSlots = simd::SlotsOf<simd::kPackedFpRows>();

}  // namespace x86dec
