// The CPU features an instruction needs, as its row says them, and where the decode leaves them for
// InstructionFeatures (features.cpp): four bytes of the working area's spare bytes, copied whole from the
// row, so that the decode pays one store for them and only on the paths that have such rows.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/x86dec.h"

namespace x86dec {

// Up to two FEATURE_* numbers; for VEX, the one that takes the place of both at 256 bits (vpaddb: avx, at
// 256 bits avx2; vaesenc: aes and avx, at 256 bits vaes). An EVEX row that also has 128- and 256-bit forms
// (kVectorLengths) needs avx512vl at those lengths: in place of a second feature avx512f (vaesenc: vaes
// and avx512f, at 128 bits vaes and avx512vl), else besides them (vpaddb: avx512bw and avx512vl).
// All zero: the encoding's default (VEX avx, EVEX avx512f; legacy: from CategoryCode).
struct Needs {
  uint8_t feature = 0;
  uint8_t also = 0;
  uint8_t wide = 0;
  uint8_t rules = 0;

  static constexpr uint8_t kVectorLengths = 1;

  constexpr Needs Wide(uint32_t f) const { return {feature, also, static_cast<uint8_t>(f), rules}; }
  constexpr Needs WithVl() const {
    return {feature, also, wide, static_cast<uint8_t>(rules | kVectorLengths)};
  }
  constexpr bool Empty() const { return feature == 0; }
};
static_assert(sizeof(Needs) == 4);

constexpr Needs Uses(uint32_t feature, uint32_t also = 0) {
  return {static_cast<uint8_t>(feature), static_cast<uint8_t>(also), 0, 0};
}

// The bytes of DecoderState::Spare that hold them (zero after the reset of every decode).
inline constexpr size_t kNeedsAt = 0;
static_assert(sizeof(DecoderState::Spare) >= kNeedsAt + sizeof(Needs));

inline void StoreNeeds(DecodeRecord* r, Needs needs) {
  std::memcpy(r->State.Spare + kNeedsAt, &needs, sizeof needs);
}
inline Needs LoadNeeds(const DecodeRecord* r) {
  Needs needs;
  std::memcpy(&needs, r->State.Spare + kNeedsAt, sizeof needs);
  return needs;
}

}  // namespace x86dec
