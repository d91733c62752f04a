// ModRM and SIB operand decoding: the decoders are in core/modrm.h, their vector variant in
// engine/vector/vector_modrm.cpp; here the tables of the others and DecodeModRmOperand.
#include "core/modrm.h"

namespace x86dec {

using namespace modrm;

constexpr std::array<SibDecoder, 4> SibDecoders = SibDecoderTable<false, true>();
constexpr std::array<std::array<RmDecoder, 8>, 4> RmDecoders = RmDecoderTable<false, true, 4>();

void DecodeModRmOperand(OperandInfo* op, DecodeRecord* r, RegClass cls) {
  DecoderState& s = r->State;
  s.ModRmExtra = 0;
  uint8_t modrm;
  if (!ReadModRmByte(r, &modrm)) return;
  s.ModField = modrm >> 6;
  s.RmField = modrm & 7;
  if (s.ModField == 1) s.ModRmExtra += 1;
  if (s.ModField == 2) s.ModRmExtra += s.AddressSize == 16 ? 2 : 4;
  RmDecoders[s.ModField][s.RmField](op, r, cls);
}

}  // namespace x86dec
