// AT&T text: the code is in text/att.h, the vector variant in engine/vex/finish.cpp.
#include "text/att.h"

namespace x86dec {

void BuildAttText(DecodeRecord* r) { att_text::BuildText<false>(r); }

}  // namespace x86dec
