// The walk of DecodeLength over a VEX or EVEX prefix (vector_length.h), on the rows of the vector families
// reduced at compile time to what decides the length and the rejections.
#include "length/vector_length.h"

#include <array>
#include <cstddef>

#include "evex/evex_forms.h"
#include "length/length_maps.h"
#include "vector/decode.h"
#include "vex/vex_forms.h"
#include "xop/xop_forms.h"

namespace x86dec::length {

namespace {

using vec::From;

// ---- The rows ---------------------------------------------------------------------------------------------
// What the operands of a row say about the instruction's shape.
enum Shape : uint8_t {
  kMemoryForm = 1,      // mod 0-2 only
  kRegisterForm = 2,    // mod 3 only
  kNamesVvvv = 4,       // an operand from vvvv (else vvvv must be 1111)
  kSibAddress = 8,      // VSIB or tile memory: a SIB byte, and no 16-bit addressing
  kVsibSecond = 16,     // the second operand is VSIB memory (a gather's registers must differ from its index)
  kImmediateByte = 32,  // an immediate byte or an is4 register byte after the ModRM operand
  kImmediateDword = 64,  // a 32-bit immediate after the ModRM operand (XOP map 0A)
};

// A row reduced to what MatchRow matches (the same fields), the rules DecodeForm checks, its Shape and, for
// EVEX, what it allows and its RowFacts.
struct LengthRow {
  PrefixRule pp;
  vec::WRule w;
  uint8_t lengths;
  int8_t reg;
  uint8_t rules;  // the vec::Rule bits of kLengthRules
  uint8_t shape;
  uint8_t evex;   // EvexAllows
  uint8_t facts;  // RowFact
  constexpr bool NeedsMemory() const { return (shape & kMemoryForm) != 0; }
  constexpr bool NeedsRegister() const { return (shape & kRegisterForm) != 0; }
  constexpr bool UsesVvvv() const { return (shape & kNamesVvvv) != 0; }
  constexpr bool NeedsSibAddress() const { return (shape & kSibAddress) != 0; }
  constexpr bool VsibSecond() const { return (shape & kVsibSecond) != 0; }
};

constexpr unsigned kLengthRules =
    vec::kMode64 | vec::kWIs64 | vec::kDistinctRegs | vec::kNoModRm | vec::kFixedModRm | vec::kRmZero;
static_assert(kLengthRules <= 0xFF);

constexpr LengthRow Reduce(const vec::Form& f) {
  unsigned shape = (f.NeedsMemory() ? kMemoryForm : 0) | (f.NeedsRegister() ? kRegisterForm : 0) |
                   (f.UsesVvvv() ? kNamesVvvv : 0) | (f.VsibSecond() ? kVsibSecond : 0) |
                   (f.NeedsSibAddress() ? kSibAddress : 0);
  for (const vec::Operand& o : f.ops) {
    if (o.from == From::kImm8 || o.from == From::kIs4) shape |= kImmediateByte;
    if (o.from == From::kImm32) shape |= kImmediateDword;
  }
  return {f.pp,
          f.w,
          f.lengths,
          f.reg,
          static_cast<uint8_t>(f.rules & kLengthRules),
          static_cast<uint8_t>(shape),
          f.evex,
          vec::FactsOf(f)};
}

// The reduced rows in the order of the family's index, and for each map and opcode a slot: its first row
// (bits 0-10), its number of rows (bits 11-14), kNoModRmSlot when its first row takes no ModRM byte.
constexpr uint16_t kNoModRmSlot = 0x8000;

template <size_t N>
struct LengthIndex {
  std::array<LengthRow, N> rows{};
  std::array<uint16_t, 8 * 256> slots{};
};

template <size_t N, uint8_t Base>
constexpr LengthIndex<N> ReduceIndex(const vec::FormIndex<N, Base>& index) {
  LengthIndex<N> r{};
  for (size_t i = 0; i < N; ++i) r.rows[i] = Reduce(index.rows[i]);
  for (size_t s = 0; s < r.slots.size(); ++s) {
    if (index.count[s] == 0) continue;
    const bool noModRm = (index.rows[index.first[s]].rules & vec::kNoModRm) != 0;
    r.slots[s] = static_cast<uint16_t>(index.first[s] | index.count[s] << 11 | (noModRm ? kNoModRmSlot : 0));
  }
  return r;
}

// Whether the slots can hold the index: fewer than 2048 rows, fewer than 16 per opcode; and whether every
// row without a ModRM byte stands alone with no immediate (the walk ends with its opcode byte).
template <size_t N, uint8_t Base>
constexpr bool Fits(const vec::FormIndex<N, Base>& index) {
  if (N > 0x800) return false;
  for (size_t s = 0; s < index.count.size(); ++s) {
    if (index.count[s] > 15) return false;
  }
  for (const vec::Form& f : index.rows) {
    if ((f.rules & vec::kNoModRm) && (Reduce(f).shape & kImmediateByte)) return false;
  }
  return true;
}
static_assert(Fits(vec::kVexForms) && Fits(vec::kEvexForms) && Fits(vec::kXopIndex));

constexpr auto kVexRows = ReduceIndex(vec::kVexForms);
constexpr auto kEvexRows = ReduceIndex(vec::kEvexForms);
constexpr auto kXopRows = ReduceIndex(vec::kXopIndex);

// The rows that MatchRow picks from for a slot.
template <size_t N>
const LengthRow* MatchSlot(const LengthIndex<N>& index, uint16_t slot, const vec::PrefixFields& v,
                           bool long64, bool haveModRm, uint8_t modrm) {
  const LengthRow* first = &index.rows[slot & 0x7FF];
  return vec::MatchRow(first, first + ((slot >> 11) & 15), v, long64 ? 64 : 32, haveModRm, modrm);
}

// ---- The walk ---------------------------------------------------------------------------------------------
using Step = VectorStep;

// No vector prefix after these.
constexpr unsigned kNotBeforeVector = kF2 | kF3 | k66 | kF0OrRex;

// The checks of every vector form once its row is found (vector/decode.h: FormRejects, ComparesSibIndex,
// RegistersCollide), in the full decoder's order.
int32_t CheckForm(const LengthRow& f, const vec::PrefixFields& v, bool long64, bool address16, uint8_t modrm,
                  const uint8_t* p, uint64_t opcode, uint64_t available) {
  if (vec::FormRejects(f, v, long64, address16, modrm)) return Step::kUndefined;
  uint8_t sib = 0;
  if (vec::ComparesSibIndex(f)) {
    if (opcode + 3 > available) return Step::kOutOfBlock;
    sib = p[opcode + 2];
  }
  return vec::RegistersCollide(f, v, modrm, sib) ? Step::kUndefined : Step::kVectorForm;
}

// C4, C5 (vex/vex.cpp).
Step WalkVex(const uint8_t* p, uint64_t available, uint64_t pos, unsigned prefixes, bool long64,
             bool address16) {
  const bool threeBytes = p[pos] == 0xC4;
  Step step;
  step.opcode = pos + (threeBytes ? 3 : 2);
  if (step.opcode + 1 > available) return {Step::kOutOfBlock};
  const vec::PrefixFields v =
      vec::VexPrefixFields(threeBytes, p[pos + 1], threeBytes ? p[pos + 2] : 0, long64);
  if ((prefixes & kNotBeforeVector) || !vec::VexMapDefined(v.map)) return {Step::kUndefined};
  const uint16_t slot = kVexRows.slots[v.map * 256u + p[step.opcode]];
  if (slot == 0) return {Step::kUndefined};
  step.modrm = !(slot & kNoModRmSlot);
  uint8_t modrm = 0;
  if (step.modrm) {
    if (step.opcode + 2 > available) return {Step::kOutOfBlock};
    modrm = p[step.opcode + 1];
  }
  const LengthRow* f = MatchSlot(kVexRows, slot, v, long64, step.modrm, modrm);
  if (f == nullptr) return {Step::kUndefined};
  step.result = CheckForm(*f, v, long64, address16, modrm, p, step.opcode, available);
  step.immediate = (f->shape & kImmediateByte) ? 1 : 0;
  return step;
}

// 8F with a map select of 8 or more (xop/xop.cpp).
Step WalkXop(const uint8_t* p, uint64_t available, uint64_t pos, unsigned prefixes, bool long64,
             bool address16) {
  Step step;
  step.opcode = pos + 3;
  if (step.opcode + 1 > available) return {Step::kOutOfBlock};
  const vec::PrefixFields v = vec::XopPrefixFields(p[pos + 1], p[pos + 2], long64);
  if ((prefixes & kNotBeforeVector) || v.map < vec::M8 || v.map > vec::MA) return {Step::kUndefined};
  const uint16_t slot = kXopRows.slots[(v.map - vec::M8) * 256u + p[step.opcode]];
  if (slot == 0) return {Step::kUndefined};
  step.modrm = true;
  if (step.opcode + 2 > available) return {Step::kOutOfBlock};
  const uint8_t modrm = p[step.opcode + 1];
  const LengthRow* f = MatchSlot(kXopRows, slot, v, long64, true, modrm);
  if (f == nullptr) return {Step::kUndefined};
  step.result = CheckForm(*f, v, long64, address16, modrm, p, step.opcode, available);
  step.immediate = (f->shape & kImmediateDword) ? 4 : (f->shape & kImmediateByte) ? 1 : 0;
  return step;
}

// 62 (evex/evex.cpp).
Step WalkEvex(const uint8_t* p, uint64_t available, uint64_t pos, unsigned prefixes, bool long64,
              bool address16) {
  Step step;
  step.opcode = pos + 4;
  if (step.opcode + 1 > available) return {Step::kOutOfBlock};
  const uint8_t p0 = p[pos + 1], p1 = p[pos + 2], p2 = p[pos + 3];
  vec::EvexPrefix e = vec::EvexPrefixFields(p0, p1, p2, long64);
  vec::PrefixFields& v = e.v;
  if ((prefixes & kNotBeforeVector) || vec::EvexPrefixRejects(p0, p1, e, long64)) return {Step::kUndefined};
  const uint16_t slot = kEvexRows.slots[v.map * 256u + p[step.opcode]];
  if (slot == 0) return {Step::kUndefined};
  if (step.opcode + 2 > available) return {Step::kOutOfBlock};
  const uint8_t modrm = p[step.opcode + 1];
  step.modrm = true;
  if (vec::EvexLengthRejects(e, modrm)) return {Step::kUndefined};
  v.l = vec::EvexVectorLength(e, modrm);
  const LengthRow* f = MatchSlot(kEvexRows, slot, v, long64, true, modrm);
  if (f == nullptr || vec::EvexRowRejects(f->evex, f->facts, e, modrm)) return {Step::kUndefined};
  vec::ExtendVsibIndex(f->facts, long64, v);
  step.result = CheckForm(*f, v, long64, address16, modrm, p, step.opcode, available);
  step.immediate = (f->shape & kImmediateByte) ? 1 : 0;
  return step;
}

}  // namespace

[[gnu::noinline, gnu::flatten]] VectorStep WalkVectorPrefix(const uint8_t* p, uint64_t available,
                                                            uint64_t pos, unsigned prefixes, int mode,
                                                            bool address16) {
  const bool long64 = mode == 64;
  if (p[pos] == 0x8F) {  // XOP, or pop r/m with a map select below 8
    if (pos + 2 > available) return {Step::kOutOfBlock};
    if ((p[pos + 1] & 0x1F) < 8) return {Step::kLegacyForm};
    return WalkXop(p, available, pos, prefixes, long64, address16);
  }
  if (!long64) {  // a vector prefix only before a byte whose top two bits are 11
    if (pos + 2 > available) return {Step::kOutOfBlock};
    if ((p[pos + 1] >> 6) != 3) return {Step::kLegacyForm};
  }
  return p[pos] == 0x62 ? WalkEvex(p, available, pos, prefixes, long64, address16)
                        : WalkVex(p, available, pos, prefixes, long64, address16);
}

}  // namespace x86dec::length
