// x86dis: the executable ranges and the symbols of an ELF file, read with a bound check on every offset
// and size. Kept apart from the decoder so that the benchmark can read its corpora with it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace x86dis {

constexpr uint32_t kNoSection = 0xFFFFFFFFu;

// Section flags, symbol types and bindings that the symbol index reads.
constexpr uint64_t kSectionAlloc = 0x2, kSectionTls = 0x400;
constexpr uint8_t kSymbolNoType = 0, kSymbolObject = 1, kSymbolFunction = 2, kSymbolIndirectFunction = 10;
constexpr uint8_t kBindingGlobal = 1, kBindingWeak = 2;

// A range of the file to disassemble: an executable section (or, in a file without section headers, an
// executable loadable segment).
struct CodeRange {
  std::string name;
  uint64_t address = 0;  // where the range runs
  uint64_t offset = 0;   // where it lies in the file
  uint64_t size = 0;
  uint32_t section = kNoSection;  // its index among the section headers
};

// A section header as the file gives it (only executable sections are checked against the file).
struct SectionHeader {
  std::string name;
  uint32_t type = 0;
  uint64_t flags = 0;
  uint64_t address = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t link = 0;
  uint64_t entsize = 0;
};

struct ElfImage {
  uint32_t mode = 0;  // 32 or 64 from the machine, 0 when the machine is not x86
  uint32_t machine = 0;
  uint32_t type = 0;  // ET_*: 1 relocatable, 2 executable, 3 shared object
  std::vector<CodeRange> ranges;
  std::vector<SectionHeader> sections;  // every section header, in file order; empty without them
};

// Reads the executable ranges of a little-endian ELF file of either class. Every offset and size is
// checked against the file; a file that is not ELF, is cut short or has no executable section fails.
bool ParseElf(const uint8_t* data, size_t size, ElfImage* image, std::string* error);

// A defined symbol of .symtab or .dynsym that names a place in a section: functions, objects and labels
// (section, file and thread-local symbols are left out).
struct ElfSymbol {
  std::string name;
  uint64_t value = 0;
  uint64_t size = 0;
  uint32_t section = 0;
  uint8_t type = 0;     // STT_*
  uint8_t binding = 0;  // STB_*
};

// A GOT slot that a dynamic relocation fills: with the address of a symbol (GLOB_DAT, JUMP_SLOT), or with
// what the resolver of an indirect function returns (IRELATIVE). The PLT stubs and -fno-plt calls jump
// through them.
struct GotSlot {
  uint64_t address = 0;
  std::string name;       // the symbol; empty for IRELATIVE
  uint64_t resolver = 0;  // IRELATIVE: the resolver's address
};

// Reads the symbols of an image that ParseElf accepted, and the GOT slots of its dynamic relocations. A
// table that is damaged (entries too small, cut short by the end of the file, names outside its string
// table) gives the entries that can be read whole, or none: this never fails.
void ReadElfSymbols(const uint8_t* data, size_t size, const ElfImage& image, std::vector<ElfSymbol>* symbols,
                    std::vector<GotSlot>* slots);

}  // namespace x86dis
