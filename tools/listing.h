// x86dis: the lines of the listing, shared by the sweep (not part of the library's interface).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "x86dis_lib.h"

namespace x86dis {

// The offsets where a part of an instruction begins (0 < offset < Length): the escape or VEX/EVEX bytes
// after the prefixes, the opcode byte, the ModRM byte (the SIB byte goes with it), the displacement, each
// immediate, and whatever follows the last of them.
PartStarts PartsOf(const InstructionLayout& l);

// "ADDRESS: BYTES  TEXT", and the bytes that do not fit in the byte column on lines of their own below
// it, ten to a line. With the parts of the instruction, " | " goes between them (see listing.cpp).
void WriteLine(Output* out, uint64_t address, int width, const uint8_t* bytes, size_t count,
               std::string_view text, const PartStarts* parts);

}  // namespace x86dis
