// libFuzzer target: one decode per input, every property of tests/invariants.h checked (DecodeLength's
// rule among them: the same result as DecodeInstruction, a layout the record confirms); a violation aborts
// with the input described.
//
// Input layout (little-endian):
//   byte 0        mode: low two bits pick Architecture 16, 32, 64 or 0 (0 decodes 32-bit code)
//   bytes 1-8     FormatOptions (all 64 bits; the decoder reads the low 32)
//   bytes 9-16    RuntimeAddress
//   bytes 17-18   BufferLimit: 0 = no limit, otherwise the smaller of this value and the code size
//   bytes 19-     the code bytes
//
// With a limit, exactly `limit` code bytes are copied into an allocation of that size, so a read past
// the limit (by DecodeInstruction or DecodeLength) is a heap overflow that AddressSanitizer reports.
// Without a limit, the bytes are followed by kPadding zero bytes: any instruction ends within them, so a
// read beyond is also reported.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "invariants.h"

namespace {

constexpr size_t kHeaderSize = 19;
constexpr size_t kPadding = 16;
constexpr uint32_t kModes[4] = {16, 32, 64, 0};

uint64_t Load(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size <= kHeaderSize) return 0;
  const size_t codeSize = size - kHeaderSize;
  const uint32_t limitField = static_cast<uint32_t>(Load(data + 17, 2));
  const uint32_t limit = limitField < codeSize ? limitField : static_cast<uint32_t>(codeSize);
  const size_t copied = limit == 0 ? codeSize : limit;
  const size_t allocated = limit == 0 ? codeSize + kPadding : limit;

  std::unique_ptr<uint8_t[]> code(new uint8_t[allocated]);
  std::memcpy(code.get(), data + kHeaderSize, copied);
  std::memset(code.get() + copied, 0, allocated - copied);

  x86dec_check::Input in;
  in.code = code.get();
  in.mode = kModes[data[0] & 3];
  in.options = Load(data + 1, 8);
  in.runtime = Load(data + 9, 8);
  in.limit = limit;
  in.readable = allocated;
  uint64_t seed = size;
  for (size_t i = 0; i < size; ++i) seed = seed * 0x100000001B3ull ^ data[i];
  in.fillSeed = seed;

  std::string failure = x86dec_check::CheckDecode(in);
  if (failure.empty() && std::memcmp(code.get(), data + kHeaderSize, copied) != 0) {
    failure = "the decoder wrote to the code bytes";
  }
  if (!failure.empty()) {
    std::fprintf(stderr, "x86dec invariant violated: %s\n  %s\n", failure.c_str(),
                 x86dec_check::Describe(in, copied).c_str());
    std::abort();
  }
  return 0;
}
