// The memory operand decoders of TEXT_NONE: the Text-false variant of core/modrm.h, which fills the same
// fields and writes no address text. Compiled apart from the shared library's link-time optimisation (see
// CMakeLists.txt), so that it does not change how the decoders of the default path are inlined.
#include "core/modrm.h"

namespace x86dec {

using namespace modrm;

constexpr std::array<SibDecoder, 4> TextlessSibDecoders = {
    DecodeSib<0, false, false>, DecodeSib<1, false, false>, DecodeSib<2, false, false>,
    DecodeSib<3, false, false>};

constexpr std::array<std::array<RmDecoder, 8>, 3> TextlessMemoryDecoders = {
    RmRow<0, false, false>(), RmRow<1, false, false>(), RmRow<2, false, false>()};

}  // namespace x86dec
