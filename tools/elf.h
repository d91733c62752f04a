// x86dis: the executable ranges of an ELF file, read with a bound check on every offset and size. Kept
// apart from the decoder so that the benchmark can read its corpora with it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace x86dis {

// A range of the file to disassemble: an executable section (or, in a file without section headers, an
// executable loadable segment).
struct CodeRange {
  std::string name;
  uint64_t address = 0;  // where the range runs
  uint64_t offset = 0;   // where it lies in the file
  uint64_t size = 0;
};

struct ElfImage {
  uint32_t mode = 0;  // 32 or 64 from the machine, 0 when the machine is not x86
  uint32_t machine = 0;
  std::vector<CodeRange> ranges;
};

// Reads the executable ranges of a little-endian ELF file of either class. Every offset and size is
// checked against the file; a file that is not ELF, is cut short or has no executable section fails.
bool ParseElf(const uint8_t* data, size_t size, ElfImage* image, std::string* error);

}  // namespace x86dis
