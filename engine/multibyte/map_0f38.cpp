// OpcodeMap0F38: the three-byte opcode map 0F 38 xx.
#include "core/decoding.h"

namespace x86dec {

constexpr HandlerMap OpcodeMap0F38 = BuildMap();

}  // namespace x86dec
