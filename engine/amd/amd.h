// AMD's legacy-encoded instructions (DECODE_MODERN): 3DNow! (0F 0F, its opcode byte after the operands);
// under DECODE_AMD the SSE4A forms that Intel processors decode otherwise (0F 78, 79, 2B).
// The SVM, SEV-SNP and cache instructions of 0F 01 are rows of the 0F 01 group (multibyte/groups_0f.cpp).
#pragma once

#include "core/decoding.h"

namespace x86dec {

// DECODE_AMD in force (read together with DECODE_MODERN).
inline bool IsAmd(const DecodeRecord* r) {
  return (r->FormatOptions & (DECODE_MODERN | DECODE_AMD)) == (DECODE_MODERN | DECODE_AMD);
}

// 3DNow!: the suffix byte after ModRM, SIB and displacement names the instruction.
struct ThreeDNowMember {
  uint8_t suffix;
  Mnemonic mnemonic;
  uint8_t kind;  // KIND_* (the set is SET_AMD)
};

// clang-format off
inline constexpr ThreeDNowMember kThreeDNowMembers[] = {
    {0x0C, "pi2fw ",    KIND_CONVERT}, {0x0D, "pi2fd ",    KIND_CONVERT},
    {0x1C, "pf2iw ",    KIND_CONVERT}, {0x1D, "pf2id ",    KIND_CONVERT},
    {0x8A, "pfnacc ",   KIND_HORIZONTAL}, {0x8E, "pfpnacc ", KIND_HORIZONTAL},
    {0x90, "pfcmpge ",  KIND_COMPARE}, {0x94, "pfmin ",    KIND_MINMAX},
    {0x96, "pfrcp ",    KIND_ARITH},   {0x97, "pfrsqrt ",  KIND_ARITH},
    {0x9A, "pfsub ",    KIND_ARITH},   {0x9E, "pfadd ",    KIND_ARITH},
    {0xA0, "pfcmpgt ",  KIND_COMPARE}, {0xA4, "pfmax ",    KIND_MINMAX},
    {0xA6, "pfrcpit1 ", KIND_ARITH},   {0xA7, "pfrsqit1 ", KIND_ARITH},
    {0xAA, "pfsubr ",   KIND_ARITH},   {0xAE, "pfacc ",    KIND_HORIZONTAL},
    {0xB0, "pfcmpeq ",  KIND_COMPARE}, {0xB4, "pfmul ",    KIND_ARITH},
    {0xB6, "pfrcpit2 ", KIND_ARITH},   {0xB7, "pmulhrw ",  KIND_SIMDINT},
    {0xBB, "pswapd ",   KIND_SHUFFLE}, {0xBF, "pavgusb ",  KIND_SIMDINT},
};
// clang-format on

// The defined suffixes as a set, for the length decoder.
inline constexpr std::array<bool, 256> kThreeDNowDefined = [] {
  std::array<bool, 256> d{};
  for (const ThreeDNowMember& m : kThreeDNowMembers) d[m.suffix] = true;
  return d;
}();

void ThreeDNowShape(DecodeRecord* r);  // 0F 0F
// DECODE_AMD: 66 / F2 0F 78, 79 are SSE4A's extrq and insertq (F2 before 66, as the mandatory prefixes
// go). False where neither prefix is in force (vmread, vmwrite).
bool Sse4aShape(DecodeRecord* r);
// DECODE_AMD: F3 / F2 0F 2B are SSE4A's movntss and movntsd (memory forms). False where neither prefix is
// in force (movntps, movntpd).
bool ScalarStreamShape(DecodeRecord* r);

inline constexpr Slot kAmdSlots0F[] = {{0x0F, ThreeDNowShape}};

// ---- Operand sizes the two vendors' processors read differently ----------------------------------------
// Called by the handlers where the rare case arises (a 66 prefix in 64-bit code, REX.W on a far pointer).

// Near ret (C2, C3) and indirect call / jmp (FF /2, /4) in 64-bit code after a 66 prefix: Intel's processors
// ignore the prefix (DECODE_MODERN: the prefix turns PFX_IGNORED; the caller keeps a 64-bit operand size);
// AMD's take a 16-bit operand size (DECODE_AMD). True where the 16-bit operand size counts (DECODE_AMD).
bool NearReturnOrIndirectIn64(DecodeRecord* r);
// The far pointer of call far, jmp far (FF /3, /5), lss, lfs, lgs (0F B2, B4, B5) with REX.W: m16:64 on
// Intel's processors (DECODE_MODERN: tbyte), REX.W ignored on AMD's (DECODE_AMD: m16:32, a 32-bit offset).
// The default decoder's fword for the branches and 64-bit operand for the loads stay.
inline bool IntelWidePointer(const DecodeRecord* r) {
  return r->State.OperandSize == 64 && (r->FormatOptions & (DECODE_MODERN | DECODE_AMD)) == DECODE_MODERN;
}
// lss, lfs, lgs: Gv and the far pointer in memory (PatternGvEv but where the vendors differ with REX.W).
void PatternGvMp(DecodeRecord* r);

}  // namespace x86dec
