// The two- and three-byte opcode maps, each built at compile time from the slot tables of its families:
// OpcodeMap0F (0F xx), OpcodeMap0F38 (0F 38 xx) and OpcodeMap0F3A (0F 3A xx).
#include "amd/amd.h"
#include "core/prefixes.h"
#include "multibyte/general_0f.h"
#include "multibyte/groups_0f.h"
#include "multibyte/map38.h"
#include "multibyte/map3a.h"
#include "multibyte/packed_fp.h"
#include "multibyte/packed_int.h"
#include "multibyte/simd_moves.h"
#include "multibyte/system_0f.h"

namespace x86dec {

constexpr HandlerMap OpcodeMap0F = BuildMap(kEscapeSlots0F, kSimdMoveSlots, kPackedIntSlots, kGeneral0FSlots,
                                            kSystem0FSlots, kGroups0FSlots, kPackedFpSlots, kAmdSlots0F);

constexpr HandlerMap OpcodeMap0F38 = BuildMap(kSsse3Sse4Slots);

constexpr HandlerMap OpcodeMap0F3A = BuildMap(kSse4ImmediateSlots);

}  // namespace x86dec
