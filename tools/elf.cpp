// x86dis: the executable ranges of an ELF file of either class.
#include "elf.h"

#include <algorithm>
#include <cstring>

namespace x86dis {

namespace {

// Little-endian fields at checked offsets of the file.
class FileView {
 public:
  FileView(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Written as two comparisons so that offset + count cannot wrap. Has(x, 0) holds for any offset
  // up to and including the file size.
  bool Has(uint64_t offset, uint64_t count) const { return offset <= size_ && count <= size_ - offset; }
  // Reads bytes from the highest address down, so the first byte ends lowest, which is
  // little-endian. On failure *value is left as it was, and callers start from 0, so a field out
  // of range reads as 0.
  bool Read(uint64_t offset, int width, uint64_t* value) const {
    if (!Has(offset, static_cast<uint64_t>(width))) return false;
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | data_[offset + static_cast<uint64_t>(i)];
    *value = v;
    return true;
  }
  size_t size() const { return size_; }
  const uint8_t* data() const { return data_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

// ELF standard values: e_machine codes, SHF_EXECINSTR, section header types, PT_LOAD and PF_X.
constexpr uint32_t kEm386 = 3;
constexpr uint32_t kEmIamcu = 6;
constexpr uint32_t kEmX86_64 = 62;
constexpr uint64_t kShfExecInstr = 0x4;
constexpr uint32_t kShtSymtab = 2;
constexpr uint32_t kShtStrtab = 3;
constexpr uint32_t kShtRela = 4;
constexpr uint64_t kShtNoBits = 8;
constexpr uint32_t kShtRel = 9;
constexpr uint32_t kShtDynsym = 11;
constexpr uint64_t kPtLoad = 1;
constexpr uint64_t kPfX = 1;

// Offsets of the fields that are read, for the two classes.
struct ElfLayout {
  int word;  // 4 or 8: the width of addresses, offsets and sizes
  uint64_t headerSize, phoff, shoff, phentsize, phnum, shentsize, shnum, shstrndx;
  uint64_t shMin, shType, shFlags, shAddr, shOffset, shSize, shLink, shEntsize;
  uint64_t symMin, symName, symInfo, symShndx, symValue, symSize;  // symbol table entries
  uint64_t relMin;                                                 // REL entries (RELA: one word more)
  uint64_t phMin, phType, phFlags, phOffset, phVaddr, phFilesz;
};

// In an ELF32 symbol the value and size come before info and shndx, while ELF64 puts info and
// shndx first. That is why every field has its own offset.
constexpr ElfLayout kElf32 = {.word = 4,
                              .headerSize = 52,
                              .phoff = 0x1C,
                              .shoff = 0x20,
                              .phentsize = 0x2A,
                              .phnum = 0x2C,
                              .shentsize = 0x2E,
                              .shnum = 0x30,
                              .shstrndx = 0x32,
                              .shMin = 40,
                              .shType = 4,
                              .shFlags = 8,
                              .shAddr = 12,
                              .shOffset = 16,
                              .shSize = 20,
                              .shLink = 24,
                              .shEntsize = 36,
                              .symMin = 16,
                              .symName = 0,
                              .symInfo = 12,
                              .symShndx = 14,
                              .symValue = 4,
                              .symSize = 8,
                              .relMin = 8,
                              .phMin = 32,
                              .phType = 0,
                              .phFlags = 24,
                              .phOffset = 4,
                              .phVaddr = 8,
                              .phFilesz = 16};
constexpr ElfLayout kElf64 = {.word = 8,
                              .headerSize = 64,
                              .phoff = 0x20,
                              .shoff = 0x28,
                              .phentsize = 0x36,
                              .phnum = 0x38,
                              .shentsize = 0x3A,
                              .shnum = 0x3C,
                              .shstrndx = 0x3E,
                              .shMin = 64,
                              .shType = 4,
                              .shFlags = 8,
                              .shAddr = 16,
                              .shOffset = 24,
                              .shSize = 32,
                              .shLink = 40,
                              .shEntsize = 56,
                              .symMin = 24,
                              .symName = 0,
                              .symInfo = 4,
                              .symShndx = 6,
                              .symValue = 8,
                              .symSize = 16,
                              .relMin = 16,
                              .phMin = 56,
                              .phType = 0,
                              .phFlags = 4,
                              .phOffset = 8,
                              .phVaddr = 16,
                              .phFilesz = 32};

// The string at `index` of a string table that lies within the file: up to its NUL, the end of the table
// or `longest` characters, with bytes outside printable ASCII shown as '?'.
std::string TableString(const FileView& f, uint64_t strOffset, uint64_t strSize, uint64_t index,
                        size_t longest) {
  // The caller must make sure the table lies within the file. An index at or past strSize gives an
  // empty string, because the loop never starts.
  std::string name;
  for (uint64_t i = index; i < strSize && name.size() < longest; ++i) {
    const uint8_t c = f.data()[strOffset + i];
    if (c == 0) break;
    name.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  }
  return name;
}

std::string SectionName(const FileView& f, bool haveNames, uint64_t strOffset, uint64_t strSize,
                        uint64_t index) {
  // A file without a usable name table, or an index outside it, gives "?" instead of reading out
  // of bounds.
  if (!haveNames || index >= strSize) return "?";
  std::string name = TableString(f, strOffset, strSize, index, 256);
  return name.empty() ? "?" : name;
}

bool ReadSections(const FileView& f, const ElfLayout& L, uint64_t shoff, ElfImage* image,
                  std::string* error) {
  uint64_t entsize = 0, count = 0, strndx = 0;
  // ParseElf has already checked the header size, so these three reads succeed.
  f.Read(L.shentsize, 2, &entsize);
  f.Read(L.shnum, 2, &count);
  f.Read(L.shstrndx, 2, &strndx);
  // An entry at least shMin long keeps every field read below inside its own entry.
  if (entsize < L.shMin) {
    *error = "section header size " + std::to_string(entsize) + " is too small";
    return false;
  }
  // Section 0 must be readable, because extended numbering reads its sh_size and sh_link.
  if (!f.Has(shoff, entsize)) {
    *error = "section headers lie beyond the end of the file";
    return false;
  }
  // Extended numbering: the real count and string-table index live in section 0.
  if (count == 0) f.Read(shoff + L.shSize, L.word, &count);
  if (strndx == 0xFFFF) f.Read(shoff + L.shLink, 4, &strndx);
  // Dividing avoids the overflow of count * entsize. For a 1000-byte file with shoff 600 and
  // entsize 64, at most 6 headers fit. shoff <= size holds from the check above, so the
  // subtraction cannot wrap.
  if (count > (f.size() - shoff) / entsize) {
    *error = "section headers extend beyond the end of the file";
    return false;
  }
  uint64_t strOffset = 0, strSize = 0;
  bool haveNames = false;
  // Index 0 means no name table. An index out of range, or a table outside the file, also leaves
  // every section named "?".
  if (strndx != 0 && strndx < count) {
    const uint64_t h = shoff + strndx * entsize;
    f.Read(h + L.shOffset, L.word, &strOffset);
    f.Read(h + L.shSize, L.word, &strSize);
    haveNames = f.Has(strOffset, strSize);
  }
  // count is already limited by the file size, so this reserve stays bounded.
  image->sections.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t h = shoff + i * entsize;
    uint64_t name = 0, type = 0, link = 0;
    SectionHeader s;
    f.Read(h, 4, &name);
    f.Read(h + L.shType, 4, &type);
    f.Read(h + L.shFlags, L.word, &s.flags);
    f.Read(h + L.shAddr, L.word, &s.address);
    f.Read(h + L.shOffset, L.word, &s.offset);
    f.Read(h + L.shSize, L.word, &s.size);
    f.Read(h + L.shLink, 4, &link);
    f.Read(h + L.shEntsize, L.word, &s.entsize);
    s.name = SectionName(f, haveNames, strOffset, strSize, name);
    s.type = static_cast<uint32_t>(type);
    s.link = static_cast<uint32_t>(link);
    image->sections.push_back(s);
    // Every section is stored, so indices still match sh_link and symbol section numbers. Only
    // executable sections with bytes in the file become ranges.
    if (!(s.flags & kShfExecInstr) || type == kShtNoBits || s.size == 0) continue;
    // One executable section outside the file fails the whole parse instead of being skipped.
    if (!f.Has(s.offset, s.size)) {
      *error = "section " + s.name + " extends beyond the end of the file";
      return false;
    }
    image->ranges.push_back({.name = s.name,
                             .address = s.address,
                             .offset = s.offset,
                             .size = s.size,
                             .section = static_cast<uint32_t>(i)});
  }
  return true;
}

// Used only when there are no section headers. It takes loadable segments from the program
// headers.
bool ReadSegments(const FileView& f, const ElfLayout& L, ElfImage* image, std::string* error) {
  uint64_t phoff = 0, entsize = 0, count = 0;
  f.Read(L.phoff, L.word, &phoff);
  f.Read(L.phentsize, 2, &entsize);
  f.Read(L.phnum, 2, &count);
  // No program headers is not an error here. ParseElf then reports that there is no executable
  // section.
  if (phoff == 0 || count == 0) return true;
  // Has(phoff, 0) guarantees phoff <= size, so f.size() - phoff cannot wrap in the division that
  // bounds the count.
  if (entsize < L.phMin || !f.Has(phoff, 0) || count > (f.size() - phoff) / entsize) {
    *error = "program headers extend beyond the end of the file";
    return false;
  }
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t h = phoff + i * entsize;
    uint64_t type = 0, flags = 0, offset = 0, vaddr = 0, filesz = 0;
    f.Read(h + L.phType, 4, &type);
    f.Read(h + L.phFlags, 4, &flags);
    f.Read(h + L.phOffset, L.word, &offset);
    f.Read(h + L.phVaddr, L.word, &vaddr);
    f.Read(h + L.phFilesz, L.word, &filesz);
    // Only PT_LOAD segments with PF_X and bytes in the file count. They are named by their program
    // header index.
    if (type != kPtLoad || !(flags & kPfX) || filesz == 0) continue;
    CodeRange range;
    range.name = "segment " + std::to_string(i);
    if (!f.Has(offset, filesz)) {
      *error = range.name + " extends beyond the end of the file";
      return false;
    }
    range.address = vaddr;
    range.offset = offset;
    range.size = filesz;
    image->ranges.push_back(std::move(range));
  }
  return true;
}

}  // namespace

bool ParseElf(const uint8_t* data, size_t size, ElfImage* image, std::string* error) {
  const FileView f(data, size);
  *image = ElfImage{};
  // 16 bytes is the identification block, which the checks below read through data[5].
  if (size < 16 || std::memcmp(data,
                               "\x7F"
                               "ELF",
                               4) != 0) {
    *error = "not an ELF file";
    return false;
  }
  // Byte 4 is the class, 1 for 32-bit and 2 for 64-bit; byte 5 is the data encoding, where 1 means
  // little-endian.
  if (data[4] != 1 && data[4] != 2) {
    *error = "unknown ELF class " + std::to_string(data[4]);
    return false;
  }
  if (data[5] != 1) {
    *error = "not a little-endian ELF file";
    return false;
  }
  const ElfLayout& L = data[4] == 1 ? kElf32 : kElf64;
  // Once the whole header is in the file, the header field reads below cannot fail.
  if (size < L.headerSize) {
    *error = "ELF header cut short";
    return false;
  }
  uint64_t machine = 0, shoff = 0;
  f.Read(18, 2, &machine);
  f.Read(L.shoff, L.word, &shoff);
  uint64_t type = 0;
  f.Read(16, 2, &type);
  image->type = static_cast<uint32_t>(type);
  image->machine = static_cast<uint32_t>(machine);
  // Machines other than x86-64, i386 and IAMCU get mode 0.
  image->mode = machine == kEmX86_64 ? 64 : machine == kEm386 || machine == kEmIamcu ? 32 : 0;
  // When section headers exist, program headers are never consulted, even if no section is
  // executable; that case fails below.
  const bool ok = shoff != 0 ? ReadSections(f, L, shoff, image, error) : ReadSegments(f, L, image, error);
  if (!ok) return false;
  if (image->ranges.empty()) {
    *error = "no executable section";
    return false;
  }
  return true;
}

namespace {

// STT_SECTION, STT_FILE, STT_TLS, SHN_LORESERVE, the GLOB_DAT and JUMP_SLOT relocation types, and
// the IRELATIVE types for x86-64 (37) and i386 (42).
constexpr uint8_t kSttSection = 3, kSttFile = 4, kSttTls = 6;
constexpr uint64_t kShnLoReserve = 0xFF00;
constexpr uint64_t kRelocGlobDat = 6, kRelocJumpSlot = 7;  // the same numbers for i386 and x86-64
constexpr uint64_t kRelocIrelative64 = 37, kRelocIrelative32 = 42;
// Caps how many characters of one symbol name are copied.
constexpr size_t kLongestSymbolName = 4096;

// A symbol table (.symtab or .dynsym) with its string table, both checked against the file; entries
// past the end of the file are dropped.
class SymbolSection {
 public:
  // If any check fails, count_ stays 0 and Read returns false for every entry. An entry size of 0
  // falls back to the minimum entry size.
  SymbolSection(const FileView& f, const ElfLayout& L, const ElfImage& image, uint32_t index) : f_(f), L_(L) {
    const SectionHeader& s = image.sections[index];
    entsize_ = s.entsize != 0 ? s.entsize : L.symMin;
    // Has(s.offset, 0) keeps f.size() - s.offset from wrapping below.
    if (entsize_ < L.symMin || s.link >= image.sections.size() || !f.Has(s.offset, 0)) return;
    const SectionHeader& strings = image.sections[s.link];
    if (strings.type != kShtStrtab || !f.Has(strings.offset, strings.size)) return;
    offset_ = s.offset;
    // A table cut short by the end of the file keeps its whole entries. With size 240, entsize 24
    // and 100 bytes left in the file, the count is 4.
    count_ = std::min(s.size, f.size() - s.offset) / entsize_;
    strOffset_ = strings.offset;
    strSize_ = strings.size;
  }
  uint64_t count() const { return count_; }
  // Entry `i`; false for entry 0, an index past the table, and a name outside the string table.
  bool Read(uint64_t i, ElfSymbol* symbol, uint64_t* name) const {
    // Entry 0 is the null symbol.
    if (i == 0 || i >= count_) return false;
    const uint64_t e = offset_ + i * entsize_;
    uint64_t info = 0, shndx = 0;
    f_.Read(e + L_.symName, 4, name);
    f_.Read(e + L_.symInfo, 1, &info);
    f_.Read(e + L_.symShndx, 2, &shndx);
    f_.Read(e + L_.symValue, L_.word, &symbol->value);
    f_.Read(e + L_.symSize, L_.word, &symbol->size);
    // The low four bits of st_info are the type and the high four the binding.
    symbol->type = static_cast<uint8_t>(info & 0xF);
    symbol->binding = static_cast<uint8_t>(info >> 4);
    symbol->section = static_cast<uint32_t>(shndx);
    // Name offset 0 means the symbol has no name.
    if (*name == 0 || *name >= strSize_) return false;
    symbol->name = TableString(f_, strOffset_, strSize_, *name, kLongestSymbolName);
    return !symbol->name.empty();
  }

