// The fix-ups and the text of the vector forms: the Vector variants of the fix-ups and of both text
// builders. This file is compiled apart from the link-time optimisation of the shared library (see
// CMakeLists.txt), so that these variants do not change how the code of the other instructions is
// inlined there.
#include "core/fixups.h"
#include "text/att.h"
#include "text/intel.h"

namespace x86dec {

void FinishVectorForm(DecodeRecord* r) {
  fixups::Fixups<true>(r);
  if (TextWanted(r)) {  // TEXT_NONE: the entry clears the texts
    if (r->State.SyntaxCode == static_cast<int32_t>(SYNTAX_ATT)) {
      att_text::BuildText<true>(r);
    } else {
      intel_text::BuildText<true>(r);
    }
  }
  if (VECTOR_MAP(r->Prefixes.Reserved) == 4) FinishMap4(r);  // APX: the marks and fields of the EVEX map 4
}

}  // namespace x86dec
