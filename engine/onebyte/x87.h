// The x87 escapes D8-DF: memory forms picked by the reg field, register forms by the whole ModRM byte.
#pragma once

#include "core/decoding.h"

namespace x86dec {

void X87EscapeShape(DecodeRecord* r);  // D8-DF

inline constexpr Slot kX87Slots[] = {
    {0xD8, X87EscapeShape}, {0xD9, X87EscapeShape}, {0xDA, X87EscapeShape}, {0xDB, X87EscapeShape},
    {0xDC, X87EscapeShape}, {0xDD, X87EscapeShape}, {0xDE, X87EscapeShape}, {0xDF, X87EscapeShape},
};

}  // namespace x86dec