 private:
  // These are references, so a SymbolSection must not outlive the view and layout it was built
  // from.
  const FileView& f_;
  const ElfLayout& L_;
  uint64_t entsize_ = 0, offset_ = 0, count_ = 0, strOffset_ = 0, strSize_ = 0;
};

}  // namespace

// image must come from ParseElf on the same bytes, because the section list drives everything
// here. An image parsed from program headers alone has no sections and yields nothing.
void ReadElfSymbols(const uint8_t* data, size_t size, const ElfImage& image, std::vector<ElfSymbol>* symbols,
                    std::vector<GotSlot>* slots) {
  symbols->clear();
  slots->clear();
  // The checks repeat only what is needed to choose the layout.
  if (size < 16 || (data[4] != 1 && data[4] != 2)) return;
  const FileView f(data, size);
  const ElfLayout& L = data[4] == 1 ? kElf32 : kElf64;
  const uint32_t sectionCount = static_cast<uint32_t>(image.sections.size());
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const SectionHeader& s = image.sections[i];
    // .symtab and .dynsym entries are both appended without merging.
    if (s.type == kShtSymtab || s.type == kShtDynsym) {
      const SymbolSection table(f, L, image, i);
      ElfSymbol symbol;
      uint64_t name = 0;
      for (uint64_t k = 1; k < table.count(); ++k) {
        if (!table.Read(k, &symbol, &name)) continue;
        // Section, file and TLS symbols are dropped. So are undefined symbols (section 0),
        // reserved indices such as SHN_ABS or SHN_COMMON, and section numbers past the list.
        if (symbol.type == kSttSection || symbol.type == kSttFile || symbol.type == kSttTls) continue;
        if (symbol.section == 0 || symbol.section >= kShnLoReserve || symbol.section >= sectionCount)
          continue;
        symbols->push_back(symbol);
      }
    } else if ((s.type == kShtRel || s.type == kShtRela) && s.link < sectionCount &&
               image.sections[s.link].type == kShtDynsym) {
      const SymbolSection dynamic(f, L, image, s.link);
      // REL entries are two words and RELA entries add an addend word: 8 and 12 bytes in ELF32, 16
      // and 24 in ELF64.
      const uint64_t entsize = s.entsize != 0 ? s.entsize : L.relMin + (s.type == kShtRela ? L.word : 0);
      // The Has check guarantees s.offset <= size, so size - s.offset below cannot wrap.
      if (entsize < L.relMin || !f.Has(s.offset, 0)) continue;
      const uint64_t count = std::min(s.size, size - s.offset) / entsize;
      ElfSymbol symbol;
      uint64_t name = 0;
      for (uint64_t k = 0; k < count; ++k) {
        uint64_t where = 0, info = 0;
        f.Read(s.offset + k * entsize, L.word, &where);
        f.Read(s.offset + k * entsize + static_cast<uint64_t>(L.word), L.word, &info);
        // r_info is split as the ELF standard defines it. In ELF64, 0x0000000500000007 is type 7
        // (JUMP_SLOT) for symbol 5; in ELF32 the type is the low 8 bits and the symbol the rest.
        const uint64_t type = L.word == 8 ? info & 0xFFFFFFFFu : info & 0xFF;
        const uint64_t index = L.word == 8 ? info >> 32 : info >> 8;
        if (type == kRelocGlobDat || type == kRelocJumpSlot) {
          // A GOT slot gets the name of its dynamic symbol and resolver 0. It is added only when
          // that symbol has a readable name.
          if (dynamic.Read(index, &symbol, &name)) slots->push_back({where, symbol.name, 0});
        } else if (type == (image.machine == kEmX86_64 ? kRelocIrelative64 : kRelocIrelative32)) {
          // The resolver's address: the addend of a RELA entry, the slot's own contents for REL.
          uint64_t resolver = 0;
          // The addend is the third word of a RELA entry.
          if (s.type == kShtRela) {
            f.Read(s.offset + k * entsize + 2 * static_cast<uint64_t>(L.word), L.word, &resolver);
          } else {
            // The unsigned subtraction wraps for where < holder.address, so one comparison tests
            // both bounds. The first allocated section with file bytes that covers the slot
            // supplies its contents.
            for (const SectionHeader& holder : image.sections) {
              if (holder.type != kShtNoBits && (holder.flags & kSectionAlloc) &&
                  where - holder.address < holder.size) {
                f.Read(holder.offset + (where - holder.address), L.word, &resolver);
                break;
              }
            }
          }
          // A resolver of 0, whether read or left unread, adds no slot.
          if (resolver != 0) slots->push_back({where, std::string(), resolver});
        }
      }
    }
  }
}

}  // namespace x86dis
