// The working area's codes of a vector form (DECODE_MODERN): what the vector layer writes there and the
// ModRM decoders, the fix-ups and the text builders read.
#pragma once

#include <cstdint>

#include "core/x86dec.h"

namespace x86dec {

// A vector form is one whose PrefixInfo.Reserved names its encoding (a legacy-encoded instruction keeps 0;
// one with a REX2 prefix has only the APX fields there and is finished as a legacy one).
inline bool IsVectorForm(const DecodeRecord* r) {
  return r->Prefixes.Reserved != 0 && (r->Prefixes.Reserved & VECTOR_ENCODING_MASK) != ENCODING_LEGACY;
}

// The width of a vector register as a code: 0 xmm, 1 ymm, 2 zmm.
constexpr uint8_t VectorWidthCode(uint32_t bits) { return bits == 512 ? 2 : bits == 256 ? 1 : 0; }
constexpr uint32_t VectorWidthOfCode(unsigned code) { return 128u << code; }

// DecoderState::FourthOperand: what a vector form writes after (or before) its third operand, in Text
// only; the immediate byte is in ImmediateValue.
enum FourthOperandCode : uint8_t {
  kNoFourthOperand = 0,
  kFourthImmediate = 1,        // the immediate byte, last
  kFourthRegisterAfter = 2,    // + width code: the register in bits 7-4 of the immediate, after the third
  kFourthRegisterBefore = 5,   // + width code: that register before a third operand in memory (FMA4, W1)
  kFourthSecondImmediate = 8,  // a legacy form's second immediate byte (insertq), bits 15-8 of ImmediateValue
  kFourthKindMask = 15,
  kFifthImmediate = 16,  // added to a register code: the immediate's bits 3-0 follow it (vpermil2ps's m2z)
};
constexpr uint8_t FourthRegister(bool beforeThird, uint32_t bits) {
  return static_cast<uint8_t>((beforeThird ? kFourthRegisterBefore : kFourthRegisterAfter) +
                              VectorWidthCode(bits));
}
constexpr bool FourthAfterThird(uint8_t code) {
  code &= kFourthKindMask;
  return code != kNoFourthOperand && code < kFourthRegisterBefore;
}
constexpr bool FourthBeforeThird(uint8_t code) {
  code &= kFourthKindMask;
  return code >= kFourthRegisterBefore && code < kFourthSecondImmediate;
}
constexpr uint32_t FourthRegisterBits(uint8_t code) {
  code &= kFourthKindMask;
  return VectorWidthOfCode(code -
                           (code >= kFourthRegisterBefore ? kFourthRegisterBefore : kFourthRegisterAfter));
}
constexpr bool HasFifthImmediate(uint8_t code) { return (code & kFifthImmediate) != 0; }

// DecoderState::VsibIndex: 0 when the SIB index is a general register; for a vector index (VSIB), its
// width code + 1, and kVsibHigh16 for registers 16-31.
inline constexpr uint8_t kVsibHigh16 = 4;
constexpr uint8_t VsibIndexCode(uint32_t bits, bool high16) {
  return static_cast<uint8_t>((VectorWidthCode(bits) + 1) | (high16 ? kVsibHigh16 : 0));
}
constexpr uint32_t VsibIndexBits(uint8_t code) { return 64u << (code & 3); }
constexpr int VsibIndexBase(uint8_t code) { return (code & kVsibHigh16) ? 16 : 0; }

// The fields of PrefixInfo.Reserved, written through the header's VECTOR_*_SHIFT and VECTOR_*_MASK by one
// packer. A new field is a member here, a line in PackReserved and its shift and mask in the header.
struct ReservedFields {
  uint32_t encoding = ENCODING_LEGACY;
  uint32_t length = 0;  // 0 = 128 bits, 1 = 256, 2 = 512
  uint32_t w = 0;
  uint32_t vvvv = 0;  // the register vvvv names, with vvvvUsed
  uint32_t vvvvUsed = 0;
  uint32_t mask = 0;  // k0..k7
  uint32_t zeroing = 0;
  uint32_t broadcast = 0;
  uint32_t rounding = ROUNDING_NONE;
  uint32_t broadcastLog2 = 0;
  uint32_t map = 0;
};
constexpr uint32_t PackField(uint32_t value, unsigned shift, uint32_t mask) {
  return (value & mask) << shift;
}
constexpr uint32_t PackReserved(const ReservedFields& f) {
  return PackField(f.encoding, VECTOR_ENCODING_SHIFT, VECTOR_ENCODING_MASK) |
         PackField(f.length, VECTOR_LENGTH_SHIFT, VECTOR_LENGTH_MASK) |
         PackField(f.w, VECTOR_W_SHIFT, VECTOR_W_MASK) |
         PackField(f.vvvv, VECTOR_VVVV_SHIFT, VECTOR_VVVV_MASK) |
         PackField(f.vvvvUsed, VECTOR_VVVV_USED_SHIFT, VECTOR_VVVV_USED_MASK) |
         PackField(f.mask, VECTOR_MASK_SHIFT, VECTOR_MASK_MASK) |
         PackField(f.zeroing, VECTOR_ZEROING_SHIFT, VECTOR_ZEROING_MASK) |
         PackField(f.broadcast, VECTOR_BROADCAST_SHIFT, VECTOR_BROADCAST_MASK) |
         PackField(f.rounding, VECTOR_ROUNDING_SHIFT, VECTOR_ROUNDING_MASK) |
         PackField(f.broadcastLog2, VECTOR_BROADCAST_LOG2_SHIFT, VECTOR_BROADCAST_LOG2_MASK) |
         PackField(f.map, VECTOR_MAP_SHIFT, VECTOR_MAP_MASK);
}

}  // namespace x86dec
