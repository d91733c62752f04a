// Intel-family text: the code is in text/intel.h, the vector variant in engine/vex/finish.cpp.
#include "text/intel.h"

namespace x86dec {

void BuildIntelText(DecodeRecord* r) { intel_text::BuildText<false>(r); }

}  // namespace x86dec
