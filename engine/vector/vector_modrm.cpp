// The ModRM and SIB decoders of the vector forms: the Vector variant of core/modrm.h (compressed 8-bit
// displacements, vector index registers). Compiled apart from the shared library's link-time optimisation
// (see CMakeLists.txt), so that it does not change how the decoders of the other instructions are inlined.
#include "core/modrm.h"

namespace x86dec {

using namespace modrm;

constexpr std::array<SibDecoder, 4> VectorSibDecoders = SibDecoderTable<true, true>();
constexpr std::array<std::array<RmDecoder, 8>, 4> VectorRmDecoders = RmDecoderTable<true, true, 4>();

}  // namespace x86dec
