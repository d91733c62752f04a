// x86dis: the symbol index of an ELF file, with names for its PLT stubs and GOT slots.
#include "symbols.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "core/x86dec.h"

namespace x86dis {

namespace {

// Candidates for one address, best first.
struct Candidate {
  Symbol symbol;
  uint32_t rank;  // kind of symbol, then binding
  // The count of leading underscores in the name, which breaks ties after rank and size, so "foo"
  // is kept over "__foo".
  uint32_t underscores;
};

// Lower ranks win: the type picks a band of three and the binding a place in it. A global function
// is 0, a weak object 4 and a local symbol of no type 8, and any function, whatever its binding,
// ranks below 3.
uint32_t Rank(uint8_t type, uint8_t binding) {
  const uint32_t byType = type == kSymbolFunction || type == kSymbolIndirectFunction ? 0
                          : type == kSymbolObject                                    ? 1
                          : type == kSymbolNoType                                    ? 2
                                                                                     : 3;
  const uint32_t byBinding = binding == kBindingGlobal ? 0 : binding == kBindingWeak ? 1 : 2;
  return byType * 3 + byBinding;
}

Candidate MakeCandidate(Symbol symbol, uint8_t type, uint8_t binding) {
  // A name made only of underscores counts all of them, since find_first_not_of then gives npos,
  // which is clamped to the size.
  const auto underscores =
      static_cast<uint32_t>(std::min(symbol.name.find_first_not_of('_'), symbol.name.size()));
  return {std::move(symbol), Rank(type, binding), underscores};
}

// Section and address come first, so after sorting the symbols of one address sit together, best
// first. Since false sorts before true, a sized symbol goes ahead of an unsized one.
bool Before(const Candidate& a, const Candidate& b) {
  const Symbol& x = a.symbol;
  const Symbol& y = b.symbol;
  const bool xUnsized = x.size == 0, yUnsized = y.size == 0;
  return std::tie(x.section, x.address, a.rank, xUnsized, a.underscores, x.name) <
         std::tie(y.section, y.address, b.rank, yUnsized, b.underscores, y.name);
}

// Unsigned subtraction lets one comparison check both ends. With start 0x1000 and size 0x10,
// 0x100f is held, 0x1010 is not, and 0xfff wraps to a huge value; a size of 0 holds nothing.
bool Holds(uint64_t start, uint64_t size, uint64_t address) { return address - start < size; }

bool IsEndbr(const uint8_t* p, size_t n) {
  // Matches the four bytes of endbr64 (last byte FA) or endbr32 (FB); fewer than four bytes never
  // match.
  return n >= 4 && p[0] == 0xF3 && p[1] == 0x0F && p[2] == 0x1E && (p[3] == 0xFA || p[3] == 0xFB);
}

// The GOT slot an indirect jump of a PLT stub reads: RIP-relative, absolute, or (32-bit position-
// independent stubs) relative to ebx, which holds the address of the GOT.
bool SlotOfJump(const DecodeRecord& r, uint32_t mode, uint64_t gotBase, uint64_t* slot) {
  const OperandInfo& op = r.Operand1;
  // Only a jmp through memory with no index register reads one fixed slot.
  if (r.Instruction.BranchKind != BRANCH_JMP || !(op.Kind & ARG_MEMORY) || op.Memory.Index != 0) return false;
  // Outside 64-bit mode, slot addresses wrap at 32 bits.
  const uint64_t mask = mode == 64 ? ~uint64_t{0} : 0xFFFFFFFFu;
  // For a RIP-relative operand, the decoder's target address, computed from RuntimeAddress, is the
  // slot itself.
  if (op.Kind & ARG_RELATIVE) {
    *slot = r.Instruction.TargetAddress;
  } else if (op.Memory.Base == 0) {
    *slot = static_cast<uint64_t>(op.Memory.Displacement) & mask;
  } else if (mode != 64 && op.Memory.Base == REG_BIT3 && gotBase != 0) {
    *slot = (gotBase + static_cast<uint64_t>(op.Memory.Displacement)) & mask;
  } else {
    return false;
  }
  return true;
}

}  // namespace

void SymbolIndex::Build(const uint8_t* data, size_t size, const ElfImage& image, uint32_t mode) {
  // Both vectors are rebuilt, so Build may run again on another image.
  symbols_.clear();
  areas_.clear();
  std::vector<ElfSymbol> raw;
  std::vector<GotSlot> slots;
  ReadElfSymbols(data, size, image, &raw, &slots);

  uint64_t gotBase = 0;
  for (const SectionHeader& s : image.sections) {
    const bool holdsAddresses = (s.flags & kSectionAlloc) && !(s.flags & kSectionTls) && s.size != 0;
    // There is one area per section header, in header order, so an area's index is the section
    // number. A section without addresses gets an empty area, which Holds never matches.
    areas_.push_back(holdsAddresses ? Area{s.address, s.size} : Area{0, 0});
    // .got.plt always replaces an earlier base, while .got is taken only while no base is set, so
    // .got.plt wins in either order.
    if (s.name == ".got.plt" || (s.name == ".got" && gotBase == 0)) gotBase = s.address;
  }
  // Returns the first section, by header index, whose area holds the address.
  auto sectionOf = [&](uint64_t address) {
    for (uint32_t i = 0; i < areas_.size(); ++i) {
      if (Holds(areas_[i].address, areas_[i].size, address)) return i;
    }
    return kNoSection;
  };

  std::vector<Candidate> candidates;
  candidates.reserve(raw.size() + 2 * slots.size());
  for (ElfSymbol& s : raw) {
    candidates.push_back(MakeCandidate({s.value, s.size, s.section, std::move(s.name)}, s.type, s.binding));
  }

  // An IRELATIVE slot takes the name of the indirect function whose resolver fills it.
  std::vector<std::pair<uint64_t, const std::string*>> functions;
  for (const Candidate& c : candidates) {
    // These pointers into candidates stay valid only while candidates does not grow, and it grows
    // only after the slots are named.
    if (c.rank < 3) functions.emplace_back(c.symbol.address, &c.symbol.name);  // the functions
  }
  // Sorting by address, then name, lets lower_bound reach the lowest name among the functions that
  // share the resolver's address.
  std::sort(functions.begin(), functions.end(), [](const auto& a, const auto& b) {
    return a.first < b.first || (a.first == b.first && *a.second < *b.second);
  });
  for (GotSlot& slot : slots) {
    // A slot already named by its relocation keeps that name.
    if (!slot.name.empty()) continue;
    const auto it = std::lower_bound(functions.begin(), functions.end(), slot.resolver,
                                     [](const auto& f, uint64_t a) { return f.first < a; });
    if (it != functions.end() && it->first == slot.resolver) slot.name = *it->second;
  }
  // Unnamed slots get no symbol. Sorting by address serves the lower_bound of the stub scan below.
  std::erase_if(slots, [](const GotSlot& slot) { return slot.name.empty(); });
  std::sort(slots.begin(), slots.end(),
            [](const GotSlot& a, const GotSlot& b) { return a.address < b.address; });

  // Byte 4 of an ELF header is its class, and 2 marks a 64-bit file.
  const uint64_t word = data[4] == 2 ? 8 : 4;  // the file's class gives the width of a slot
  for (const GotSlot& slot : slots) {
    const uint32_t section = sectionOf(slot.address);
    // A slot outside every allocated section gets no @got name.
    if (section != kNoSection) {
      candidates.push_back(
          MakeCandidate({slot.address, word, section, slot.name + "@got"}, kSymbolObject, kBindingGlobal));
    }
  }
  for (const CodeRange& range : image.ranges) {
    // Only ranges whose name starts with ".plt" are scanned, and only when some slot has a name.
    if (slots.empty() || range.name.rfind(".plt", 0) != 0 || range.section == kNoSection) continue;
    // Each stub is an indirect jump through a slot, with the endbr64 before it; it reaches to the next.
    std::vector<Symbol> stubs;
    // A zeroed record with only the mode set, so stubs are decoded with no format options.
    DecodeRecord r;
    std::memset(&r, 0, sizeof r);
    r.Architecture = mode;
    const uint8_t* code = data + range.offset;
    uint64_t previous = 0;
    bool afterEndbr = false;
    for (uint64_t pos = 0; pos < range.size;) {
      const size_t left = static_cast<size_t>(range.size - pos);
      const uint64_t here = range.address + pos;
      r.CodeAddress = reinterpret_cast<uintptr_t>(code + pos);
      r.RuntimeAddress = here;
      r.BufferLimit = left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(left);
      // Address 0 is never decoded, so every byte of such a range fails and is stepped over one at
      // a time.
      const int32_t length = here != 0 ? DecodeInstruction(&r) : -1;  // no PLT runs at address 0
      // An undecodable byte is skipped alone, and an endbr before it no longer starts the next
      // stub.
      if (length <= 0) {
        afterEndbr = false;
        ++pos;
        continue;
      }
      uint64_t slot = 0;
      if (SlotOfJump(r, mode, gotBase, &slot)) {
        const auto it = std::lower_bound(slots.begin(), slots.end(), slot,
                                         [](const GotSlot& s, uint64_t a) { return s.address < a; });
        if (it != slots.end() && it->address == slot) {
          // A stub begins at the endbr just before its jump when there is one: endbr64 at 0x1030
          // and the jmp at 0x1034 give "puts@plt" at 0x1030. Its size is set below.
          stubs.push_back({afterEndbr ? previous : here, 0, range.section, it->name + "@plt"});
        }
      }
      afterEndbr = IsEndbr(code + pos, left);
      previous = here;
      pos += static_cast<uint64_t>(length);
    }
    uint64_t stubSize = 0;  // the last stub is as long as the one before it, within the section
    for (size_t i = 0; i < stubs.size(); ++i) {
      const uint64_t end = i + 1 < stubs.size() ? stubs[i + 1].address : range.address + range.size;
      // Stubs at 0x1030 and 0x1040 in a range ending at 0x1100 both get 0x10, since the last takes
      // min(0xc0, 0x10). A lone stub reaches the range end.
      stubSize = i > 0 && i + 1 == stubs.size() ? std::min(end - stubs[i].address, stubSize)
                                                : end - stubs[i].address;
      stubs[i].size = stubSize;
      candidates.push_back(MakeCandidate(std::move(stubs[i]), kSymbolFunction, kBindingGlobal));
    }
  }

  std::sort(candidates.begin(), candidates.end(), Before);
  symbols_.reserve(candidates.size());
  for (Candidate& c : candidates) {
    // After sorting, the first candidate of each section and address is the best one, and the rest
    // of its run is dropped.
    if (!symbols_.empty() && symbols_.back().section == c.symbol.section &&
        symbols_.back().address == c.symbol.address) {
      continue;
    }
    symbols_.push_back(std::move(c.symbol));
  }
}

const Symbol* SymbolIndex::From(uint32_t section, uint64_t address) const {
  // Pairs compare by section, then address, which is the order symbols_ keeps.
  return std::lower_bound(symbols_.data(), End(), std::make_pair(section, address),
                          [](const Symbol& s, const std::pair<uint32_t, uint64_t>& key) {
                            return std::make_pair(s.section, s.address) < key;
                          });
}

const Symbol* SymbolIndex::Find(uint64_t target, uint32_t section, uint64_t* offset) const {
  if (symbols_.empty()) return nullptr;
  uint32_t holder = kNoSection;
  // The caller's section is tried first, so a target there is named from that section even when an
  // earlier one also holds the address.
  if (section < areas_.size() && Holds(areas_[section].address, areas_[section].size, target)) {
    holder = section;
  } else {
    for (uint32_t i = 0; i < areas_.size() && holder == kNoSection; ++i) {
      if (Holds(areas_[i].address, areas_[i].size, target)) holder = i;
    }
  }
  if (holder == kNoSection) return nullptr;
  // The symbols after the target, then back over at most a few that start at or before it.
  const Symbol* after = std::upper_bound(symbols_.data(), End(), std::make_pair(holder, target),
                                         [](const std::pair<uint32_t, uint64_t>& key, const Symbol& s) {
                                           return key < std::make_pair(s.section, s.address);
                                         });
  // The search steps back at most eight times. A sized symbol that ends before the target is
  // passed over, as when a small one sits after a larger one that holds the target, while an
  // unsized symbol is taken at once.
  for (int tries = 0; tries < 8 && after != symbols_.data(); ++tries) {
    const Symbol* s = after - 1;
    // Stepping back never leaves the holding section.
    if (s->section != holder) break;
    if (s->size == 0 || Holds(s->address, s->size, target)) {
      *offset = target - s->address;
      return s;
    }
    after = s;
  }
  return nullptr;
}

}  // namespace x86dis
