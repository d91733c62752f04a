// DecodeSweep: the sweep rules (an undefined opcode covers one byte, a cut-off instruction ends the sweep),
// capacity, the text lines, runtime address 0, and agreement with DecodeInstruction record by record.
#include <random>
#include <string>
#include <vector>

#include "guarded_decode.h"
#include "harness.h"

namespace {

using x86dec_test::Bytes;

struct Sweep {
  size_t count = 0;
  size_t consumed = 0;
  std::vector<int32_t> results;
  std::string lines;
};

Sweep RunSweep(uint32_t mode, const std::vector<uint8_t>& code, uint64_t address, size_t capacity,
               uint64_t options = 0) {
  Sweep s;
  std::vector<DecodeRecord> records(capacity);
  std::vector<int32_t> results(capacity);
  std::vector<char> lines(SWEEP_LINES_SIZE(capacity));
  s.count = DecodeSweep(code.data(), code.size(), address, mode, options, records.data(), results.data(),
                        lines.data(), capacity, &s.consumed);
  s.results.assign(results.begin(), results.begin() + static_cast<ptrdiff_t>(s.count));
  s.lines = lines.data();
  return s;
}

TEST(Sweep, Rules) {
  const struct {
    uint32_t mode;
    const char* hex;
    uint64_t address;
    size_t capacity;
    std::vector<int32_t> results;
    const char* lines;
    size_t consumed;
  } rows[] = {
      {64, "48 89 C8 C3", 0x1000, 8, {3, 1}, "mov rax, rcx\nret \n", 4},
      // An undefined opcode: one "??? " result of -1 covering one byte; the sweep goes on.
      {64, "48 89 C8 06 C3", 0x1000, 8, {3, -1, 1}, "mov rax, rcx\n??? \nret \n", 5},
      // A cut-off instruction ends the sweep without a result: consumed stops before it.
      {64, "48 89 C8 06 C3 48 89", 0x1000, 8, {3, -1, 1}, "mov rax, rcx\n??? \nret \n", 5},
      {64, "0F", 0x1000, 8, {}, "", 0},
      {64, "", 0x1000, 8, {}, "", 0},
      // The capacity ends the sweep after that many instructions.
      {32, "90 90 90 90", 0x1000, 2, {1, 1}, "nop \nnop \n", 2},
      {32, "90 90 90 90", 0x1000, 0, {}, "", 0},
      // Runtime address 0 is address 0, not the host address of the bytes, also where the address wraps.
      {64, "E8 10 00 00 00", 0, 8, {5}, "call 00000015h\n", 5},
      {64, "48 8B 05 10 00 00 00", 0, 8, {7}, "mov rax, qword ptr [0000000000000017h]\n", 7},
      {64, "90 E8 10 00 00 00 EB FE", ~uint64_t{0}, 8, {1, 5, 2}, "nop \ncall 00000015h\njmp 00000005h\n", 8},
      {16, "EB FD", 0, 8, {2}, "jmp 0000FFFFh\n", 2},
      {32,
       "F0 01 18 67 8B 00",
       0x401000,
       8,
       {3, 3},
       "lock add dword ptr [eax], ebx\nmov eax, dword ptr [bx+si]\n",
       6},
  };
  for (const auto& row : rows) {
    const std::vector<uint8_t> code = Bytes(row.hex);
    const Sweep s = RunSweep(row.mode, code, row.address, row.capacity);
    EXPECT_EQ(s.count, row.results.size()) << row.hex;
    EXPECT_EQ(s.results, row.results) << row.hex;
    EXPECT_EQ(s.lines, row.lines) << row.hex;
    EXPECT_EQ(s.consumed, row.consumed) << row.hex;
  }
}

TEST(Sweep, RecordsAndResultsAreThoseOfDecodeInstruction) {
  // Random bytes in every mode: every shape of instruction, undefined opcodes, long prefix runs.
  std::mt19937 random(2024);
  std::vector<uint8_t> code(1 << 15);
  for (auto& b : code) b = static_cast<uint8_t>(random());
  for (const uint32_t mode : {16u, 32u, 64u}) {
    const uint64_t address = 0x7FF0'0000'0000 + mode;
    const size_t capacity = code.size();
    std::vector<DecodeRecord> records(capacity);
    std::vector<int32_t> results(capacity);
    std::vector<char> lines(SWEEP_LINES_SIZE(capacity));
    size_t consumed = 0;
    const size_t count = DecodeSweep(code.data(), code.size(), address, mode, SYNTAX_ATT, records.data(),
                                     results.data(), lines.data(), capacity, &consumed);
    ASSERT_GT(count, code.size() / 8);
    std::string expectedLines;
    size_t offset = 0;
    for (size_t i = 0; i < count; ++i) {
      DecodeRecord single;
      std::memset(&single, 0, sizeof single);
      single.CodeAddress = reinterpret_cast<uintptr_t>(code.data() + offset);
      single.RuntimeAddress = address + offset;
      single.BufferLimit = static_cast<uint32_t>(code.size() - offset);
      single.Architecture = mode;
      single.FormatOptions = SYNTAX_ATT;
      const int32_t result = DecodeInstruction(&single);
      ASSERT_EQ(results[i], result) << mode << "-bit, offset " << offset;
      // Everything but the working area, which holds the decoder's scratch values.
      ASSERT_EQ(std::memcmp(&records[i], &single, offsetof(DecodeRecord, State)), 0)
          << mode << "-bit, offset " << offset << ": " << single.Text;
      expectedLines += single.Text;
      expectedLines += '\n';
      offset += result > 0 ? static_cast<size_t>(result) : 1;
    }
    EXPECT_EQ(consumed, offset);
    EXPECT_EQ(lines.data(), expectedLines);

    // Without records, and in small steps that continue where the last one stopped: the same results.
    std::vector<int32_t> stepped;
    size_t at = 0;
    for (;;) {
      int32_t some[7];
      size_t used = 0;
      const size_t n = DecodeSweep(code.data() + at, code.size() - at, address + at, mode, 0, nullptr, some,
                                   nullptr, 7, &used);
      stepped.insert(stepped.end(), some, some + n);
      at += used;
      if (n < 7) break;
    }
    EXPECT_EQ(stepped,
              std::vector<int32_t>(results.begin(), results.begin() + static_cast<ptrdiff_t>(count)));
    EXPECT_EQ(at, consumed);
  }
}

TEST(Sweep, StaysWithinTheBufferAndTheArrays) {
  // The bytes end right before an inaccessible page; every array is followed by a marker that must
  // survive. Random tails of every length give cut-off instructions of every kind at the very end.
  x86dec_test::GuardedPages pages;
  ASSERT_NE(pages.base, nullptr);
  std::mt19937 random(7);
  constexpr size_t kCapacity = 6;
  for (int round = 0; round < 3000; ++round) {
    const size_t size = 1 + random() % 40;
    uint8_t* code = pages.base + pages.page - size;
    for (size_t i = 0; i < size; ++i) code[i] = static_cast<uint8_t>(random());
    if (round % 3 == 0) code[0] = 0x66;  // prefixes make long and cut-off instructions likelier
    const uint32_t mode = round % 2 ? 64 : 32;
    std::vector<DecodeRecord> records(kCapacity + 1);
    std::memset(&records[kCapacity], 0xA5, sizeof(DecodeRecord));
    int32_t results[kCapacity + 1];
    results[kCapacity] = 0x5A5A5A5A;
    char lines[SWEEP_LINES_SIZE(kCapacity) + 1];
    lines[SWEEP_LINES_SIZE(kCapacity)] = '#';
    size_t consumed = 0;
    const size_t n =
        DecodeSweep(code, size, 0x1000, mode, 0, records.data(), results, lines, kCapacity, &consumed);
    ASSERT_LE(n, kCapacity);
    ASSERT_LE(consumed, size);
    for (size_t i = 0; i < sizeof(DecodeRecord); ++i) {
      ASSERT_EQ(reinterpret_cast<const uint8_t*>(&records[kCapacity])[i], 0xA5);
    }
    ASSERT_EQ(results[kCapacity], 0x5A5A5A5A);
    ASSERT_EQ(lines[SWEEP_LINES_SIZE(kCapacity)], '#');
  }
}

TEST(Sweep, MissingArraysDecodeNothing) {
  const std::vector<uint8_t> code = Bytes("90 90");
  DecodeRecord records[2];
  int32_t results[2] = {7, 7};
  char lines[SWEEP_LINES_SIZE(2)] = "x";
  size_t consumed = 99;
  EXPECT_EQ(DecodeSweep(nullptr, 2, 0, 64, 0, records, results, lines, 2, &consumed), 0u);
  EXPECT_EQ(consumed, 0u);
  EXPECT_STREQ(lines, "");
  EXPECT_EQ(DecodeSweep(code.data(), 2, 0, 64, 0, records, nullptr, nullptr, 2, nullptr), 0u);
  EXPECT_EQ(results[0], 7);
  // Only the results: the records and the lines are optional.
  EXPECT_EQ(DecodeSweep(code.data(), 2, 0, 64, 0, nullptr, results, nullptr, 2, nullptr), 2u);
  EXPECT_EQ(results[1], 1);
}

}  // namespace
