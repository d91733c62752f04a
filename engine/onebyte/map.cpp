// OpcodeMap1: the one-byte opcode map, built at compile time from the slot tables of its families.
#include "core/prefixes.h"
#include "onebyte/alu.h"
#include "onebyte/control.h"
#include "onebyte/flags_misc.h"
#include "onebyte/groups.h"
#include "onebyte/moves.h"
#include "onebyte/registers_in_opcode.h"
#include "onebyte/stack.h"
#include "onebyte/strings.h"
#include "onebyte/x87.h"

namespace x86dec {

constexpr HandlerMap OpcodeMap1 =
    BuildMap(kPrefixSlots, kAluSlots, kMoveSlots, kRegisterInOpcodeSlots, kStringSlots, kControlSlots,
             kFlagsMiscSlots, kStackSlots, kGroupSlots, kX87Slots);

}  // namespace x86dec
