// x86dis: the names of an ELF file's addresses (its symbols, its PLT stubs and the GOT slots they jump
// through) for the label lines and the <name+0x12> notes of the listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "elf.h"

namespace x86dis {

struct Symbol {
  uint64_t address = 0;
  uint64_t size = 0;  // 0: not given; the symbol then reaches to the end of its section
  uint32_t section = 0;
  std::string name;
};

class SymbolIndex {
 public:
  // Indexes the symbols of an image that ParseElf accepted from `data`, "name@plt" for each PLT stub that
  // jumps through the GOT slot of a dynamic relocation (its section decoded in `mode`), and "name@got" for
  // each such slot. Where several symbols start at one address, one is kept: a function before an object
  // before a label, global before weak before local, a sized one, the fewest leading underscores, the
  // first name in byte order. A damaged or missing table gives fewer names, never an error.
  void Build(const uint8_t* data, size_t size, const ElfImage& image, uint32_t mode);

  bool empty() const { return symbols_.empty(); }
  size_t size() const { return symbols_.size(); }

  // The first symbol of `section` at or after `address` (End() when there is none); the following ones
  // of the section come after it in address order, up to From(section + 1, 0).
  const Symbol* From(uint32_t section, uint64_t address) const;
  const Symbol* End() const { return symbols_.data() + symbols_.size(); }

  // The symbol whose extent holds `target`, and the target's offset in it; null when none does. The
  // target is looked for in `section` when that section holds it, else in the first allocated section
  // that does; in it, the nearest symbol at or before the target whose size (when given) reaches it.
  const Symbol* Find(uint64_t target, uint32_t section, uint64_t* offset) const;

 private:
  struct Area {
    uint64_t address, size;
  };
  std::vector<Symbol> symbols_;  // by section, then address; one per address
  std::vector<Area> areas_;      // per section header: its addresses when allocated (not TLS), else empty
};

}  // namespace x86dis
