// Decodes with BufferLimit set and the last byte within the limit placed at the very end of a readable
// page, followed by an inaccessible page: any read past the limit faults. Text is preset to a marker so
// that an out-of-block decode can be seen to leave it untouched.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "harness.h"

namespace x86dec_test {

inline constexpr char kTextMarker[] = "untouched";

struct GuardedPages {
  uint8_t* base = nullptr;
  size_t page = 0;
  GuardedPages() {
    page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    base = static_cast<uint8_t*>(p);
    mprotect(base + page, page, PROT_NONE);
  }
  ~GuardedPages() {
    if (base) munmap(base, 2 * page);
  }
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;
};

// Decodes the first `limit` bytes of `bytes` (limit > 0) placed right before the inaccessible page.
inline DecodeRecord DecodeGuarded(uint32_t mode, const std::vector<uint8_t>& bytes, uint32_t limit,
                                  int32_t* result, uint64_t options = 0, uint64_t runtime = 0) {
  static GuardedPages pages;
  DecodeRecord record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.Text, kTextMarker, sizeof kTextMarker);
  if (!pages.base || limit == 0 || limit > bytes.size()) {
    *result = -2;
    return record;
  }
  uint8_t* code = pages.base + pages.page - limit;
  std::memcpy(code, bytes.data(), limit);
  record.CodeAddress = reinterpret_cast<uintptr_t>(code);
  record.RuntimeAddress = runtime;
  record.BufferLimit = limit;
  record.Architecture = mode;
  record.FormatOptions = options;
  *result = DecodeInstruction(&record);
  return record;
}

inline DecodeRecord DecodeGuarded(uint32_t mode, const char* hex, uint32_t limit, int32_t* result,
                                  uint64_t options = 0, uint64_t runtime = 0) {
  return DecodeGuarded(mode, Bytes(hex), limit, result, options, runtime);
}

// Decodes `bytes` with every BufferLimit from 1 to their number, each against the inaccessible page, and
// compares with the decode without a limit: a limit at or above the instruction's length gives the same
// length, and the same text when a RuntimeAddress is given (without one, targets follow where the bytes
// lie); a smaller limit gives DECODE_OUT_OF_BLOCK with Text untouched; an undefined opcode gives
// DECODE_UNKNOWN_OPCODE or DECODE_OUT_OF_BLOCK. The bytes must hold the whole instruction. Returns false
// at the first disagreement, reported with `what`.
inline bool CheckEveryLimit(uint32_t mode, const std::vector<uint8_t>& bytes, uint64_t options,
                            uint64_t runtime, const std::string& what) {
  std::vector<uint8_t> padded = bytes;
  padded.resize(bytes.size() + 32, 0xCC);
  DecodeRecord full;
  std::memset(&full, 0, sizeof full);
  full.CodeAddress = reinterpret_cast<uintptr_t>(padded.data());
  full.RuntimeAddress = runtime;
  full.Architecture = mode;
  full.FormatOptions = options;
  const int32_t length = DecodeInstruction(&full);
  if (length == 0 || length > static_cast<int32_t>(bytes.size())) {
    ADD_FAILURE() << what << ": the bytes do not hold the whole instruction (length " << length << ")";
    return false;
  }
  for (uint32_t limit = 1; limit <= bytes.size(); ++limit) {
    int32_t result = 0;
    const DecodeRecord d = DecodeGuarded(mode, bytes, limit, &result, options, runtime);
    bool agrees;
    if (length < 0) {
      agrees = result == DECODE_UNKNOWN_OPCODE || result == DECODE_OUT_OF_BLOCK;
    } else if (static_cast<uint32_t>(length) <= limit) {
      agrees = result == length && (runtime == 0 || std::strcmp(d.Text, full.Text) == 0);
    } else {
      agrees = result == DECODE_OUT_OF_BLOCK && std::strcmp(d.Text, kTextMarker) == 0;
    }
    if (!agrees) {
      ADD_FAILURE() << what << " limit " << limit << ": result " << result << " \"" << d.Text
                    << "\", without a limit " << length << " \"" << full.Text << "\"";
      return false;
    }
  }
  return true;
}

// DecodeLength of the first `limit` bytes of `bytes` (limit > 0) placed right before the inaccessible page.
inline int32_t DecodeLengthGuarded(uint32_t mode, const std::vector<uint8_t>& bytes, uint32_t limit,
                                   uint64_t options, InstructionLayout* layout) {
  static GuardedPages pages;
  if (!pages.base || limit == 0 || limit > bytes.size()) return -2;
  uint8_t* code = pages.base + pages.page - limit;
  std::memcpy(code, bytes.data(), limit);
  return DecodeLength(code, limit, mode, options, layout);
}

struct LimitCase {
  uint32_t mode;
  const char* hex;
  uint32_t limit;
  int32_t result;
  uint64_t options = 0;
};

// Every row: the expected result; out of block leaves Text as it was.
inline void CheckLimits(const std::vector<LimitCase>& rows) {
  for (const LimitCase& c : rows) {
    int32_t result = 0;
    DecodeRecord d = DecodeGuarded(c.mode, c.hex, c.limit, &result, c.options);
    EXPECT_EQ(result, c.result) << "mode " << c.mode << " bytes " << c.hex << " limit " << c.limit;
    if (c.result == 0) {
      EXPECT_STREQ(d.Text, kTextMarker) << c.hex << " limit " << c.limit;
    }
  }
}

}  // namespace x86dec_test
