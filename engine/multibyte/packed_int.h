// Packed integer instructions of the two-byte map: the MMX/SSE2 integer operations (MMX registers
// without a prefix, XMM registers with 66), the shuffles of 0F 70 and the immediate-count shift groups
// 0F 71, 0F 72 and 0F 73.
#pragma once

#include "multibyte/simd.h"

namespace x86dec {

// Decodes one shift-group opcode of 0F 71, 0F 72 or 0F 73. It reads the ModRM byte and picks
// kShiftGroups[opcode − 0x71][reg field]. An empty member is rejected, and so is an xmm-only
// member when the size-16 test fails. Otherwise the category is SSE or MMX, and the r/m operand is
// decoded as W (kDqword) or Q (kQword). A memory form is decoded and then rejected. The immediate
// byte always becomes Operand2. Example: 66 0F 73 with mod 3 and reg 7 gives pslldq; in 32-bit
// code without the 66 byte the same bytes are rejected.
void ShiftGroupShape(DecodeRecord* r);  // 0F 71, 0F 72, 0F 73

namespace simd {

// clang-format off
inline constexpr Opcode kPackedIntRows[] = {
    MmxSse(0x60, "punpcklbw ",  SET_MMX + KIND_CONVERT, kRead),
    MmxSse(0x61, "punpcklwd ",  SET_MMX + KIND_CONVERT, kRead),
    MmxSse(0x62, "punpckldq ",  SET_MMX + KIND_CONVERT, kRead),
    MmxSse(0x63, "packsswb ",   SET_MMX + KIND_CONVERT),
    MmxSse(0x64, "pcmpgtb ",    SET_MMX + KIND_COMPARE, kRead),
    MmxSse(0x65, "pcmpgtw ",    SET_MMX + KIND_COMPARE, kRead),
    MmxSse(0x66, "pcmpgtd ",    SET_MMX + KIND_COMPARE, kRead),
    MmxSse(0x67, "packuswb ",   SET_MMX + KIND_CONVERT),
    MmxSse(0x68, "punpckhbw ",  SET_MMX + KIND_CONVERT, kRead),
    MmxSse(0x69, "punpckhwd ",  SET_MMX + KIND_CONVERT, kRead),
    MmxSse(0x6A, "punpckhdq ",  SET_MMX + KIND_CONVERT, kRead),
    MmxSse(0x6B, "packssdw ",   SET_MMX + KIND_CONVERT),
    Need66(0x6C, "punpcklqdq ", SET_SSE2 + KIND_INT128),
    Need66(0x6D, "punpckhqdq ", SET_SSE2 + KIND_INT128),
    MmxSse(0x74, "pcmpeqb ",    SET_MMX + KIND_COMPARE, kRead),
    MmxSse(0x75, "pcmpeqw ",    SET_MMX + KIND_COMPARE, kRead),
    MmxSse(0x76, "pcmpeqd ",    SET_MMX + KIND_COMPARE, kRead),
    MmxSse(0xD1, "psrlw ",      SET_MMX + KIND_SHIFT, kRead),
    MmxSse(0xD2, "psrld ",      SET_MMX + KIND_SHIFT, kRead),
    MmxSse(0xD3, "psrlq ",      SET_MMX + KIND_SHIFT, kRead),
    MmxSse(0xD4, "paddq ",      SET_SSE2 + KIND_INT128),
    MmxSse(0xD5, "pmullw ",     SET_MMX + KIND_ARITH, kRead),
    MmxSse(0xD8, "psubusb ",    SET_MMX + KIND_ARITH, kRead),
    MmxSse(0xD9, "psubusw ",    SET_MMX + KIND_ARITH, kRead),
    MmxSse(0xDA, "pminub ",     SET_SSE + KIND_SIMDINT),
    MmxSse(0xDB, "pand ",       SET_MMX + KIND_LOGIC),
    MmxSse(0xDC, "paddusb ",    SET_MMX + KIND_ARITH),
    MmxSse(0xDD, "paddusw ",    SET_MMX + KIND_ARITH),
    MmxSse(0xDE, "pmaxub ",     SET_SSE + KIND_SIMDINT),
    MmxSse(0xDF, "pandn ",      SET_MMX + KIND_LOGIC),
    MmxSse(0xE0, "pavgb ",      SET_SSE + KIND_SIMDINT),
    MmxSse(0xE1, "psraw ",      SET_MMX + KIND_SHIFT, kRead),
    MmxSse(0xE2, "psrad ",      SET_MMX + KIND_SHIFT, kRead),
    MmxSse(0xE3, "pavgw ",      SET_SSE + KIND_SIMDINT),
    MmxSse(0xE4, "pmulhuw ",    SET_SSE + KIND_SIMDINT),
    MmxSse(0xE5, "pmulhw ",     SET_MMX + KIND_ARITH, kRead),
    MmxSse(0xE8, "psubsb ",     SET_MMX + KIND_ARITH, kRead),
    MmxSse(0xE9, "psubsw ",     SET_MMX + KIND_ARITH, kRead),
    MmxSse(0xEA, "pminsw ",     SET_SSE + KIND_SIMDINT),
    MmxSse(0xEB, "por ",        SET_MMX + KIND_LOGIC, kRead),
    MmxSse(0xEC, "paddsb ",     SET_MMX + KIND_ARITH),
    MmxSse(0xED, "paddsw ",     SET_MMX + KIND_ARITH),
    MmxSse(0xEE, "pmaxsw ",     SET_SSE + KIND_SIMDINT),
    MmxSse(0xEF, "pxor ",       SET_MMX + KIND_LOGIC, kRead),
    MmxSse(0xF1, "psllw ",      SET_MMX + KIND_SHIFT, kRead),
    MmxSse(0xF2, "pslld ",      SET_MMX + KIND_SHIFT, kRead),
    MmxSse(0xF3, "psllq ",      SET_MMX + KIND_SHIFT, kRead),
    MmxSse(0xF4, "pmuludq ",    SET_SSE + KIND_SIMDINT),
    MmxSse(0xF5, "pmaddwd ",    SET_MMX + KIND_ARITH, kRead),
    MmxSse(0xF6, "psadbw ",     SET_SSE + KIND_SIMDINT),
    MmxSse(0xF8, "psubb ",      SET_MMX + KIND_ARITH, kRead),
    MmxSse(0xF9, "psubw ",      SET_MMX + KIND_ARITH, kRead),
    MmxSse(0xFA, "psubd ",      SET_MMX + KIND_ARITH, kRead),
    MmxSse(0xFB, "psubq ",      SET_SSE2 + KIND_INT128),
    MmxSse(0xFC, "paddb ",      SET_MMX + KIND_ARITH),
    MmxSse(0xFD, "paddw ",      SET_MMX + KIND_ARITH),
    MmxSse(0xFE, "paddd ",      SET_MMX + KIND_ARITH),
    // The shuffles: F3 is tested first.
    {0x70, {{F3,   "pshufhw ", SET_SSE2 + KIND_INT128, V, W, kDqword, kImm},
            {F2,   "pshuflw ", SET_SSE2 + KIND_INT128, V, W, kDqword, kImm},
            {P66,  "pshufd ",  SET_SSE2 + KIND_INT128, V, W, kDqword, kImm},
            {None, "pshufw ",  SET_SSE2 + KIND_INT128, P, Q, kQword, kImm}}},
};

// The immediate-count shifts, by group (0F 71, 0F 72, 0F 73) and ModRM reg field. Every member has an
// MMX form and an XMM form (OperandSize 16); the members marked xmmOnly have only the XMM form.
struct ShiftMember {
  // An empty mnemonic marks a reg field with no instruction, and ShiftGroupShape rejects the
  // opcode for it.
  Mnemonic mnemonic;  // empty: undefined reg field
  // Set only for psrldq and pslldq (0F 73, reg 3 and 7). These members decode only when the
  // size-16 test holds; otherwise they are rejected before any operand is written.
  bool xmmOnly = false;
};
// Indexed first by the opcode byte minus 0x71, then by the ModRM reg field. For example, 0F 72
// with reg 4 is kShiftGroups[1][4], psrad. 0F 73 with reg 4 is empty, so it is rejected. Reg
// fields 0, 1 and 5 are empty in every group, and reg 3 and 7 hold members only in 0F 73.
inline constexpr ShiftMember kShiftGroups[3][8] = {
    /* 0F 71 */ {{}, {}, {"psrlw "}, {},                {"psraw "}, {}, {"psllw "}, {}},
    /* 0F 72 */ {{}, {}, {"psrld "}, {},                {"psrad "}, {}, {"pslld "}, {}},
    /* 0F 73 */ {{}, {}, {"psrlq "}, {"psrldq ", true}, {},         {}, {"psllq "}, {"pslldq ", true}},
};
// clang-format on

}  // namespace simd

// The rows of kPackedIntRows give their slots from the table. Opcodes 0x71–0x73 are not rows
// there: they choose their member by the reg field rather than by a prefix. So they are joined
// here as three hand-written slots that all point to ShiftGroupShape.
inline constexpr auto kPackedIntSlots = simd::JoinSlots(
    simd::SlotsOf<simd::kPackedIntRows>(),
    std::array<Slot, 3>{{{0x71, ShiftGroupShape}, {0x72, ShiftGroupShape}, {0x73, ShiftGroupShape}}});

}  // namespace x86dec
