// AT&T text: the mnemonic with its size suffix, then the operands in reverse order, registers marked
// with "%", constants with "$" and indirect branch operands with "*". Prefixes are never written.
#include "text/common.h"

namespace x86dec {

namespace {

// Size suffixes indexed by MemSize; each replaces the blank that ends the mnemonic.
constexpr auto kSuffixes = text::SizeColumn(&MemSizeRow::att);

// The suffix of the decorated memory operand's size (any code set, even one that decorates no operand);
// without one, the suffix of the first operand's size.
const text::Piece& SizeSuffix(const DecodeRecord* r) {
  const int32_t code = r->State.MemSizeCode;
  if (code != 0) return kSuffixes[MemSizeIndex(SplitMemSizeCode(code).size)];
  if (r->Operand1.Kind == ARG_NONE) return kSuffixes[kNoMemSize];
  switch (r->Operand1.Size) {
    case 8:
      return kSuffixes[kByte];
    case 16:
      return kSuffixes[kWord];
    case 32:
      return kSuffixes[kDword];
    case 64:
      return kSuffixes[kQword];
    default:
      return kSuffixes[kNoMemSize];
  }
}

void AddOperand(text::Line& t, const DecodeRecord* r, const OperandInfo& op) {
  if (op.Kind & ARG_CONSTANT) {
    t.Add('$');
  } else {
    if (r->Instruction.BranchKind != 0) t.Add('*');
    if (op.Kind & ARG_REGISTER) {
      t.Add('%');
    } else if (r->State.SegmentDisplay != 0 || r->State.FsOverride != 0) {
      t.Add('%');
      t.Add(text::SegmentPart(r, op));
    }
  }
  t.AddField(op.Text);
}

}  // namespace

void BuildAttText(DecodeRecord* r) {
  text::Line t(r->Text);
  text::AddMnemonicStem(t, r);
  if (r->Instruction.MnemonicText[0]) t.Add(SizeSuffix(r));
  text::AddTabulation(t, r);

  const OperandInfo& op1 = r->Operand1;
  const OperandInfo& op2 = r->Operand2;
  const OperandInfo& op3 = r->Operand3;
  if (r->State.ThirdOperand) {
    if (op3.Kind & ARG_REGISTER) {
      t.Add('%');
    } else if (op3.Kind & ARG_CONSTANT) {
      t.Add('$');
    }
    t.AddField(op3.Text);
    if (op2.Text[0]) t.Add(", ");
  }
  if (op2.Text[0]) AddOperand(t, r, op2);
  if (op1.Text[0] && op2.Text[0]) t.Add(", ");
  if (op1.Text[0]) AddOperand(t, r, op1);
  text::FinishText(r, t);
}

}  // namespace x86dec
