// x86dis: the executable ranges of an ELF file of either class.
#include "elf.h"

#include <cstring>

namespace x86dis {

namespace {

// Little-endian fields at checked offsets of the file.
class FileView {
 public:
  FileView(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Has(uint64_t offset, uint64_t count) const { return offset <= size_ && count <= size_ - offset; }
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

constexpr uint32_t kEm386 = 3;
constexpr uint32_t kEmIamcu = 6;
constexpr uint32_t kEmX86_64 = 62;
constexpr uint64_t kShfExecInstr = 0x4;
constexpr uint64_t kShtNoBits = 8;
constexpr uint64_t kPtLoad = 1;
constexpr uint64_t kPfX = 1;

// Offsets of the fields that are read, for the two classes.
struct ElfLayout {
  int word;  // 4 or 8: the width of addresses, offsets and sizes
  uint64_t headerSize, phoff, shoff, phentsize, phnum, shentsize, shnum, shstrndx;
  uint64_t shMin, shType, shFlags, shAddr, shOffset, shSize, shLink;
  uint64_t phMin, phType, phFlags, phOffset, phVaddr, phFilesz;
};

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
                              .phMin = 56,
                              .phType = 0,
                              .phFlags = 4,
                              .phOffset = 8,
                              .phVaddr = 16,
                              .phFilesz = 32};

std::string SectionName(const FileView& f, bool haveNames, uint64_t strOffset, uint64_t strSize,
                        uint64_t index) {
  if (!haveNames || index >= strSize) return "?";
  std::string name;
  for (uint64_t i = index; i < strSize && name.size() < 256; ++i) {
    const uint8_t c = f.data()[strOffset + i];
    if (c == 0) break;
    name.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  }
  return name.empty() ? "?" : name;
}

bool ReadSections(const FileView& f, const ElfLayout& L, uint64_t shoff, ElfImage* image,
                  std::string* error) {
  uint64_t entsize = 0, count = 0, strndx = 0;
  f.Read(L.shentsize, 2, &entsize);
  f.Read(L.shnum, 2, &count);
  f.Read(L.shstrndx, 2, &strndx);
  if (entsize < L.shMin) {
    *error = "section header size " + std::to_string(entsize) + " is too small";
    return false;
  }
  if (!f.Has(shoff, entsize)) {
    *error = "section headers lie beyond the end of the file";
    return false;
  }
  // Extended numbering: the real count and string-table index live in section 0.
  if (count == 0) f.Read(shoff + L.shSize, L.word, &count);
  if (strndx == 0xFFFF) f.Read(shoff + L.shLink, 4, &strndx);
  if (count > (f.size() - shoff) / entsize) {
    *error = "section headers extend beyond the end of the file";
    return false;
  }
  uint64_t strOffset = 0, strSize = 0;
  bool haveNames = false;
  if (strndx != 0 && strndx < count) {
    const uint64_t h = shoff + strndx * entsize;
    f.Read(h + L.shOffset, L.word, &strOffset);
    f.Read(h + L.shSize, L.word, &strSize);
    haveNames = f.Has(strOffset, strSize);
  }
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t h = shoff + i * entsize;
    uint64_t name = 0, type = 0, flags = 0, addr = 0, offset = 0, size = 0;
    f.Read(h, 4, &name);
    f.Read(h + L.shType, 4, &type);
    f.Read(h + L.shFlags, L.word, &flags);
    f.Read(h + L.shAddr, L.word, &addr);
    f.Read(h + L.shOffset, L.word, &offset);
    f.Read(h + L.shSize, L.word, &size);
    if (!(flags & kShfExecInstr) || type == kShtNoBits || size == 0) continue;
    CodeRange range;
    range.name = SectionName(f, haveNames, strOffset, strSize, name);
    if (!f.Has(offset, size)) {
      *error = "section " + range.name + " extends beyond the end of the file";
      return false;
    }
    range.address = addr;
    range.offset = offset;
    range.size = size;
    image->ranges.push_back(std::move(range));
  }
  return true;
}

bool ReadSegments(const FileView& f, const ElfLayout& L, ElfImage* image, std::string* error) {
  uint64_t phoff = 0, entsize = 0, count = 0;
  f.Read(L.phoff, L.word, &phoff);
  f.Read(L.phentsize, 2, &entsize);
  f.Read(L.phnum, 2, &count);
  if (phoff == 0 || count == 0) return true;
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
  if (size < 16 || std::memcmp(data,
                               "\x7F"
                               "ELF",
                               4) != 0) {
    *error = "not an ELF file";
    return false;
  }
  if (data[4] != 1 && data[4] != 2) {
    *error = "unknown ELF class " + std::to_string(data[4]);
    return false;
  }
  if (data[5] != 1) {
    *error = "not a little-endian ELF file";
    return false;
  }
  const ElfLayout& L = data[4] == 1 ? kElf32 : kElf64;
  if (size < L.headerSize) {
    *error = "ELF header cut short";
    return false;
  }
  uint64_t machine = 0, shoff = 0;
  f.Read(18, 2, &machine);
  f.Read(L.shoff, L.word, &shoff);
  image->machine = static_cast<uint32_t>(machine);
  image->mode = machine == kEmX86_64 ? 64 : machine == kEm386 || machine == kEmIamcu ? 32 : 0;
  const bool ok = shoff != 0 ? ReadSections(f, L, shoff, image, error) : ReadSegments(f, L, image, error);
  if (!ok) return false;
  if (image->ranges.empty()) {
    *error = "no executable section";
    return false;
  }
  return true;
}

}  // namespace x86dis
