// Intel-family text: prefixes, mnemonic, optional tabulation, then the operands in Intel order with the
// size keywords and segment placement of SYNTAX_INTEL, SYNTAX_INTEL_SHORT or SYNTAX_INTEL_BARE.
#include "text/common.h"

namespace x86dec {

namespace {

// Size keywords indexed by MemSizeCode 1..8 (index 0 unused).
constexpr const char* kIntelKeywords[9] = {"",  "byte ptr ",  "word ptr ",  "dword ptr ", "qword ptr ",
                                           " ", "tbyte ptr ", "fword ptr ", "dqword ptr "};
constexpr const char* kBareKeywords[9] = {"", "byte ", "word ", "dword ", "qword ", " ", "tword ", " ", " "};
constexpr const char* kShortKeywords[9] = {"", "b ", "w ", "d ", "q ", " ", "t ", " ", " "};

// A memory operand with its size keyword, segment and brackets; `code` is 1..98.
void AddMemoryOperand(TextSink& t, const DecodeRecord* r, const OperandInfo& op, int code) {
  const int syntax = r->State.SyntaxCode;
  const int index = code <= 8 ? code : 0;
  const char* segment = text::SegmentPart(r, op);
  if (syntax == static_cast<int>(SYNTAX_INTEL_BARE)) {
    t.Add(kBareKeywords[index]);
    t.Add('[');
    t.Add(segment);
  } else {
    t.Add(syntax == static_cast<int>(SYNTAX_INTEL) ? kIntelKeywords[index] : kShortKeywords[index]);
    t.Add(segment);
    t.Add('[');
  }
  t.Add(op.Text);
  t.Add(']');
}

}  // namespace

void BuildIntelText(DecodeRecord* r) {
  TextSink t(r->Text);
  const PrefixInfo& p = r->Prefixes;
  if (p.Repne == PFX_USED) t.Add("repne ");
  if (p.Rep == PFX_USED) t.Add("rep ");
  if (p.Lock == PFX_USED) t.Add("lock ");
  text::AddMnemonicStem(t, r);
  if (r->Instruction.MnemonicText[0]) t.Add(' ');
  text::AddTabulation(t, r);

  const int code = r->State.MemSizeCode;
  if (code >= 1 && code <= 98) {
    AddMemoryOperand(t, r, r->Operand1, code);
  } else {
    t.Add(r->Operand1.Text);
  }
  if (r->Operand1.Text[0] && r->Operand2.Text[0]) t.Add(", ");
  if (code >= 101 && code <= 198) {
    AddMemoryOperand(t, r, r->Operand2, code - 100);
  } else {
    t.Add(r->Operand2.Text);
  }
  if (r->State.ThirdOperand) {
    t.Add(", ");
    t.Add(r->Operand3.Text);
  }
  text::FinishText(r, t);
}

}  // namespace x86dec
