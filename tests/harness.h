// Test vectors: a row of {mode, options, bytes, expected result, expected text}, read by one checker.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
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

// A generated vector file (tests/vectors): every line "MODE HEX RESULT TEXT" decodes under DECODE_MODERN to
// RESULT and TEXT (trailing blanks aside); a decoded one is out of block with one byte less, and the same
// with its exact length as the limit. Lines starting with '#' are comments.
inline void CheckVectorFile(const char* name) {
  std::ifstream in(std::string(X86DEC_VECTORS_DIR) + "/" + name);
  ASSERT_TRUE(in) << name;
  std::string line;
  int cases = 0, failures = 0;
  while (std::getline(in, line) && failures < 20) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    uint32_t mode = 0;
    std::string hex, text;
    int32_t result = 0;
    fields >> mode >> hex >> result;
    std::getline(fields, text);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    ++cases;
    const Decoded d = Decode(mode, hex.c_str(), DECODE_MODERN);
    std::string got = d->Text;
    while (!got.empty() && got.back() == ' ') got.pop_back();
    if (d.result != result || (result > 0 && got != text)) {
      ++failures;
      ADD_FAILURE() << name << ": " << line << "\n  got " << d.result << " \"" << d->Text << "\"";
      continue;
    }
    if (result > 0) {
      EXPECT_EQ(Decode(mode, hex.c_str(), DECODE_MODERN, 0, static_cast<uint32_t>(result)).result, result)
          << line;
      EXPECT_EQ(Decode(mode, hex.c_str(), DECODE_MODERN, 0, static_cast<uint32_t>(result - 1)).result,
                DECODE_OUT_OF_BLOCK)
          << line;
    }
  }
  EXPECT_GT(cases, 1000) << name;
}

}  // namespace x86dec_test
