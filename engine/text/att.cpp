// AT&T text: the mnemonic with its size suffix, then the operands in reverse order, registers marked
// with "%", constants with "$" and indirect branch operands with "*". Prefixes are never written.
#include "text/common.h"

namespace x86dec {

namespace {

// Size suffixes indexed by MemSizeCode 1..11; each replaces the blank that ends the mnemonic. The vector
// sizes (9, 10, 11) have none.
constexpr text::Piece kSuffixes[12] = {" ", "b ", "w ", "l ", "q ", " ", "t ", " ", " ", " ", " ", " "};

const text::Piece& SizeSuffix(const DecodeRecord* r) {
  int code = r->State.MemSizeCode;
  if (code != 0) {
    if (code > 199) code -= 100;
    if (code > 99) code -= 100;
    return kSuffixes[code >= 1 && code <= 11 ? code : 0];
  }
  if (r->Operand1.Kind == ARG_NONE) return kSuffixes[0];
  switch (r->Operand1.Size) {
    case 8:
      return kSuffixes[1];
    case 16:
      return kSuffixes[2];
    case 32:
      return kSuffixes[3];
    case 64:
      return kSuffixes[4];
    default:
      return kSuffixes[0];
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
  if ((op.Kind & ARG_MEMORY) && VECTOR_BROADCAST(r->Prefixes.Reserved)) text::AddBroadcast(t, r);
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
  const uint32_t vector = r->Prefixes.Reserved;
  if (vector != 0 && VECTOR_ROUNDING(vector) != ROUNDING_NONE) {
    text::AddRounding(t, vector);
    t.Add(", ");
  }
  const int fourth = r->State.FourthOperand;
  if (fourth != 0 && fourth < 5) {
    text::AddFourthOperand(t, r, true);
    t.Add(", ");
  }
  if (r->State.ThirdOperand) {
    if (op3.Kind & ARG_MEMORY) {
      AddOperand(t, r, op3);
    } else {
      if (op3.Kind & ARG_REGISTER) {
        t.Add('%');
      } else if (op3.Kind & ARG_CONSTANT) {
        t.Add('$');
      }
      t.AddField(op3.Text);
    }
    if (fourth >= 5) {
      t.Add(", ");
      text::AddFourthOperand(t, r, true);
    }
    if (op2.Text[0]) t.Add(", ");
  }
  if (op2.Text[0]) AddOperand(t, r, op2);
  if (op1.Text[0] && op2.Text[0]) t.Add(", ");
  if (op1.Text[0]) AddOperand(t, r, op1);
  if (vector != 0 && VECTOR_ENCODING(vector) == ENCODING_EVEX) text::AddMasking(t, vector, true);
  text::FinishText(r, t);
}

}  // namespace x86dec
