// The instructions of the three-byte map 0F 3A, each ending in an immediate byte: palignr, the SSE4.1
// rounds, blends, inserts, extracts, dot products and mpsadbw, the SSE4.2 string compares, pclmulqdq and
// aeskeygenassist.
//
// Every row carries kImm: the byte after the ModRM operand becomes Operand3. The row builders are those of
// the 0F 38 map (MmxSse, Need66, NeedSize16); the extracts and inserts write their letters out (E: a
// general register of OperandSize, or memory of the size shown). pclmulqdq has its own handler: its immediate
// byte may turn into a pseudo-mnemonic.
#pragma once

#include "multibyte/modern.h"
#include "multibyte/simd.h"

namespace x86dec {

void PclmulqdqShape(DecodeRecord* r);  // 66 0F 3A 44

namespace simd {

// clang-format off
inline constexpr Opcode kSse4ImmediateRows[] = {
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

inline constexpr Slot kPclmulqdqSlots[] = {{0x44, PclmulqdqShape}};

// ---- DECODE_MODERN (modern.h) ------------------------------------------------------------------------
// sha1rnds4, the GFNI affine transformations and hreset (F3 0F 3A F0 C0 ib, eax implied).
namespace modern_rows {
using namespace modern;
// clang-format off
inline constexpr Form kModern0F3AForms[] = {
    Form{0xCC, NP,  kAny, AnyMod, kAny, "sha1rnds4 ",        SET_SSE + KIND_CRYPTO, VW, V, kDqword, kNoFlags, kImm} | Uses(FEATURE_SHA_NI),
    Form{0xCE, P66, kAny, AnyMod, kAny, "gf2p8affineqb ",    SET_SSE + KIND_CRYPTO, VW, V, kDqword, kNoFlags, kImm} | Uses(FEATURE_GFNI),
    Form{0xCF, P66, kAny, AnyMod, kAny, "gf2p8affineinvqb ", SET_SSE + KIND_CRYPTO, VW, V, kDqword, kNoFlags, kImm} | Uses(FEATURE_GFNI),
    Form{0xF0, PF3, 0,    Reg,    0,    "hreset ",           SET_SYSTEM, Ib, V, kNoMemSize, kNoFlags, kImm} | Uses(FEATURE_HRESET),
};
// clang-format on
}  // namespace modern_rows
using modern_rows::kModern0F3AForms;

inline constexpr Slot kModern0F3ASlots[] = {
    {0xCC, modern::ModernOnlyShape<kModern0F3AForms>},
    {0xCE, modern::ModernOnlyShape<kModern0F3AForms>},
    {0xCF, modern::ModernOnlyShape<kModern0F3AForms>},
    {0xF0, modern::ModernOnlyShape<kModern0F3AForms>},
};

inline constexpr auto kSse4ImmediateSlots =
    JoinSlots(simd::MemberSlots<simd::kSse4ImmediateRows>(), kPclmulqdqSlots, kModern0F3ASlots);

}  // namespace x86dec
