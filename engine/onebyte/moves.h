// Moves, address loads and the other one-byte ModRM instructions without a family: mov (88-8C, 8E,
// A0-A3), lea, les/lds, xlatb, arpl/movsxd, bound and imul with an immediate.
#pragma once

#include "core/decoding.h"

namespace x86dec {

void MovModRm(DecodeRecord* r);        // 88-8B
void MovFromSegment(DecodeRecord* r);  // 8C
void MovToSegment(DecodeRecord* r);    // 8E
void MovOffset(DecodeRecord* r);       // A0-A3
void Lea(DecodeRecord* r);             // 8D
void LoadFarPointer(DecodeRecord* r);  // C4 les, C5 lds
void Xlat(DecodeRecord* r);            // D7
void ArplOrMovsxd(DecodeRecord* r);    // 63
void Bound(DecodeRecord* r);           // 62
void ImulImmediate(DecodeRecord* r);   // 69, 6B

inline constexpr Slot kMoveSlots[] = {
    {0x88, MovModRm},       {0x89, MovModRm},      {0x8A, MovModRm},     {0x8B, MovModRm},
    {0x8C, MovFromSegment}, {0x8E, MovToSegment},  {0xA0, MovOffset},    {0xA1, MovOffset},
    {0xA2, MovOffset},      {0xA3, MovOffset},     {0x8D, Lea},          {0xC4, LoadFarPointer},
    {0xC5, LoadFarPointer}, {0xD7, Xlat},          {0x63, ArplOrMovsxd}, {0x62, Bound},
    {0x69, ImulImmediate},  {0x6B, ImulImmediate},
};

}  // namespace x86dec
