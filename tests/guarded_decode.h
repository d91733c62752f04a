// Decodes with BufferLimit set and the last byte within the limit placed at the very end of a readable
// page, followed by an inaccessible page: any read past the limit faults. Text is preset to a marker so
// that an out-of-block decode can be seen to leave it untouched.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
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

// Decodes the first `limit` bytes of `hex` (limit > 0) placed right before the inaccessible page.
inline DecodeRecord DecodeGuarded(uint32_t mode, const char* hex, uint32_t limit, int32_t* result,
                                  uint64_t options = 0) {
  static GuardedPages pages;
  std::vector<uint8_t> bytes = Bytes(hex);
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
  record.BufferLimit = limit;
  record.Architecture = mode;
  record.FormatOptions = options;
  *result = DecodeInstruction(&record);
  return record;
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
};

// Every row: the expected result; out of block leaves Text as it was.
inline void CheckLimits(const std::vector<LimitCase>& rows) {
  for (const LimitCase& c : rows) {
    int32_t result = 0;
    DecodeRecord d = DecodeGuarded(c.mode, c.hex, c.limit, &result);
    EXPECT_EQ(result, c.result) << "mode " << c.mode << " bytes " << c.hex << " limit " << c.limit;
    if (c.result == 0) {
      EXPECT_STREQ(d.Text, kTextMarker) << c.hex << " limit " << c.limit;
    }
  }
}

}  // namespace x86dec_test
