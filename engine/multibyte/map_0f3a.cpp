// OpcodeMap0F3A: the three-byte opcode map 0F 3A xx.
#include "core/decoding.h"

namespace x86dec {

constexpr HandlerMap OpcodeMap0F3A = BuildMap();

}  // namespace x86dec
