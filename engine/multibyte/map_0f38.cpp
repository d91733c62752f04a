// OpcodeMap0F38: the three-byte opcode map 0F 38 xx.
#include "multibyte/map38.h"

namespace x86dec {

constexpr HandlerMap OpcodeMap0F38 = BuildMap(kMap38Slots);

}  // namespace x86dec
