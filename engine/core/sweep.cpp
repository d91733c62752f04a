// DecodeSweep: a linear sweep of a buffer into the caller's arrays, one DecodeInstruction per record.
#include <cstring>

#include "core/decoding.h"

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
      // At runtime address 0 targets count from 0: the runtime address is taken as given.
      r->RuntimeAddress = address + offset;
      const int32_t result = x86dec::DecodeAtRuntimeAddress(r);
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
