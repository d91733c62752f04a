// Memory sizes: the size of a memory operand, the keyword each syntax writes for it, and the code in the
// working area (MemSizeCode) that says which operand carries it. Handlers, the fix-ups and both text
// builders read sizes only through this header.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>

#include "core/x86dec.h"

namespace x86dec {

// The sizes a memory operand is decorated with, each a row of kMemSizes. A new size is a new enumerator
// before kMemSizeCount and its row in kMemSizes (the compiler checks that they match).
enum MemSize : uint8_t {
  kNoMemSize = 0,  // no size: no keyword, no suffix, Operand.Size left as the handler wrote it
  kByte,
  kWord,
  kDword,
  kQword,
  kUnsized,  // a memory operand written without a size keyword (state areas, environments); Size 0
  kTbyte,
  kFword,
  kDqword,
  kYmmword,    // 256 bits (vector forms)
  kZmmword,    // 512 bits (vector forms)
  kNoKeyword,  // memory written without a size keyword (vector forms: tile configuration and tile memory)
  // An m16:64 far pointer (REX.W): a tbyte, written with AT&T's q suffix (lcallq, lssq).
  kFarPointer64,
  kMemSizeCount
};

inline constexpr uint32_t kKeepSize = UINT32_MAX;

struct MemSizeRow {
  MemSize size;
  uint32_t bits;          // Operand.Size the fix-ups set; kKeepSize: left alone
  const char* intel;      // SYNTAX_INTEL keyword
  const char* bare;       // SYNTAX_INTEL_BARE keyword
  const char* shortForm;  // SYNTAX_INTEL_SHORT keyword (and any syntax value not listed)
  const char* att;        // AT&T suffix, written over the blank that ends the mnemonic
};

// clang-format off
inline constexpr MemSizeRow kMemSizes[] = {
    // size      bits       SYNTAX_INTEL    SYNTAX_INTEL_BARE  SYNTAX_INTEL_SHORT  AT&T
    {kNoMemSize, kKeepSize, "",             "",                "",                 " "},
    {kByte,      8,         "byte ptr ",    "byte ",           "b ",               "b "},
    {kWord,      16,        "word ptr ",    "word ",           "w ",               "w "},
    {kDword,     32,        "dword ptr ",   "dword ",          "d ",               "l "},
    {kQword,     64,        "qword ptr ",   "qword ",          "q ",               "q "},
    {kUnsized,   0,         " ",            " ",               " ",                " "},
    {kTbyte,     80,        "tbyte ptr ",   "tword ",          "t ",               "t "},
    {kFword,     48,        "fword ptr ",   " ",               " ",                " "},
    {kDqword,    128,       "dqword ptr ",  " ",               " ",                " "},
    {kYmmword,   256,       "ymmword ptr ", "ymmword ",        "y ",               " "},
    {kZmmword,   512,       "zmmword ptr ", "zmmword ",        "z ",               " "},
    {kNoKeyword, 0,         "",             "",                "",                 " "},
    {kFarPointer64, 80,     "tbyte ptr ",   "tword ",          "t ",               "q "},
};
// clang-format on

constexpr bool RowsFollowTheSizes() {
  if (std::size(kMemSizes) != kMemSizeCount) return false;
  for (size_t i = 0; i < std::size(kMemSizes); ++i) {
    if (kMemSizes[i].size != i) return false;
  }
  return true;
}
static_assert(RowsFollowTheSizes(), "kMemSizes needs one row per MemSize, in order");

// The row of a size; a size beyond the table reads as kNoMemSize.
constexpr size_t MemSizeIndex(MemSize size) { return size < kMemSizeCount ? size : kNoMemSize; }
constexpr const MemSizeRow& MemSizeRowOf(MemSize size) { return kMemSizes[MemSizeIndex(size)]; }

// The bits column alone, for the fix-ups.
inline constexpr auto kMemSizeBits = [] {
  std::array<uint32_t, kMemSizeCount> bits{};
  for (size_t i = 0; i < kMemSizeCount; ++i) bits[i] = kMemSizes[i].bits;
  return bits;
}();

// A size and the operand it decorates: 1 (Operand1), 2 (Operand2), or 0 (none). Member rows name it with
// InOperand1 / InOperand2.
struct SizedOperand {
  uint8_t operand = 0;
  MemSize size = kNoMemSize;
};
constexpr SizedOperand InOperand1(MemSize size) { return {1, size}; }
constexpr SizedOperand InOperand2(MemSize size) { return {2, size}; }

// MemSizeCode holds a SizedOperand as one number: 0 for none, the size for Operand1, 100 + the size for
// Operand2. These two functions are the only ones that know the numbering.
constexpr int32_t kOperand2Codes = 100;

constexpr int32_t MemSizeCodeOf(SizedOperand s) {
  if (s.operand == 0) return 0;
  return s.operand == 2 ? kOperand2Codes + s.size : s.size;
}

constexpr SizedOperand SplitMemSizeCode(int32_t code) {
  // Codes 1..98 and 101..198; 99, 100 and anything else decorate nothing.
  const uint32_t c = static_cast<uint32_t>(code);
  if (c - 1 < kOperand2Codes - 2) return {1, static_cast<MemSize>(c)};
  if (c - (kOperand2Codes + 1) < kOperand2Codes - 2) return {2, static_cast<MemSize>(c - kOperand2Codes)};
  return {};
}

// The vector forms may decorate Operand3 as well: 200 + the size (their fix-ups and text builders only).
constexpr int32_t kOperand3Codes = 200;
constexpr int32_t MemSizeCodeOf3(MemSize size) { return kOperand3Codes + size; }
constexpr SizedOperand SplitVectorMemSizeCode(int32_t code) {
  if (code > kOperand3Codes && code < 3 * kOperand2Codes - 1) {
    return {3, static_cast<MemSize>(code - kOperand3Codes)};
  }
  return SplitMemSizeCode(code);
}

}  // namespace x86dec
