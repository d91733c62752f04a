// OpcodeMap0F3A: the three-byte opcode map 0F 3A xx.
#include "multibyte/map3a.h"

namespace x86dec {

constexpr HandlerMap OpcodeMap0F3A = BuildMap(kMap3ASlots);

}  // namespace x86dec
