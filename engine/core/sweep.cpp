// DecodeSweep: a linear sweep of a buffer into the caller's arrays, one DecodeInstruction per record.
#include <cstring>
#include <initializer_list>

#include "core/x86dec.h"

namespace {

// ---- The decode at runtime address 0 ----------------------------------------------------------------
// RuntimeAddress 0 tells DecodeInstruction to compute targets from the host address of the bytes. The
// sweep decodes such an instruction at runtime address 1 and at 2^64 - 1 instead: a target that differs
// between the two depends on the address, and is brought back to address 0 by taking the base off, in
// TargetAddress and in the digits of the texts that differ (kept at the width the decoder chose). The
// decode at 1 is kept unless its target lies where one byte changes the target's width (0 - 1, 2^32 - 1,
// or a masked 0): then the decode at 2^64 - 1, whose target is as wide as the target at 0.
constexpr uint64_t kLowBase = 1;
constexpr uint64_t kHighBase = ~uint64_t{0};

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

void PutHex(char* p, uint64_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *p++ = kHexDigits[(value >> shift) & 0xF];
}

// Rewrites the first number that spells `wrong` (16, 8 or 4 digits, standing alone) as `right`.
template <size_t N>
void RebaseDigits(char (&text)[N], const char (&other)[N], uint64_t wrong, uint64_t right) {
  if (std::memcmp(text, other, N) == 0) return;  // this text does not depend on the address
  size_t length = 0;
  while (length < N && text[length] != '\0') ++length;
  for (const int digits : {16, 8, 4}) {
    const uint64_t mask = digits == 16 ? ~uint64_t{0} : (uint64_t{1} << (digits * 4)) - 1;
    char spelled[16];
    PutHex(spelled, wrong & mask, digits);
    const size_t width = static_cast<size_t>(digits);
    for (size_t i = 0; i + width <= length; ++i) {
      if (std::memcmp(text + i, spelled, width) != 0) continue;
      if ((i > 0 && IsHexDigit(text[i - 1])) || (i + width < length && IsHexDigit(text[i + width]))) continue;
      PutHex(text + i, right & mask, digits);
      return;
    }
  }
}

// Decodes the record's instruction as if it ran at address 0; the record's RuntimeAddress is left 0.
int32_t DecodeAtZero(DecodeRecord* r) {
  DecodeRecord high = *r;
  high.RuntimeAddress = kHighBase;
  const int32_t highResult = DecodeInstruction(&high);
  r->RuntimeAddress = kLowBase;
  int32_t result = DecodeInstruction(r);
  if (result == DECODE_OUT_OF_BLOCK) {
    r->RuntimeAddress = 0;
    return result;
  }
  const DecodeRecord low = *r;
  uint64_t base = kLowBase;
  const uint64_t target = low.Instruction.TargetAddress - kLowBase;
  if (low.Instruction.TargetAddress != high.Instruction.TargetAddress &&
      (target == ~uint64_t{0} || target == 0xFFFFFFFFu || low.Instruction.TargetAddress == 0)) {
    *r = high;
    result = highResult;
    base = kHighBase;
  }
  const DecodeRecord& other = base == kLowBase ? high : low;
  InstructionInfo& info = r->Instruction;
  if (info.TargetAddress != other.Instruction.TargetAddress) {
    const uint64_t wrong = info.TargetAddress;
    const uint64_t right = wrong - base;
    RebaseDigits(r->Text, other.Text, wrong, right);
    RebaseDigits(r->Operand1.Text, other.Operand1.Text, wrong, right);
    RebaseDigits(r->Operand2.Text, other.Operand2.Text, wrong, right);
    RebaseDigits(r->Operand3.Text, other.Operand3.Text, wrong, right);
    info.TargetAddress = right;
  }
  if (info.ImmediateValue != other.Instruction.ImmediateValue) info.ImmediateValue -= base;
  r->RuntimeAddress = 0;
  return result;
}

}  // namespace

extern "C" size_t DecodeSweep(const void* code, size_t size, uint64_t address, uint32_t architecture,
                              uint64_t options, DecodeRecord* records, int32_t* results, char* lines,
                              size_t capacity, size_t* consumed) {
  size_t count = 0;
  size_t offset = 0;
  char* line = lines;
  if (code != nullptr && results != nullptr) {
    const auto* bytes = static_cast<const uint8_t*>(code);
    DecodeRecord scratch{};  // the record of every instruction when the caller keeps none
    while (count < capacity && offset < size) {
      DecodeRecord* r = records != nullptr ? &records[count] : &scratch;
      const size_t left = size - offset;
      r->CodeAddress = reinterpret_cast<uintptr_t>(bytes + offset);
      r->BufferLimit = left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(left);
      r->Architecture = architecture;
      r->FormatOptions = options;
      const uint64_t here = address + offset;
      int32_t result;
      if (here != 0) {
        r->RuntimeAddress = here;
        result = DecodeInstruction(r);
      } else {
        result = DecodeAtZero(r);
      }
      if (result == DECODE_OUT_OF_BLOCK) break;  // cut off by the end of the bytes: no result
      results[count++] = result;
      offset += result > 0 ? static_cast<size_t>(result) : 1;  // an undefined opcode covers one byte
      if (line != nullptr) {
        // Text holds at most 63 characters before its terminator: a line takes at most SWEEP_LINE_BYTES.
        const void* end = std::memchr(r->Text, '\0', SWEEP_LINE_BYTES - 1);
        const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - r->Text)
                                             : SWEEP_LINE_BYTES - 1;
        std::memcpy(line, r->Text, length);
        line[length] = '\n';
        line += length + 1;
      }
    }
  }
  if (line != nullptr) *line = '\0';
  if (consumed != nullptr) *consumed = offset;
  return count;
}
