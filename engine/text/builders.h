// The two text builders: the complete instruction text from the record that the handler and the fix-ups
// have filled. They read the record only.
#pragma once

#include "core/x86dec.h"

namespace x86dec {

void BuildIntelText(DecodeRecord* r);  // SYNTAX_INTEL, SYNTAX_INTEL_SHORT, SYNTAX_INTEL_BARE
void BuildAttText(DecodeRecord* r);    // SYNTAX_ATT

}  // namespace x86dec
