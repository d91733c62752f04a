// Number formatting and the plain string services.
#include <bit>

#include "core/decoding.h"

namespace x86dec {

uint32_t CopyText(char* dst, uint32_t cap, const char* src) {
  uint32_t n = 0;
  if (cap >= 16) {
    // The first 15 characters fit in any such field: copied, NUL included, without a bound check.
    for (; n < 15; ++n) {
      if ((dst[n] = src[n]) == 0) return n;
    }
  }
  while (src[n] && n + 1 < cap) {
    dst[n] = src[n];
    ++n;
  }
  dst[n] = 0;
  return n;
}

namespace {

// The eight hexadecimal digits of a 32-bit value as eight upper-case ASCII bytes, the most significant
// digit in the lowest byte (first in memory on a little-endian host): the nibbles are spread into bytes,
// put in text order, and turned into characters all eight at once.
inline uint64_t HexDigits8(uint32_t value) {
  uint64_t x = value;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFu;
  x = (x | (x << 8)) & 0x00FF00FF00FF00FFu;
  x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Fu;                                         // nibble k in byte k
  x = __builtin_bswap64(x);                                                         // nibble 7 - k in byte k
  const uint64_t letters = ((x + 0x0606060606060606u) >> 4) & 0x0101010101010101u;  // 1 where 10..15
  return x + 0x3030303030303030u + letters * 7;
}

// The two digits of every byte value.
constexpr auto kHexPairs = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < 256; ++i) pairs[i] = {kHex[i >> 4], kHex[i & 15]};
  return pairs;
}();

// Writes the low `digits` hexadecimal digits of `value`; returns the end.
inline char* PutDigits(char* p, int digits, uint64_t value) {
  switch (digits) {
    case kHex2:
      std::memcpy(p, kHexPairs[value & 0xFF].data(), 2);
      return p + 2;
    case kHex4:
      std::memcpy(p, kHexPairs[(value >> 8) & 0xFF].data(), 2);
      std::memcpy(p + 2, kHexPairs[value & 0xFF].data(), 2);
      return p + 4;
    default:
      break;
  }
  if constexpr (std::endian::native == std::endian::little) {
    if (digits == kHex8) {
      const uint64_t text = HexDigits8(static_cast<uint32_t>(value));
      std::memcpy(p, &text, 8);
      return p + 8;
    }
    if (digits == kHex16) {
      const uint64_t high = HexDigits8(static_cast<uint32_t>(value >> 32));
      const uint64_t low = HexDigits8(static_cast<uint32_t>(value));
      std::memcpy(p, &high, 8);
      std::memcpy(p + 8, &low, 8);
      return p + 16;
    }
  }
  // Any other count of digits (none is used): the value masked to them, one digit at a time.
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (digits < 1 || digits > 16) digits = 16;
  if (digits < 16) value &= (uint64_t{1} << (digits * 4)) - 1;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *p++ = kHex[(value >> shift) & 0xF];
  return p;
}

}  // namespace

int FormatNumber(const DecodeRecord* r, char* dest, int digits, uint64_t value) {
  if (!TextWanted(r)) [[unlikely]] {  // TEXT_NONE: the operand texts stay empty
    *dest = 0;
    return 0;
  }
  char* p = dest;
  const bool prefix = r->State.NumberFormat == static_cast<int32_t>(NUMBER_PREFIX_0X);
  if (prefix) {
    *p++ = '0';
    *p++ = 'x';
  }
  // The value is masked to `digits` hexadecimal digits, so exactly that many are written.
  p = PutDigits(p, digits, value);
  if (!prefix) *p++ = 'h';
  *p = 0;
  return static_cast<int>(p - dest);
}

}  // namespace x86dec
