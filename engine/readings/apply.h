// The modern readings of a legacy-encoded instruction (readings.h), applied by the entry under
// DECODE_MODERN once the fix-ups have run and before the text is built.
#pragma once

#include "core/x86dec.h"

namespace x86dec {

void ApplyModernReadings(DecodeRecord* r);

}  // namespace x86dec
