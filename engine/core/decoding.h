// The decoder's internal interface: what the entry, the fix-ups and every handler family share, in parts:
//   core/maps.h      handlers, the four opcode maps, member tables and their slots
//   core/reader.h    the limit check and the readers of code bytes
//   core/texts.h     mnemonics, text fields, numbers and targets
//   core/operands.h  register files and writers, the ModRM decoders, memory-size decoration
//   core/steps.h     operand patterns, shared steps, prefix bookkeeping, what runs after the handler
// Who includes whom: a family includes this header (the SIMD families also their mechanism, simd.h) and
// never another family; only the map files (onebyte/map.cpp, multibyte/maps.cpp) include the families'
// headers, for their slots. The core never includes a family or the text builders; the text builders read
// the record alone (text/builders.h, memory_sizes.h).
#pragma once

#include "core/maps.h"
#include "core/operands.h"
#include "core/reader.h"
#include "core/steps.h"
#include "core/texts.h"
