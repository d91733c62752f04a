// OpcodeMap0F: the two-byte opcode map (0F xx), built at compile time from its families' slot tables.
#include "core/prefixes.h"
#include "multibyte/packed_int.h"
#include "multibyte/simd_moves.h"

namespace x86dec {

constexpr HandlerMap OpcodeMap0F = BuildMap(kEscapeSlots0F, kSimdMoveSlots, kPackedIntSlots);

}  // namespace x86dec
