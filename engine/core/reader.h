// Reading the code bytes: the limit check and the only readers handlers use.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/names.h"
#include "core/x86dec.h"

namespace x86dec {

// ---- Reading the code bytes --------------------------------------------------------------------------
// WithinBuffer(n): the n bytes from the Cursor on (the byte at the Cursor included) lie within the limit.
// On failure it sets OutOfBlock and returns false; the caller returns without reading.
inline bool WithinBuffer(int32_t n, DecodeRecord* r) {
  const DecoderState& s = r->State;
  if (s.EndAddress == 0) return true;
  uint64_t last = static_cast<uint64_t>(s.Cursor) + static_cast<uint64_t>(static_cast<int64_t>(n));
  if (last <= s.EndAddress) return true;
  r->State.OutOfBlock = 1;
  return false;
}

// The raw readers of code bytes: the value at Cursor + offset, little-endian. The caller has checked the
// bytes with WithinBuffer first; handlers use the checked readers below.
inline uint8_t ReadU8(const DecodeRecord* r, int offset) {
  return *reinterpret_cast<const uint8_t*>(r->State.Cursor + static_cast<uintptr_t>(offset));
}
inline uint16_t ReadU16(const DecodeRecord* r, int offset) {
  uint16_t v;
  std::memcpy(&v, reinterpret_cast<const void*>(r->State.Cursor + static_cast<uintptr_t>(offset)), 2);
  return v;
}
inline uint32_t ReadU32(const DecodeRecord* r, int offset) {
  uint32_t v;
  std::memcpy(&v, reinterpret_cast<const void*>(r->State.Cursor + static_cast<uintptr_t>(offset)), 4);
  return v;
}
inline uint64_t ReadU64(const DecodeRecord* r, int offset) {
  uint64_t v;
  std::memcpy(&v, reinterpret_cast<const void*>(r->State.Cursor + static_cast<uintptr_t>(offset)), 8);
  return v;
}
// The ModRM byte of the current opcode (at Cursor + 1); checked by the caller.
inline uint8_t ReadModRm(const DecodeRecord* r) { return ReadU8(r, 1); }

inline void Advance(DecodeRecord* r, int n) { r->State.Cursor += static_cast<uintptr_t>(n); }
// Past the opcode byte, the ModRM byte, the SIB and displacement bytes and `extra` bytes of immediate.
inline void AdvancePastModRm(DecodeRecord* r, int extra = 0) { Advance(r, 2 + r->State.ModRmExtra + extra); }
// The bytes of the instruction from its first byte (prefixes included) up to the Cursor.
inline uint64_t LengthSoFar(const DecodeRecord* r) { return r->State.Cursor - r->State.StartAddress; }

// An immediate, displacement or offset read from the code: its value zero-extended and its width as the
// number of hexadecimal digits (two per byte).
struct Immediate {
  uint64_t value = 0;
  int digits = kHex2;
  // The value sign-extended from its width.
  int64_t Signed() const {
    switch (digits) {
      case kHex2:
        return static_cast<int8_t>(value);
      case kHex4:
        return static_cast<int16_t>(value);
      case kHex8:
        return static_cast<int32_t>(value);
      default:
        return static_cast<int64_t>(value);
    }
  }
};

// The checked readers. ReadField: the `bytes` (1, 2, 4 or 8) bytes at Cursor + offset, when they lie
// within the limit; otherwise false, OutOfBlock set and nothing read. The Cursor does not move.
inline bool ReadField(DecodeRecord* r, int offset, int bytes, Immediate* out) {
  if (!WithinBuffer(offset + bytes, r)) return false;
  switch (bytes) {
    case 1:
      *out = {ReadU8(r, offset), kHex2};
      break;
    case 2:
      *out = {ReadU16(r, offset), kHex4};
      break;
    case 4:
      *out = {ReadU32(r, offset), kHex8};
      break;
    default:
      *out = {ReadU64(r, offset), kHex16};
      break;
  }
  return true;
}

// ReadImmediate: the immediate of `bytes` bytes at the Cursor, read as ReadField reads, and the Cursor
// moved past it, also when it lies beyond the limit (a cut-off instruction ends where its immediate ends).
// Handlers first move the Cursor past the opcode byte (Advance(r, 1)) or past the ModRM operand.
inline bool ReadImmediate(DecodeRecord* r, int bytes, Immediate* out) {
  const bool within = ReadField(r, 0, bytes, out);
  Advance(r, bytes);
  return within;
}

// The ModRM byte of the current opcode, when it lies within the limit (else false and OutOfBlock set).
inline bool ReadModRmByte(DecodeRecord* r, uint8_t* modrm) {
  if (!WithinBuffer(2, r)) return false;
  *modrm = ReadModRm(r);
  return true;
}
// The ModRM byte of a group opcode, whose reg field (REX.R plays no part) picks the member: kept in
// RegField.
inline bool ReadGroupModRm(DecodeRecord* r, uint8_t* modrm) {
  if (!ReadModRmByte(r, modrm)) return false;
  r->State.RegField = (*modrm >> 3) & 7;
  return true;
}

// The last opcode byte (the byte after 0F, 0F 38 or 0F 3A in the longer maps).
inline uint8_t OpcodeByte(const DecodeRecord* r) { return static_cast<uint8_t>(r->Instruction.OpcodeValue); }

// The full operand size of the v forms: 64, 32, or 16 for anything else.
inline int FullOperandSize(const DecodeRecord* r) {
  const int os = r->State.OperandSize;
  return os == 64 ? 64 : os == 32 ? 32 : 16;
}

}  // namespace x86dec
