// AT&T text: the mnemonic with its size suffix, then the operands in reverse order, registers marked
// with "%", constants with "$" and indirect branch operands with "*". Prefixes are never written.
// Templates on Vector: the vector forms (PrefixInfo.Reserved nonzero) also have memory sizes of 256 and 512
// bits and memory in the third operand, a fourth operand and the EVEX decorations. The vector variant is
// instantiated apart, in engine/vex/finish.cpp, so that the others pay nothing for it.
#pragma once

#include "text/common.h"

namespace x86dec::att_text {

// Internal to each file that includes it: the other instructions and the vector forms keep apart copies.
namespace {

// Size suffixes indexed by MemSizeCode 1..11; each replaces the blank that ends the mnemonic. The vector
// sizes (9, 10, 11) have none.
inline constexpr text::Piece kSuffixes[12] = {" ",  "b ", "w ", "l ", "q ", " ",
                                              "t ", " ",  " ",  " ",  " ",  " "};

template <bool Vector>
inline const text::Piece& SizeSuffix(const DecodeRecord* r) {
  int code = r->State.MemSizeCode;
  if (code != 0) {
    if (Vector && code > 199) code -= 100;
    if (code > 99) code -= 100;
    return kSuffixes[code >= 1 && code <= (Vector ? 11 : 8) ? code : 0];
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

// An operand with its decoration; `vector` is PrefixInfo.Reserved of a vector form (an EVEX broadcast
// follows memory).
template <bool Vector>
inline void AddOperand(text::Line& t, const DecodeRecord* r, const OperandInfo& op, uint32_t vector) {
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
  if (Vector && VECTOR_BROADCAST(vector) && (op.Kind & ARG_MEMORY)) text::AddBroadcast(t, r);
}

// The operands of a vector form before the second: an EVEX rounding, the fourth operand, the third
// (memory there too), the is4 register after a third memory operand (FMA4), and the separator.
inline void AddVectorOperands(text::Line& t, const DecodeRecord* r, uint32_t vector) {
  const OperandInfo& op3 = r->Operand3;
  if (VECTOR_ROUNDING(vector) != ROUNDING_NONE) {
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
      AddOperand<true>(t, r, op3, vector);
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
    if (r->Operand2.Text[0]) t.Add(", ");
  }
}

template <bool Vector>
inline void BuildText(DecodeRecord* r) {
  text::Line t(r->Text);
  text::AddMnemonicStem(t, r);
  if (r->Instruction.MnemonicText[0]) t.Add(SizeSuffix<Vector>(r));
  text::AddTabulation(t, r);

  const OperandInfo& op1 = r->Operand1;
  const OperandInfo& op2 = r->Operand2;
  const OperandInfo& op3 = r->Operand3;
  // Only the vector forms have memory in the third operand, a fourth operand and decorations.
  const uint32_t vector = Vector ? r->Prefixes.Reserved : 0;
  if (Vector) {
    AddVectorOperands(t, r, vector);
  } else if (r->State.ThirdOperand) {
    if (op3.Kind & ARG_REGISTER) {
      t.Add('%');
    } else if (op3.Kind & ARG_CONSTANT) {
      t.Add('$');
    }
    t.AddField(op3.Text);
    if (op2.Text[0]) t.Add(", ");
  }
  if (op2.Text[0]) AddOperand<Vector>(t, r, op2, vector);
  if (op1.Text[0] && op2.Text[0]) t.Add(", ");
  if (op1.Text[0]) AddOperand<Vector>(t, r, op1, vector);
  if (Vector) text::AddMasking(t, vector, true);
  text::FinishText(r, t);
}

}  // namespace

}  // namespace x86dec::att_text
