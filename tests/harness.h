// Test vectors: a row of {mode, options, bytes, expected result, expected text}, read by one checker.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/x86dec.h"

namespace x86dec_test {

// Parses "66 8B 45 F8" (blanks optional) into bytes.
inline std::vector<uint8_t> Bytes(const char* hex) {
  std::vector<uint8_t> out;
  int high = -1;
  for (const char* p = hex; *p; ++p) {
    int v;
    if (*p >= '0' && *p <= '9')
      v = *p - '0';
    else if (*p >= 'a' && *p <= 'f')
      v = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'F')
      v = *p - 'A' + 10;
    else
      continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

// A decode of `hex`, kept with its bytes so that CodeAddress stays valid. Bytes are copied into a
// buffer padded with 0xCC only when `limit` is 0; with a limit the decoder may read nothing beyond it.
struct Decoded {
  std::vector<uint8_t> code;
  DecodeRecord record{};
  int32_t result = 0;
  const DecodeRecord* operator->() const { return &record; }
};

inline Decoded Decode(uint32_t mode, const char* hex, uint64_t options = 0, uint64_t runtime = 0,
                      uint32_t limit = 0) {
  Decoded d;
  d.code = Bytes(hex);
  if (limit == 0) d.code.resize(d.code.size() + 32, 0xCC);
  std::memset(&d.record, 0, sizeof d.record);
  d.record.CodeAddress = reinterpret_cast<uintptr_t>(d.code.data());
  d.record.RuntimeAddress = runtime;
  d.record.BufferLimit = limit;
  d.record.Architecture = mode;
  d.record.FormatOptions = options;
  d.result = DecodeInstruction(&d.record);
  return d;
}

struct Vector {
  uint32_t mode;
  uint64_t options;
  const char* hex;
  int32_t result;
  const char* text;
};

// Checks every row; a failing row names its bytes and mode.
inline void CheckVectors(const std::vector<Vector>& rows, uint64_t runtime = 0) {
  for (const Vector& v : rows) {
    Decoded d = Decode(v.mode, v.hex, v.options, runtime);
    EXPECT_EQ(d.result, v.result) << "mode " << v.mode << " bytes " << v.hex << " text \"" << d->Text << "\"";
    EXPECT_STREQ(d->Text, v.text) << "mode " << v.mode << " bytes " << v.hex;
  }
}

}  // namespace x86dec_test
