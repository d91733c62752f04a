// x86dis: small text helpers shared by the listing and the JSON output.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace x86dis {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// `digits` upper-case hexadecimal digits of `value`, with leading zeros.
inline char* PutHex(char* p, uint64_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *p++ = kHexDigits[(value >> shift) & 0xF];
  return p;
}

// "0x" and the value's digits without leading zeros ("0x0" for zero); `digits` picks upper or lower case.
inline void AppendHexNumber(std::string* out, uint64_t value, const char* digits = kHexDigits) {
  char buf[20];
  char* p = buf + sizeof buf;
  do {
    *--p = digits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  out->append("0x");
  out->append(p, static_cast<size_t>(buf + sizeof buf - p));
}

template <typename T>
void AppendDecimal(std::string* out, T value) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  out->append(buf, static_cast<size_t>(end - buf));
}

// A fixed text field up to its NUL (or its end).
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// 'text' in quotes, control bytes and bytes outside ASCII as \xNN.
inline std::string Quoted(std::string_view s) {
  std::string q = "'";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F) {
      q += "\\x";
      q += kHexDigits[c >> 4];
      q += kHexDigits[c & 0xF];
    } else {
      q += ch;
    }
  }
  return q + "'";
}

}  // namespace x86dis
