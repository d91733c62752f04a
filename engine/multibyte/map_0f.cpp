// OpcodeMap0F: the two-byte opcode map (0F xx), built at compile time from its families' slot tables.
#include "core/prefixes.h"
#include "multibyte/general_0f.h"
#include "multibyte/groups_0f.h"
#include "multibyte/packed_fp.h"
#include "multibyte/packed_int.h"
#include "multibyte/simd_moves.h"
#include "multibyte/system_0f.h"

namespace x86dec {

constexpr HandlerMap OpcodeMap0F = BuildMap(kEscapeSlots0F, kSimdMoveSlots, kPackedIntSlots, kGeneral0FSlots,
                                            kSystem0FSlots, kGroups0FSlots, kPackedFpSlots);

}  // namespace x86dec
