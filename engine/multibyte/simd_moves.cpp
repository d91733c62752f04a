// SIMD data movement: the member table of simd_moves.h, and the two moves without mandatory prefixes.
#include "multibyte/simd_moves.h"

#include "amd/amd.h"

namespace x86dec {

// emms: no operands; the opcode byte is the whole instruction after 0F.
void Emms(DecodeRecord* r) {
  SetCategory(r, SET_MMX + KIND_STATE);
  SetMnemonic(r, "emms ");
  Advance(r, 1);
}

// movnti Ev, Gv: a non-temporal store of a general register, sized by OperandSize.
void StreamStoreShape(DecodeRecord* r) {
  if (IsAmd(r) && ScalarStreamShape(r)) return;
  simd::MemberShape<simd::kMoveRows>(r);
}

void Movnti(DecodeRecord* r) {
  SetCategory(r, SET_SSE2 + KIND_CACHE);
  SetMnemonic(r, "movnti ");
  PatternEvGv(r);
}

}  // namespace x86dec
