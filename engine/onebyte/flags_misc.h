// Flag instructions (cmc, clc, stc, cli, sti, cld, std, lahf, sahf), the decimal adjustments (daa,
// das, aaa, aas, aam, aad) and wait, salc and hlt.
#pragma once

#include "core/decoding.h"

namespace x86dec {

void FlagBitShape(DecodeRecord* r);      // F5, F8-FD
void FlagsAccumulator(DecodeRecord* r);  // 9E sahf, 9F lahf
void DecimalShape(DecodeRecord* r);      // 27 daa, 2F das, 37 aaa, 3F aas, D4 aam, D5 aad
void PlainShape(DecodeRecord* r);        // 9B wait, D6 salc, F4 hlt

inline constexpr Slot kFlagsMiscSlots[] = {
    {0xF5, FlagBitShape},     {0xF8, FlagBitShape}, {0xF9, FlagBitShape}, {0xFA, FlagBitShape},
    {0xFB, FlagBitShape},     {0xFC, FlagBitShape}, {0xFD, FlagBitShape}, {0x9E, FlagsAccumulator},
    {0x9F, FlagsAccumulator}, {0x27, DecimalShape}, {0x2F, DecimalShape}, {0x37, DecimalShape},
    {0x3F, DecimalShape},     {0xD4, DecimalShape}, {0xD5, DecimalShape}, {0x9B, PlainShape},
    {0xD6, PlainShape},       {0xF4, PlainShape},
};

}  // namespace x86dec
