// Intel-family text: prefixes, mnemonic, optional tabulation, then the operands in Intel order with the
// size keywords and segment placement of SYNTAX_INTEL, SYNTAX_INTEL_SHORT or SYNTAX_INTEL_BARE.
#include "text/common.h"

namespace x86dec {

namespace {

// The size keywords of the three syntaxes, indexed by MemSize.
constexpr auto kIntelKeywords = text::SizeColumn(&MemSizeRow::intel);
constexpr auto kBareKeywords = text::SizeColumn(&MemSizeRow::bare);
constexpr auto kShortKeywords = text::SizeColumn(&MemSizeRow::shortForm);

// A memory operand with its size keyword, segment and brackets.
void AddMemoryOperand(text::Line& t, const DecodeRecord* r, const OperandInfo& op, MemSize size) {
  const int syntax = r->State.SyntaxCode;
  const size_t index = MemSizeIndex(size);
  const text::Piece& segment = text::SegmentPart(r, op);
  if (syntax == static_cast<int>(SYNTAX_INTEL_BARE)) {
    t.Add(kBareKeywords[index]);
    t.Add('[');
    if (segment.length != 0) t.Add(segment);
  } else {
    t.Add(syntax == static_cast<int>(SYNTAX_INTEL) ? kIntelKeywords[index] : kShortKeywords[index]);
    if (segment.length != 0) t.Add(segment);
    t.Add('[');
  }
  t.AddField(op.Text);
  t.Add(']');
}

}  // namespace

void BuildIntelText(DecodeRecord* r) {
  text::Line t(r->Text);
  const PrefixInfo& p = r->Prefixes;
  if (p.Repne == PFX_USED) t.Add("repne ");
  if (p.Rep == PFX_USED) t.Add("rep ");
  if (p.Lock == PFX_USED) t.Add("lock ");
  text::AddMnemonicAndBlank(t, r);
  text::AddTabulation(t, r);

  // The code is split where each operand is written (one value stays live across the first operand).
  const int32_t code = r->State.MemSizeCode;
  if (const SizedOperand first = SplitMemSizeCode(code); first.operand == 1) {
    AddMemoryOperand(t, r, r->Operand1, first.size);
  } else {
    t.AddField(r->Operand1.Text);
  }
  if (r->Operand1.Text[0] && r->Operand2.Text[0]) t.Add(", ");
  if (const SizedOperand second = SplitMemSizeCode(code); second.operand == 2) {
    AddMemoryOperand(t, r, r->Operand2, second.size);
  } else {
    t.AddField(r->Operand2.Text);
  }
  if (r->State.ThirdOperand) {
    t.Add(", ");
    t.AddField(r->Operand3.Text);
  }
  text::FinishText(r, t);
}

}  // namespace x86dec
