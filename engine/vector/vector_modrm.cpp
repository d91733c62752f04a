// The ModRM and SIB decoders of the vector forms: the Vector variant of core/modrm.h (compressed 8-bit
// displacements, vector index registers). Compiled apart from the shared library's link-time optimisation
// (see CMakeLists.txt), so that it does not change how the decoders of the other instructions are inlined.
#include "core/modrm.h"

namespace x86dec {

using namespace modrm;

constexpr std::array<SibDecoder, 4> VectorSibDecoders = {DecodeSib<0, true, true>, DecodeSib<1, true, true>,
                                                         DecodeSib<2, true, true>, DecodeSib<3, true, true>};
constexpr std::array<std::array<RmDecoder, 8>, 4> VectorRmDecoders = {RmRow<0, true>(), RmRow<1, true>(),
                                                                      RmRow<2, true>(), RmRow<3, true>()};

}  // namespace x86dec
