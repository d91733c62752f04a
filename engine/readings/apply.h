// The modern readings of a legacy-encoded instruction's access, flags, sizes and ImplicitRegs (readings.h),
// applied under DECODE_MODERN with the other modern readings (core/modern_readings.cpp), once the fix-ups
// have run and before the text is built.
#pragma once

#include "core/x86dec.h"

namespace x86dec {

void ApplyRecordReadings(DecodeRecord* r);

}  // namespace x86dec
