// ModRM and SIB operand decoding: the decoders are in core/modrm.h, their vector variant in
// engine/vector/vector_modrm.cpp; here the tables of the others.
#include "core/modrm.h"

namespace x86dec {

using namespace modrm;

constexpr std::array<SibDecoder, 4> SibDecoders = SibDecoderTable<false, true>();
constexpr std::array<std::array<RmDecoder, 8>, 4> RmDecoders = RmDecoderTable<false, true, 4>();

}  // namespace x86dec
