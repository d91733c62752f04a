// The instructions of the three-byte map 0F 3A, each ending in an immediate byte: palignr, the SSE4.1
// rounds, blends, inserts, extracts, dot products and mpsadbw, the SSE4.2 string compares, pclmulqdq and
// aeskeygenassist.
//
// Every row carries kImm: the byte after the ModRM operand becomes Operand3. The shapes are those of the 0F
// 38 map (MmxSse, Need66, NeedSize16); the extracts and inserts write their letters out (E: a general
// register of OperandSize, or memory of the size code shown). pclmulqdq has its own handler: its immediate
// byte may turn into a pseudo-mnemonic.
#pragma once

#include "multibyte/simd.h"

namespace x86dec {

void PclmulqdqShape(DecodeRecord* r);  // 66 0F 3A 44

namespace simd {

// clang-format off
inline constexpr Opcode kMap3ARows[] = {
    Need66    (0x08, "roundps ",    SET_SSE41 + KIND_ROUNDING,   kDqword, kImm),
    Need66    (0x09, "roundpd ",    SET_SSE41 + KIND_ROUNDING,   kDqword, kImm),
    Need66    (0x0A, "roundss ",    SET_SSE41 + KIND_ROUNDING,   kDword, kImm),
    Need66    (0x0B, "roundsd ",    SET_SSE41 + KIND_ROUNDING,   kQword, kImm),
    Need66    (0x0C, "blendps ",    SET_SSE41 + KIND_BLEND,      kDqword, kImm),
    Need66    (0x0D, "blendpd ",    SET_SSE41 + KIND_BLEND,      kDqword, kImm),
    Need66    (0x0E, "pblendw ",    SET_SSE41 + KIND_SAD,        kDqword, kImm),  // KIND_SAD, not KIND_BLEND
    MmxSse    (0x0F, "palignr ",    SET_SSE + KIND_SIMDINT,           kImm),  // not an SSSE3 category
    {0x14, {{P66, "pextrb ",    SET_SSE41 + KIND_INSERTEXTRACT, E, V, kByte,   kImm},
            {None, kReject}}},
    {0x15, {{P66, "pextrw ",    SET_SSE41 + KIND_INSERTEXTRACT, E, V, kWord,   kImm},
            {None, kReject}}},
    {0x16, {{P66, "pextrd ",    SET_SSE41 + KIND_INSERTEXTRACT, E, V, kDword,   kImm | kRexW, "pextrq ", kQword},
            {None, kReject}}},
    {0x17, {{P66, "extractps ", SET_SSE41 + KIND_INSERTEXTRACT, E, V, kDword,   kImm},
            {None, kReject}}},
    {0x20, {{P66, "pinsrb ",    SET_SSE41 + KIND_INSERTEXTRACT, V, E, kByte, kImm},
            {None, kReject}}},
    {0x21, {{P66, "insertps ",  SET_SSE41 + KIND_INSERTEXTRACT, V, W, kDword, kImm},
            {None, kReject}}},
    {0x22, {{P66, "pinsrd ",    SET_SSE41 + KIND_INSERTEXTRACT, V, E, kDword, kImm | kRexW, "pinsrq ", kQword},
            {None, kReject}}},
    Need66    (0x40, "dpps ",       SET_SSE41 + KIND_DOTPRODUCT, kDqword, kImm),
    Need66    (0x41, "dppd ",       SET_SSE41 + KIND_DOTPRODUCT, kDqword, kImm),
    Need66    (0x42, "mpsadbw ",    SET_SSE41 + KIND_SAD,        kDqword, kImm),
    Need66    (0x60, "pcmpestrm ",  SET_SSE42 + KIND_COMPARE,    kDqword, kImm),
    Need66    (0x61, "pcmpestri ",  SET_SSE42 + KIND_COMPARE,    kDqword, kImm),
    Need66    (0x62, "pcmpistrm ",  SET_SSE42 + KIND_COMPARE,    kDqword, kImm),
    Need66    (0x63, "pcmpistri ",  SET_SSE42 + KIND_COMPARE,    kDqword, kImm),
    // 15 characters fill the mnemonic field: the text builders supply the blank that ends it.
    NeedSize16(0xDF, "aeskeygenassist", SET_AES,                      kImm),
};
// clang-format on

}  // namespace simd

inline constexpr auto kMap3ASlots =
    simd::JoinSlots(simd::SlotsOf<simd::kMap3ARows>(), std::array<Slot, 1>{{{0x44, PclmulqdqShape}}});

}  // namespace x86dec
