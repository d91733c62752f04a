// Flag instructions (cmc, clc, stc, cli, sti, cld, std, lahf, sahf), the decimal adjustments (daa,
// das, aaa, aas, aam, aad) and wait, salc and hlt.
#pragma once

#include "core/decoding.h"

namespace x86dec {

void FlagBitShape(DecodeRecord* r);      // the rows of kFlagBitMembers
void FlagsAccumulator(DecodeRecord* r);  // 9E sahf, 9F lahf
void DecimalShape(DecodeRecord* r);      // the rows of kDecimalMembers
void PlainShape(DecodeRecord* r);        // the rows of kPlainMembers

struct FlagsMiscMember {
  uint8_t opcode;
  Mnemonic mnemonic;
  uint32_t category;
  FlagEffects effects = kNoFlags;
};

// clang-format off
// The single-flag instructions: the flags register (one bit of it) is their implicit operand.
inline constexpr FlagsMiscMember kFlagBitMembers[] = {
    {0xF5, "cmc ", SET_GENERAL + KIND_FLAGCTL, Flags("-----M-----")},
    {0xF8, "clc ", SET_GENERAL + KIND_FLAGCTL, Flags("-----R-----")},
    {0xF9, "stc ", SET_GENERAL + KIND_FLAGCTL, Flags("-----S-----")},
    {0xFA, "cli ", SET_GENERAL + KIND_FLAGCTL, Flags("-------R---")},
    {0xFB, "sti ", SET_GENERAL + KIND_FLAGCTL, Flags("-------S---")},
    {0xFC, "cld ", SET_GENERAL + KIND_FLAGCTL, Flags("--------R--")},
    {0xFD, "std ", SET_GENERAL + KIND_FLAGCTL, Flags("--------S--")},
};

// The decimal adjustments on the accumulator (al; ax for aam and aad); undefined in 64-bit mode.
inline constexpr FlagsMiscMember kDecimalMembers[] = {
    {0x27, "daa ", SET_GENERAL + KIND_ARITH, Flags("UMMMMM-----")},
    {0x2F, "das ", SET_GENERAL + KIND_ARITH, Flags("UMMMMM-----")},
    {0x37, "aaa ", SET_GENERAL + KIND_ARITH, Flags("UUUMUM-----")},
    {0x3F, "aas ", SET_GENERAL + KIND_ARITH, Flags("UUUMUM-----")},
    {0xD4, "aam ", SET_GENERAL + KIND_ARITH, Flags("UMMUMU-----")},
    {0xD5, "aad ", SET_GENERAL + KIND_ARITH, Flags("UMMUMU-----")},
};

// No operand, no flag effect.
inline constexpr FlagsMiscMember kPlainMembers[] = {
    {0x9B, "wait ", SET_X87 + KIND_FPUCTL},
    {0xD6, "salc ", SET_UNDOCUMENTED},
    {0xF4, "hlt ",  SET_SYSTEM},
};
// clang-format on

inline constexpr Slot kFlagsAccumulatorSlots[] = {{0x9E, FlagsAccumulator}, {0x9F, FlagsAccumulator}};

inline constexpr auto kFlagsMiscSlots =
    JoinSlots(SlotsOf<kFlagBitMembers, FlagBitShape>(), SlotsOf<kDecimalMembers, DecimalShape>(),
              SlotsOf<kPlainMembers, PlainShape>(), kFlagsAccumulatorSlots);

}  // namespace x86dec
