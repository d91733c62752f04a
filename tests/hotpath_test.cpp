// The fast paths of the core's text services against plain reference versions: number formatting,
// text copies and the text builders' cut at 63 characters.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>

#include "core/decoding.h"
#include "harness.h"

namespace {

TEST(HotPath, FormatNumberMatchesPrintf) {
  DecodeRecord r{};
  std::mt19937_64 random(12345);
  std::vector<uint64_t> values = {0,
                                  1,
                                  9,
                                  10,
                                  15,
                                  16,
                                  0x7F,
                                  0x80,
                                  0xFF,
                                  0x100,
                                  0x9999,
                                  0xABCD,
                                  0xFFFF,
                                  0x10000,
                                  0x12345678,
                                  0x89ABCDEF,
                                  0xFFFFFFFF,
                                  0x100000000,
                                  0x0123456789ABCDEF,
                                  0xFEDCBA9876543210,
                                  UINT64_MAX};
  for (int i = 0; i < 2000; ++i) values.push_back(random() >> (random() % 64));
  for (const int32_t format : {int32_t{0}, static_cast<int32_t>(NUMBER_PREFIX_0X)}) {
    r.State.NumberFormat = format;
    for (const uint64_t v : values) {
      for (const int digits : {2, 4, 8, 16}) {
        const uint64_t masked = digits == 16 ? v : v & ((uint64_t{1} << (digits * 4)) - 1);
        char expected[40];
        std::snprintf(expected, sizeof expected, format ? "0x%0*" PRIX64 : "%0*" PRIX64 "h", digits, masked);
        char text[24];
        std::memset(text, '#', sizeof text);
        const int n = x86dec::FormatNumber(&r, text, digits, v);
        EXPECT_STREQ(text, expected) << digits << " digits of " << v;
        EXPECT_EQ(n, static_cast<int>(std::strlen(expected)));
      }
    }
  }
}

TEST(HotPath, NumbersInAFullFieldAreCut) {
  DecodeRecord r{};
  char field[12];
  x86dec::TextSink t(field, sizeof field);
  t.Add("abcd");
  t.Number(&r, x86dec::kHex16, 0x0123456789ABCDEF);
  EXPECT_STREQ(field, "abcd0123456");
  x86dec::TextSink u(field, sizeof field);
  u.Number(&r, x86dec::kHex8, 0xCAFE);
  EXPECT_STREQ(field, "0000CAFEh");
}

TEST(HotPath, CopyTextCutsAndTerminates) {
  const std::string source = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";
  for (uint32_t cap = 1; cap <= 40; ++cap) {
    for (size_t length = 0; length <= 40; ++length) {
      const std::string text = source.substr(0, length);
      char field[48];
      std::memset(field, '#', sizeof field);
      const uint32_t n = x86dec::CopyText(field, cap, text.c_str());
      const size_t expected = std::min<size_t>(length, cap - 1);
      EXPECT_EQ(n, expected) << cap << " " << length;
      EXPECT_EQ(std::string(field, n), text.substr(0, expected));
      EXPECT_EQ(field[n], 0);
      EXPECT_EQ(field[cap], '#') << "wrote past the field";
    }
  }
}

}  // namespace
