// AT&T text: the mnemonic with its size suffix, then the operands in reverse order, registers marked
// with "%", constants with "$" and indirect branch operands with "*". Prefixes are never written.
#include "text/common.h"

namespace x86dec {

namespace {

// Size suffixes indexed by MemSizeCode 1..8; each replaces the blank that ends the mnemonic.
constexpr const char* kSuffixes[9] = {" ", "b ", "w ", "l ", "q ", " ", "t ", " ", " "};

const char* SizeSuffix(const DecodeRecord* r) {
  int code = r->State.MemSizeCode;
  if (code != 0) {
    if (code > 99) code -= 100;
    return code >= 1 && code <= 8 ? kSuffixes[code] : " ";
  }
  if (r->Operand1.Kind == ARG_NONE) return " ";
  switch (r->Operand1.Size) {
    case 8:
      return "b ";
    case 16:
      return "w ";
    case 32:
      return "l ";
    case 64:
      return "q ";
    default:
      return " ";
  }
}

void AddOperand(TextSink& t, const DecodeRecord* r, const OperandInfo& op) {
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
  t.Add(op.Text);
}

}  // namespace

void BuildAttText(DecodeRecord* r) {
  TextSink t(r->Text);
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
    t.Add(op3.Text);
    if (op2.Text[0]) t.Add(", ");
  }
  if (op2.Text[0]) AddOperand(t, r, op2);
  if (op1.Text[0] && op2.Text[0]) t.Add(", ");
  if (op1.Text[0]) AddOperand(t, r, op1);
  text::FinishText(r, t);
}

}  // namespace x86dec
