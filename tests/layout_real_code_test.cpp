// DecodeLength on real code: the executable sections of the C library (64- and 32-bit) and of libLLVM,
// and under DECODE_MODERN of libdav1d and libx265 (VEX and EVEX), swept as a disassembler sweeps them. For
// every instruction it gives DecodeInstruction's result, a layout the record confirms, and displacement and
// immediate bytes that the full decoder reads where the layout says (each patched with two patterns). libLLVM
// is large: a part of it is swept unless X86DEC_LAYOUT_FULL is set. A library that is not installed is
// skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "elf.h"
#include "invariants.h"
#include "layout_check.h"

namespace {

struct Counts {
  size_t instructions = 0, undefined = 0, ripRelative = 0, branches = 0, immediates = 0, displacements = 0;
};

// Sweeps `size` bytes of code running at `address`; returns the first disagreement, or "".
std::string SweepRange(const uint8_t* code, size_t size, uint64_t address, uint32_t mode, uint64_t options,
                       Counts* counts) {
  size_t pos = 0;
  while (pos < size) {
    const uint8_t* at = code + pos;
    const uint32_t limit = size - pos > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size - pos);
    DecodeRecord r;
    std::memset(&r, 0, sizeof r);
    r.CodeAddress = reinterpret_cast<uintptr_t>(at);
    r.RuntimeAddress = address + pos;
    r.BufferLimit = limit;
    r.Architecture = mode;
    r.FormatOptions = options;
    const int32_t result = DecodeInstruction(&r);
    x86dec_check::Input in;
    in.code = at;
    in.mode = mode;
    in.limit = limit;
    in.options = options;
    std::string e = x86dec_check::CheckLength(in, result, r);
    InstructionLayout l{};
    if (e.empty() && result > 0) {
      DecodeLength(at, limit, mode, options, &l);
      e = x86dec_check::ConfirmByPatching(at, result, mode, address + pos, l, options);
    }
    if (!e.empty()) {
      char where[64];
      std::snprintf(where, sizeof where, "at 0x%llx: ", static_cast<unsigned long long>(address + pos));
      return where + e + "\n  " + x86dec_check::Describe(in, std::min<size_t>(16, size - pos));
    }
    if (result == 0) break;
    ++counts->instructions;
    counts->undefined += result < 0;
    counts->ripRelative += (l.Flags & LAYOUT_RIP_RELATIVE) != 0;
    counts->branches += (l.Flags & LAYOUT_RELATIVE_BRANCH) != 0;
    counts->immediates += l.ImmediateSize != 0 && !(l.Flags & LAYOUT_RELATIVE_BRANCH);
    counts->displacements += l.DisplacementSize != 0;
    pos += result > 0 ? static_cast<size_t>(result) : 1;
  }
  return "";
}

// Sweeps the executable sections of the file at `path`, at most `budget` bytes of code (0: all of it).
void SweepLibrary(const char* path, uint32_t expectedMode, size_t budget, size_t minimumInstructions,
                  uint64_t options = 0) {
  std::ifstream in(path, std::ios::binary);
  if (!in) GTEST_SKIP() << path << " is not installed";
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  x86dis::ElfImage image;
  std::string error;
  ASSERT_TRUE(x86dis::ParseElf(file.data(), file.size(), &image, &error)) << path << ": " << error;
  ASSERT_EQ(image.mode, expectedMode) << path;
  Counts counts;
  size_t left = budget != 0 ? budget : SIZE_MAX;
  for (const x86dis::CodeRange& range : image.ranges) {
    const size_t size = std::min(static_cast<size_t>(range.size), left);
    left -= size;
    const std::string e =
        SweepRange(file.data() + range.offset, size, range.address, image.mode, options, &counts);
    ASSERT_EQ(e, "") << path << " section " << range.name;
  }
  // The sweep met every kind of part in numbers.
  EXPECT_GE(counts.instructions, minimumInstructions) << path;
  EXPECT_GT(counts.branches, counts.instructions / (options != 0 ? 40 : 20)) << path;  // vector code: fewer
  EXPECT_GT(counts.immediates, counts.instructions / 50) << path;
  EXPECT_GT(counts.displacements, counts.instructions / 10) << path;
  if (expectedMode == 64) {
    EXPECT_GT(counts.ripRelative, counts.instructions / 100) << path;
  }
  std::printf("%s: %zu instructions (%zu undefined), %zu RIP-relative, %zu relative branches\n", path,
              counts.instructions, counts.undefined, counts.ripRelative, counts.branches);
}

TEST(LayoutOnRealCode, CLibrary64) { SweepLibrary("/usr/lib/x86_64-linux-gnu/libc.so.6", 64, 0, 200000); }

TEST(LayoutOnRealCode, CLibrary32) { SweepLibrary("/usr/lib32/libc.so.6", 32, 0, 200000); }

TEST(LayoutOnRealCode, Llvm) {
  const size_t budget = std::getenv("X86DEC_LAYOUT_FULL") != nullptr ? 0 : size_t{3} << 20;
  SweepLibrary("/usr/lib/x86_64-linux-gnu/libLLVM-14.so.1", 64, budget, 500000);
}

// Code rich in VEX (libdav1d) and EVEX (libx265) encodings, under DECODE_MODERN.
TEST(LayoutOnRealCode, VectorCodeUnderDecodeModern) {
  SweepLibrary("/usr/lib/x86_64-linux-gnu/libdav1d.so.6", 64, 0, 200000, DECODE_MODERN);
  SweepLibrary("/usr/lib/x86_64-linux-gnu/libx265.so.199", 64, size_t{3} << 20, 500000, DECODE_MODERN);
}

}  // namespace
