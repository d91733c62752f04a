// Number formatting and the plain string services.
#include "core/decoding.h"

namespace x86dec {

uint32_t CopyText(char* dst, uint32_t cap, const char* src) {
  uint32_t n = 0;
  while (src[n] && n + 1 < cap) {
    dst[n] = src[n];
    ++n;
  }
  dst[n] = 0;
  return n;
}

int FormatNumber(const DecodeRecord* r, char* dest, int digits, uint64_t value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (digits < 1 || digits > 16) digits = 16;
  if (digits < 16) value &= (uint64_t{1} << (digits * 4)) - 1;
  char* p = dest;
  const bool prefix = r->State.NumberFormat == static_cast<int32_t>(NUMBER_PREFIX_0X);
  if (prefix) {
    *p++ = '0';
    *p++ = 'x';
  }
  // The value is masked to `digits` hexadecimal digits, so exactly that many are written.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *p++ = kHex[(value >> shift) & 0xF];
  if (!prefix) *p++ = 'h';
  *p = 0;
  return static_cast<int>(p - dest);
}

void TextSink::Number(const DecodeRecord* r, int digits, uint64_t value) {
  char number[24];
  FormatNumber(r, number, digits, value);
  Add(number);
}

}  // namespace x86dec
