// Intel-family text: prefixes, mnemonic, optional tabulation, then the operands in Intel order with the
// size keywords and segment placement of SYNTAX_INTEL, SYNTAX_INTEL_SHORT or SYNTAX_INTEL_BARE.
// Templates on Vector: the vector forms (PrefixInfo.Reserved nonzero) also have memory in the third
// operand, a fourth operand and the EVEX decorations. The vector variant is instantiated apart, in
// engine/vex/finish.cpp, so that the others pay nothing for it.
#pragma once

#include "text/common.h"

namespace x86dec::intel_text {

// Internal to each file that includes it: the other instructions and the vector forms keep apart copies.
namespace {

// The size keywords of the three syntaxes, indexed by MemSize.
constexpr auto kIntelKeywords = text::SizeColumn(&MemSizeRow::intel);
constexpr auto kBareKeywords = text::SizeColumn(&MemSizeRow::bare);
constexpr auto kShortKeywords = text::SizeColumn(&MemSizeRow::shortForm);

// Whether a register operand of the text implies the size of the memory operand `memory`: in a vector form
// any register (its mnemonic and register widths fix the memory size), elsewhere a register of that size.
template <bool Vector>
bool SizeImplied(const DecodeRecord* r, const OperandInfo& memory) {
  for (const OperandInfo* op : {&r->Operand1, &r->Operand2, &r->Operand3}) {
    if (!(op->Kind & ARG_REGISTER) || op->Text[0] == 0) continue;
    if (Vector || op->Size == memory.Size) return true;
  }
  return false;
}

// A memory operand with its size keyword, segment and brackets; a vector form's EVEX broadcast after them
// (`vector` is its PrefixInfo.Reserved). Under DECODE_MODERN a keyword that is only a blank (a size without
// a keyword of its own: fsave's state area) is left out, so that no double blank follows the mnemonic.
template <bool Vector, class Out>
void AddMemoryOperand(Out& t, const DecodeRecord* r, const OperandInfo& op, MemSize size, uint32_t vector) {
  const int syntax = r->State.SyntaxCode;
  const size_t index = MemSizeIndex(size);
  const text::Piece& segment = text::SegmentPart(r, op);
  const text::Piece& keyword = syntax == static_cast<int>(SYNTAX_INTEL_BARE) ? kBareKeywords[index]
                               : syntax == static_cast<int>(SYNTAX_INTEL)    ? kIntelKeywords[index]
                                                                             : kShortKeywords[index];
  bool withKeyword = true;
  if (keyword.length == 1 && IsModern(r)) withKeyword = false;
  if constexpr (Out::kWide) {
    if (t.DropsKeywords() && SizeImplied<Vector>(r, op)) withKeyword = false;
  }
  if (syntax == static_cast<int>(SYNTAX_INTEL_BARE)) {
    if (withKeyword) t.Add(keyword);
    t.Add('[');
    if (segment.length != 0) t.Add(segment);
  } else {
    if (withKeyword) t.Add(keyword);
    if (segment.length != 0) t.Add(segment);
    t.Add('[');
  }
  t.AddField(op.Text);
  t.Add(']');
  if (Vector && VECTOR_BROADCAST(vector)) text::AddBroadcast(t, r);
}

// The operands of a vector form from the third on: the is4 register before a memory operand in the third
// place (FMA4), the third operand (memory there too), the fourth, and an EVEX rounding or {sae}, which
// follows the last register operand (before an immediate).
template <class Out>
inline void AddVectorOperands(Out& t, const DecodeRecord* r, SizedOperand sized, uint32_t vector) {
  const uint8_t fourth = r->State.FourthOperand;
  bool rounding = VECTOR_ROUNDING(vector) != ROUNDING_NONE;
  auto addRounding = [&] {
    t.Add(", ");
    text::AddRounding(t, vector);
    rounding = false;
  };
  if (r->State.ThirdOperand) {
    if (rounding && (r->Operand3.Kind & ARG_CONSTANT)) addRounding();
    t.Add(", ");
    if (FourthBeforeThird(fourth)) {
      text::AddFourthOperand(t, r, false);
      t.Add(", ");
    }
    if (sized.operand == 3) {
      AddMemoryOperand<true>(t, r, r->Operand3, sized.size, vector);
    } else {
      t.AddField(r->Operand3.Text);
    }
  }
  if (FourthAfterThird(fourth)) {
    if (rounding && fourth == kFourthImmediate) addRounding();
    t.Add(", ");
    text::AddFourthOperand(t, r, false);
  }
  if (rounding) addRounding();
}

template <bool Vector, class Out>
void WriteText(DecodeRecord* r, Out& t) {
  const PrefixInfo& p = r->Prefixes;
  if (p.Repne == PFX_USED) t.Add("repne ");
  if (p.Rep == PFX_USED) t.Add("rep ");
  if (p.Lock == PFX_USED) t.Add("lock ");
  text::AddMnemonicAndBlank(t, r);
  text::AddTabulation(t, r);

  const uint32_t vector = Vector ? p.Reserved : 0;
  // The code is split where each operand is written (one value stays live across the first operand).
  const int32_t code = r->State.MemSizeCode;
  const auto split = [code] { return Vector ? SplitVectorMemSizeCode(code) : SplitMemSizeCode(code); };
  if (const SizedOperand first = split(); first.operand == 1) {
    AddMemoryOperand<Vector>(t, r, r->Operand1, first.size, vector);
  } else {
    t.AddField(r->Operand1.Text);
  }
  if (Vector) text::AddMasking(t, vector, false);
  if (r->Operand1.Text[0] && r->Operand2.Text[0]) t.Add(", ");
  if (const SizedOperand second = split(); second.operand == 2) {
    AddMemoryOperand<Vector>(t, r, r->Operand2, second.size, vector);
  } else {
    t.AddField(r->Operand2.Text);
  }
  if (Vector) {
    AddVectorOperands(t, r, split(), vector);
  } else if (r->State.ThirdOperand) {
    t.Add(", ");
    t.AddField(r->Operand3.Text);
    if (r->State.FourthOperand) [[unlikely]] {  // insertq's second immediate
      t.Add(", ");
      text::AddFourthOperand(t, r, false);
    }
  }
}

template <bool Vector>
void BuildText(DecodeRecord* r) {
  text::Line t(r->Text);
  WriteText<Vector>(r, t);
  if (!t.Finish()) [[unlikely]] {
    text::ShortenedText(r, [r](text::WideLine& wide) { WriteText<Vector>(r, wide); });
  }
}

}  // namespace

}  // namespace x86dec::intel_text
