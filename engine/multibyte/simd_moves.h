// SIMD data movement of the two-byte map: the SSE moves, non-temporal stores and mask moves, movd and
// movq, the MMX/XMM transfers, pinsrw and pextrw, pmovmskb, lddqu, movnti and emms.
#pragma once

#include "multibyte/simd.h"

namespace x86dec {

// Emms writes no operands and reads no ModRM byte: it sets the MMX state category and the
// mnemonic, then advances one byte, past the opcode alone.
void Emms(DecodeRecord* r);    // 0F 77
// Movnti takes both operands from PatternEvGv, the first from the ModRM r/m field and the second
// from the reg field, and marks the instruction as an SSE2 cache-control member.
void Movnti(DecodeRecord* r);  // 0F C3

namespace simd {

// clang-format off
inline constexpr Opcode kMoveRows[] = {
    {0x10, {{F2,   "movsd ",    SET_SSE2 + KIND_ARITH,    V, W, kQword},
            {F3,   "movss ",    SET_SSE + KIND_ARITH,     V, W, kDword},
            {P66,  "movupd ",   SET_SSE2 + KIND_ARITH,    V, W, kDqword},
            {None, "movups ",   SET_SSE + KIND_ARITH,     V, W, kDqword}}},
    {0x11, {{F2,   "movsd ",    SET_SSE2 + KIND_ARITH,    W, V, kQword},
            {F3,   "movss ",    SET_SSE + KIND_ARITH,     W, V, kDword},
            {P66,  "movupd ",   SET_SSE2 + KIND_ARITH,    W, V, kDqword},
            {None, "movups ",   SET_SSE + KIND_ARITH,     W, V, kDqword}}},
    {0x12, {{F2,   "movddup ",  SET_SSE3 + KIND_TRANSFER, V, W, kQword},
            {F3,   "movsldup ", SET_SSE3 + KIND_TRANSFER, V, W, kQword},
            {P66,  "movlpd ",   SET_SSE2 + KIND_TRANSFER, V, W, kQword},
            {None, "movlps ",   SET_SSE + KIND_TRANSFER,  V, W, kQword, kMod3, "movhlps "}}},
    {0x13, {{P66,  "movlpd ",   SET_SSE2 + KIND_TRANSFER, W, V, kQword},
            {None, "movlps ",   SET_SSE + KIND_TRANSFER,  W, V, kQword}}},
    {0x16, {{F3,   "movshdup ", SET_SSE3 + KIND_TRANSFER, V, W, kQword},
            {P66,  "movhpd ",   SET_SSE2 + KIND_TRANSFER, V, W, kQword},
            {None, "movhps ",   SET_SSE + KIND_TRANSFER,  V, W, kQword, kMod3, "movlhps "}}},
    {0x17, {{P66,  "movhpd ",   SET_SSE2 + KIND_TRANSFER, W, V, kQword},
            {None, "movhps ",   SET_SSE + KIND_TRANSFER,  W, V, kQword}}},
    {0x28, {{P66,  "movapd ",   SET_SSE2 + KIND_TRANSFER, V, W, kDqword},
            {None, "movaps ",   SET_SSE2 + KIND_TRANSFER, V, W, kDqword}}},
    {0x29, {{P66,  "movapd ",   SET_SSE2 + KIND_TRANSFER, W, V, kDqword},
            {None, "movaps ",   SET_SSE2 + KIND_TRANSFER, W, V, kDqword}}},
    {0x2B, {{P66,  "movntpd ",  SET_SSE2 + KIND_CACHE,    M, V, kDqword},
            {None, "movntps ",  SET_SSE2 + KIND_CACHE,    M, V, kDqword}}, Mem},
    {0x50, {{P66,  "movmskpd ", SET_SSE2 + KIND_TRANSFER, G, W, kDqword},
            {None, "movmskps ", SET_SSE + KIND_TRANSFER,  G, W, kDqword}}, Reg},
    {0x6E, {{P66,  "movd ",     SET_MMX + KIND_TRANSFER,  V, E, kDword, kRexW, "movq ", kQword},
            {None, "movd ",     SET_MMX + KIND_TRANSFER,  P, E, kDword, kRexW, "movq ", kQword}}},
    {0x6F, {{F3,   "movdqu ",   SET_MMX + KIND_TRANSFER,  V, W, kDqword},
            {P66,  "movdqa ",   SET_MMX + KIND_TRANSFER,  V, W, kDqword},
            {None, "movq ",     SET_MMX + KIND_TRANSFER,  P, Q, kQword}}},
    {0x7E, {{F3,   "movq ",     SET_MMX + KIND_TRANSFER,  V, W, kQword},
            {P66,  "movd ",     SET_MMX + KIND_TRANSFER,  E, V, kDword, kRexW, "movq ", kQword},
            {None, "movd ",     SET_MMX + KIND_TRANSFER,  E, P, kDword, kRexW, "movq ", kQword}}},
    {0x7F, {{F3,   "movdqu ",   SET_MMX + KIND_TRANSFER,  W, V, kDqword},
            {P66,  "movdqa ",   SET_MMX + KIND_TRANSFER,  W, V, kDqword},
            {None, "movq ",     SET_MMX + KIND_TRANSFER,  Q, P, kQword}}},
    {0xC4, {{P66,  "pinsrw ",   SET_SSE + KIND_SIMDINT,   V, E, kWord, kImm},
            {None, "pinsrw ",   SET_SSE + KIND_SIMDINT,   P, E, kWord, kImm}}},
    {0xC5, {{P66,  "pextrw ",   SET_SSE + KIND_SIMDINT,   G, W, kDqword, kImm},
            {None, "pextrw ",   SET_SSE + KIND_SIMDINT,   G, Q, kDqword, kImm}}},
    {0xD6, {{F2,   "movdq2q ",  SET_MMX + KIND_TRANSFER,  P, W, kDqword},
            {F3,   "movq2dq ",  SET_MMX + KIND_TRANSFER,  V, Q, kQword},
            {P66,  "movq ",     SET_MMX + KIND_TRANSFER,  W, V, kQword},
            {None, kReject,     SET_MMX + KIND_TRANSFER}}},
    {0xD7, {{P66,  "pmovmskb ", SET_SSE + KIND_SIMDINT,   G, W, kDqword},
            {None, "pmovmskb ", SET_SSE + KIND_SIMDINT,   G, Q, kQword}}},
    {0xE7, {{P66,  "movntdq ",  SET_SSE2 + KIND_CACHE,    W, V, kDqword},
            {None, "movntq ",   SET_SSE + KIND_CACHE,     Q, P, kQword}}, Mem},
    {0xF0, {{F2,   "lddqu ",    SET_SSE3 + KIND_SPECIALLOAD, V, E, kDqword},
            {None, kReject}}},
    {0xF7, {{P66,  "maskmovdqu ", SET_SSE2 + KIND_CACHE,  V, W, kDqword},
            {None, "maskmovq ",   SET_SSE + KIND_CACHE,   P, Q, kQword}}},
};
// clang-format on

}  // namespace simd

// 0F 2B: movntps, movntpd from their row; under DECODE_AMD F3 and F2 make it movntss, movntsd (amd/amd.h).
void StreamStoreShape(DecodeRecord* r);

// The three handlers here have no member row of their own to dispatch them. 0F 2B keeps its row in
// kMoveRows all the same, because StreamStoreShape falls back to MemberShape over kMoveRows
// whenever the AMD scalar shape is not taken, so deleting that row would break movntps and
// movntpd.
inline constexpr Slot kSimdMoveOtherSlots[] = {{0x77, Emms}, {0xC3, Movnti}, {0x2B, StreamStoreShape}};

// The slots of the member table but 0F 2B's, which StreamStoreShape takes.
consteval auto MoveMemberSlots() {
  // The slot list is built at compile time from kMoveRows, so its size is a constant that can set
  // the array bound on the next line.
  constexpr auto all = simd::MemberSlots<simd::kMoveRows>();
  // The bound leaves room for every slot but exactly one 0x2B slot. If kMoveRows lost its 0x2B
  // row, the loop would write one element past the end, which stops compilation in a consteval
  // function.
  std::array<Slot, all.size() - 1> out{};
  // n serves as both the count of kept slots and the next write index. With N slots, one of them
  // 0x2B, it ends at N - 1 and fills out exactly.
  size_t n = 0;
  for (const Slot& s : all) {
    // Every other slot is copied in the order of the member table, and only 0x2B is skipped.
    if (s.opcode != 0x2B) out[n++] = s;
  }
  return out;
}

// Because the member slots no longer carry 0x2B, that opcode reaches the joined table once,
// through StreamStoreShape in kSimdMoveOtherSlots.
inline constexpr auto kSimdMoveSlots = JoinSlots(MoveMemberSlots(), kSimdMoveOtherSlots);

}  // namespace x86dec
