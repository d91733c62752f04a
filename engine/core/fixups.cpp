// Post-decode fix-ups: the code is in core/fixups.h, the vector variant in engine/vex/finish.cpp.
#include "core/fixups.h"

namespace x86dec {

void ApplyFixups(DecodeRecord* r) { fixups::Fixups<false>(r); }

}  // namespace x86dec
