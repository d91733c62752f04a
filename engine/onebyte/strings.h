// String instructions (movs, cmps, stos, lods, scas), port strings (ins, outs) and port transfers
// (in, out).
#pragma once

#include "core/decoding.h"

namespace x86dec {

void StringShape(DecodeRecord* r);      // A4-A7, AA-AF
void PortStringShape(DecodeRecord* r);  // 6C-6F
void PortShape(DecodeRecord* r);        // E4-E7, EC-EF

inline constexpr Slot kStringSlots[] = {
    {0xA4, StringShape},     {0xA5, StringShape},     {0xA6, StringShape},     {0xA7, StringShape},
    {0xAA, StringShape},     {0xAB, StringShape},     {0xAC, StringShape},     {0xAD, StringShape},
    {0xAE, StringShape},     {0xAF, StringShape},     {0x6C, PortStringShape}, {0x6D, PortStringShape},
    {0x6E, PortStringShape}, {0x6F, PortStringShape}, {0xE4, PortShape},       {0xE5, PortShape},
    {0xE6, PortShape},       {0xE7, PortShape},       {0xEC, PortShape},       {0xED, PortShape},
    {0xEE, PortShape},       {0xEF, PortShape},
};

}  // namespace x86dec
