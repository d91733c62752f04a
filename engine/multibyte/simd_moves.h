// SIMD data movement of the two-byte map: the SSE moves, non-temporal stores and mask moves, movd and
// movq, the MMX/XMM transfers, pinsrw and pextrw, pmovmskb, lddqu, movnti and emms.
#pragma once

#include "multibyte/simd.h"

namespace x86dec {

void Emms(DecodeRecord* r);    // 0F 77
void Movnti(DecodeRecord* r);  // 0F C3

namespace simd {

// clang-format off
inline constexpr Opcode kMoveRows[] = {
    {0x10, {{F2,   "movsd ",    SET_SSE2 + KIND_ARITH,    V, W, 104},
            {F3,   "movss ",    SET_SSE + KIND_ARITH,     V, W, 103},
            {P66,  "movupd ",   SET_SSE2 + KIND_ARITH,    V, W, 108},
            {None, "movups ",   SET_SSE + KIND_ARITH,     V, W, 108}}},
    {0x11, {{F2,   "movsd ",    SET_SSE2 + KIND_ARITH,    W, V, 4},
            {F3,   "movss ",    SET_SSE + KIND_ARITH,     W, V, 3},
            {P66,  "movupd ",   SET_SSE2 + KIND_ARITH,    W, V, 8},
            {None, "movups ",   SET_SSE + KIND_ARITH,     W, V, 8}}},
    {0x12, {{F2,   "movddup ",  SET_SSE3 + KIND_TRANSFER, V, W, 104},
            {F3,   "movsldup ", SET_SSE3 + KIND_TRANSFER, V, W, 104},
            {P66,  "movlpd ",   SET_SSE2 + KIND_TRANSFER, V, W, 104},
            {None, "movlps ",   SET_SSE + KIND_TRANSFER,  V, W, 104, kMod3, "movhlps "}}},
    {0x13, {{P66,  "movlpd ",   SET_SSE2 + KIND_TRANSFER, W, V, 4},
            {None, "movlps ",   SET_SSE + KIND_TRANSFER,  W, V, 4}}},
    {0x16, {{F3,   "movshdup ", SET_SSE3 + KIND_TRANSFER, V, W, 104},
            {P66,  "movhpd ",   SET_SSE2 + KIND_TRANSFER, V, W, 104},
            {None, "movhps ",   SET_SSE + KIND_TRANSFER,  V, W, 104, kMod3, "movlhps "}}},
    {0x17, {{P66,  "movhpd ",   SET_SSE2 + KIND_TRANSFER, W, V, 4},
            {None, "movhps ",   SET_SSE + KIND_TRANSFER,  W, V, 4}}},
    {0x28, {{P66,  "movapd ",   SET_SSE2 + KIND_TRANSFER, V, W, 108},
            {None, "movaps ",   SET_SSE2 + KIND_TRANSFER, V, W, 108}}},
    {0x29, {{P66,  "movapd ",   SET_SSE2 + KIND_TRANSFER, W, V, 8},
            {None, "movaps ",   SET_SSE2 + KIND_TRANSFER, W, V, 8}}},
    {0x2B, {{P66,  "movntpd ",  SET_SSE2 + KIND_CACHE,    M, V, 8},
            {None, "movntps ",  SET_SSE2 + KIND_CACHE,    M, V, 8}}, MemoryOnly},
    {0x50, {{P66,  "movmskpd ", SET_SSE2 + KIND_TRANSFER, G, W, 108},
            {None, "movmskps ", SET_SSE + KIND_TRANSFER,  G, W, 108}}, RegisterOnly},
    {0x6E, {{P66,  "movd ",     SET_MMX + KIND_TRANSFER,  V, E, 103, kRexW, "movq ", 104},
            {None, "movd ",     SET_MMX + KIND_TRANSFER,  P, E, 103, kRexW, "movq ", 104}}},
    {0x6F, {{F3,   "movdqu ",   SET_MMX + KIND_TRANSFER,  V, W, 108},
            {P66,  "movdqa ",   SET_MMX + KIND_TRANSFER,  V, W, 108},
            {None, "movq ",     SET_MMX + KIND_TRANSFER,  P, Q, 104}}},
    {0x7E, {{F3,   "movq ",     SET_MMX + KIND_TRANSFER,  V, W, 104},
            {P66,  "movd ",     SET_MMX + KIND_TRANSFER,  E, V, 3, kRexW, "movq ", 4},
            {None, "movd ",     SET_MMX + KIND_TRANSFER,  E, P, 3, kRexW, "movq ", 4}}},
    {0x7F, {{F3,   "movdqu ",   SET_MMX + KIND_TRANSFER,  W, V, 8},
            {P66,  "movdqa ",   SET_MMX + KIND_TRANSFER,  W, V, 8},
            {None, "movq ",     SET_MMX + KIND_TRANSFER,  Q, P, 4}}},
    {0xC4, {{P66,  "pinsrw ",   SET_SSE + KIND_SIMDINT,   V, E, 102, kImm},
            {None, "pinsrw ",   SET_SSE + KIND_SIMDINT,   P, E, 102, kImm}}},
    {0xC5, {{P66,  "pextrw ",   SET_SSE + KIND_SIMDINT,   G, W, 108, kImm},
            {None, "pextrw ",   SET_SSE + KIND_SIMDINT,   G, Q, 108, kImm}}},
    {0xD6, {{F2,   "movdq2q ",  SET_MMX + KIND_TRANSFER,  P, W, 108},
            {F3,   "movq2dq ",  SET_MMX + KIND_TRANSFER,  V, Q, 104},
            {P66,  "movq ",     SET_MMX + KIND_TRANSFER,  W, V, 4},
            {None, kReject,     SET_MMX + KIND_TRANSFER}}},
    {0xD7, {{P66,  "pmovmskb ", SET_SSE + KIND_SIMDINT,   G, W, 108},
            {None, "pmovmskb ", SET_SSE + KIND_SIMDINT,   G, Q, 104}}},
    {0xE7, {{P66,  "movntdq ",  SET_SSE2 + KIND_CACHE,    W, V, 8},
            {None, "movntq ",   SET_SSE + KIND_CACHE,     Q, P, 4}}, MemoryOnly},
    {0xF0, {{F2,   "lddqu ",    SET_SSE3 + KIND_SPECIALLOAD, V, E, 108},
            {None, kReject}}},
    {0xF7, {{P66,  "maskmovdqu ", SET_SSE2 + KIND_CACHE,  V, W, 108},
            {None, "maskmovq ",   SET_SSE + KIND_CACHE,   P, Q, 104}}},
};
// clang-format on

}  // namespace simd

inline constexpr auto kSimdMoveSlots =
    simd::JoinSlots(simd::SlotsOf<simd::kMoveRows>(), std::array<Slot, 2>{{{0x77, Emms}, {0xC3, Movnti}}});

}  // namespace x86dec
