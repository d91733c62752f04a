// Post-decode fix-ups: memory operand sizes, the public REX copy, lock validity, operand segments and
// the access of branch operands. They run after the handler and before the text is built.
// Templates on Vector: the vector forms (PrefixInfo.Reserved nonzero) may also put memory in the third
// operand. The vector variant is instantiated apart, in engine/vex/finish.cpp, so that the others pay
// nothing for it.
#pragma once

#include "core/decoding.h"

namespace x86dec::fixups {

// Internal to each file that includes it: the other instructions and the vector forms keep apart copies.
namespace {

// The size of the decorated memory operand replaces whatever the handler wrote. A vector form may put it in
// the third operand.
template <bool Vector>
inline void ApplyMemorySize(DecodeRecord* r) {
  const SizedOperand sized =
      Vector ? SplitVectorMemSizeCode(r->State.MemSizeCode) : SplitMemSizeCode(r->State.MemSizeCode);
  if (sized.size >= kMemSizeCount) return;
  const uint32_t bits = kMemSizeBits[sized.size];
  if (bits == kKeepSize) return;
  if (Vector && sized.operand == 3) {
    r->Operand3.Size = bits;
  } else {
    RmOperand(r, sized)->Size = bits;
  }
}

struct SegmentPrefix {
  uint8_t PrefixInfo::*state;
  uint32_t segment;
};

// Search orders of the segment prefixes: operands addressed through rsp or rbp may also be overridden
// by DS; all others keep DS when no other prefix is in force.
inline constexpr SegmentPrefix kStackOrder[] = {{&PrefixInfo::FS, SEG_FS}, {&PrefixInfo::GS, SEG_GS},
                                                {&PrefixInfo::CS, SEG_CS}, {&PrefixInfo::DS, SEG_DS},
                                                {&PrefixInfo::ES, SEG_ES}, {&PrefixInfo::SS, SEG_SS}};
inline constexpr SegmentPrefix kDataOrder[] = {{&PrefixInfo::FS, SEG_FS},
                                               {&PrefixInfo::GS, SEG_GS},
                                               {&PrefixInfo::CS, SEG_CS},
                                               {&PrefixInfo::ES, SEG_ES},
                                               {&PrefixInfo::SS, SEG_SS}};

template <size_t N>
const SegmentPrefix* FirstUsed(const PrefixInfo& p, const SegmentPrefix (&order)[N]) {
  for (const SegmentPrefix& s : order) {
    if (p.*s.state == PFX_USED) return &s;
  }
  return nullptr;
}

// The segment of one memory operand. A stack-based operand takes the first segment prefix in force
// (when `overridable`) and marks that prefix ignored; any other operand keeps the prefix states.
inline void ApplySegment(DecodeRecord* r, OperandInfo* op, bool overridable) {
  const uint32_t base = op->Memory.Base;
  if (base == REG_BIT4 || base == REG_BIT5) {
    op->Segment = SEG_SS;
    if (!overridable) return;
    if (const SegmentPrefix* s = FirstUsed(r->Prefixes, kStackOrder)) {
      op->Segment = s->segment;
      r->Prefixes.*s->state = PFX_IGNORED;
    }
    return;
  }
  op->Segment = SEG_DS;
  if (const SegmentPrefix* s = FirstUsed(r->Prefixes, kDataOrder)) op->Segment = s->segment;
}

// A lock prefix applies only to an instruction that writes memory: its destination is Operand1, except
// for cmpxchg8b and cmpxchg16b, whose written memory operand is Operand2 (rdx:rax being Operand1).
inline bool WritesMemory(const DecodeRecord* r) {
  if (r->Operand1.Kind & ARG_MEMORY) return true;
  return (r->Operand2.Kind & ARG_MEMORY) && (r->Operand2.Access & ACCESS_WRITE);
}

template <bool Vector>
inline void ApplyLockAndSegments(DecodeRecord* r) {
  if (r->Prefixes.Lock == PFX_USED && !WritesMemory(r)) r->Prefixes.Lock = PFX_IGNORED;

  if (r->Instruction.CategoryCode == SET_GENERAL + KIND_STRING) {
    r->Operand1.Segment = SEG_ES;
    r->Operand2.Segment = SEG_DS;
    if (r->Operand2.Kind & ARG_MEMORY) {
      if (const SegmentPrefix* s = FirstUsed(r->Prefixes, kDataOrder)) r->Operand2.Segment = s->segment;
    }
    return;
  }
  if (r->Operand1.Kind & ARG_MEMORY) ApplySegment(r, &r->Operand1, r->Operand2.Kind != ARG_MEMORY);
  if (r->Operand2.Kind & ARG_MEMORY) ApplySegment(r, &r->Operand2, true);
  // Only the vector forms put memory in the third operand.
  if (Vector && (r->Operand3.Kind & ARG_MEMORY)) ApplySegment(r, &r->Operand3, true);
}

template <bool Vector>
void Fixups(DecodeRecord* r) {
  ApplyMemorySize<Vector>(r);
  const RexInfo& rex = r->State.Rex;
  r->Prefixes.Rex = rex;
  ApplyLockAndSegments<Vector>(r);
  const int32_t branch = r->Instruction.BranchKind;
  if (branch == BRANCH_JMP || branch == BRANCH_CALL) r->Operand1.Access = ACCESS_READ;
}

}  // namespace

}  // namespace x86dec::fixups
