// The memory operand decoders of TEXT_NONE: the Text-false variant of core/modrm.h, which fills the same
// fields and writes no address text. Compiled apart from the shared library's link-time optimisation (see
// CMakeLists.txt), so that it does not change how the decoders of the default path are inlined.
#include "core/modrm.h"

namespace x86dec {

using namespace modrm;

constexpr std::array<SibDecoder, 4> TextlessSibDecoders = SibDecoderTable<false, false>();
constexpr std::array<std::array<RmDecoder, 8>, 3> TextlessMemoryDecoders = RmDecoderTable<false, false, 3>();

}  // namespace x86dec
