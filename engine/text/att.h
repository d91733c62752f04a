// AT&T text: the mnemonic with its size suffix, then the operands in reverse order, registers marked
// with "%", constants with "$" and indirect branch operands with "*". Prefixes are never written.
// Templates on Vector: the vector forms (PrefixInfo.Reserved nonzero) also have memory in the third
// operand, a fourth operand and the EVEX decorations. The vector variant is instantiated apart, in
// engine/vex/finish.cpp, so that the others pay nothing for it.
#pragma once

#include "text/common.h"

namespace x86dec::att_text {

// Internal to each file that includes it: the other instructions and the vector forms keep apart copies.
namespace {

// Size suffixes indexed by MemSize; each replaces the blank that ends the mnemonic.
constexpr auto kSuffixes = text::SizeColumn(&MemSizeRow::att);

// The suffix of the decorated memory operand's size (any code set, even one that decorates no operand);
// without one, the suffix of the first operand's size.
template <bool Vector>
const text::Piece& SizeSuffix(const DecodeRecord* r) {
  const int32_t code = r->State.MemSizeCode;
  // A broadcast ({1to16}) says the element size itself.
  if (Vector && VECTOR_BROADCAST(r->Prefixes.Reserved)) return kSuffixes[kNoMemSize];
  if (code != 0) {
    return kSuffixes[MemSizeIndex((Vector ? SplitVectorMemSizeCode(code) : SplitMemSizeCode(code)).size)];
  }
  if (r->Operand1.Kind == ARG_NONE) return kSuffixes[kNoMemSize];
  // A vector form takes no suffix from an opmask register.
  if (Vector && !(r->Operand1.Kind & REGCLASS_GENERAL)) return kSuffixes[kNoMemSize];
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

// An operand with its decoration; a vector form's EVEX broadcast after memory (`vector` is its
// PrefixInfo.Reserved).
template <bool Vector, class Out>
void AddOperand(Out& t, const DecodeRecord* r, const OperandInfo& op, uint32_t vector) {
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

// The operands of a vector form before the second: the fourth operand, the third (memory there too), the
// is4 register after a third memory operand (FMA4), and the separator; an EVEX rounding or {sae} before the
// last register operand (after an immediate), the reverse of its Intel place.
template <class Out>
inline void AddVectorOperands(Out& t, const DecodeRecord* r, uint32_t vector) {
  const OperandInfo& op3 = r->Operand3;
  const uint8_t fourth = r->State.FourthOperand;
  const bool thirdImmediate = r->State.ThirdOperand && (op3.Kind & ARG_CONSTANT);
  bool rounding = VECTOR_ROUNDING(vector) != ROUNDING_NONE;
  auto addRounding = [&] {
    text::AddRounding(t, vector);
    t.Add(", ");
    rounding = false;
  };
  if (rounding && !thirdImmediate && fourth != kFourthImmediate) addRounding();
  if (FourthAfterThird(fourth)) {
    text::AddFourthOperand(t, r, true);
    t.Add(", ");
    if (rounding && !thirdImmediate) addRounding();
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
    if (FourthBeforeThird(fourth)) {
      t.Add(", ");
      text::AddFourthOperand(t, r, true);
    }
    if (r->Operand2.Text[0]) t.Add(", ");
    if (rounding) addRounding();
  }
}

template <bool Vector, class Out>
void WriteText(DecodeRecord* r, Out& t) {
  text::AddMnemonicStem(t, r);
  if (r->Instruction.MnemonicText[0]) t.Add(SizeSuffix<Vector>(r));
  text::AddTabulation(t, r);

  const OperandInfo& op1 = r->Operand1;
  const OperandInfo& op2 = r->Operand2;
  const OperandInfo& op3 = r->Operand3;
  const uint32_t vector = Vector ? r->Prefixes.Reserved : 0;
  if (Vector) {
    AddVectorOperands(t, r, vector);
  } else if (r->State.ThirdOperand) {
    if (r->State.FourthOperand) [[unlikely]] {  // insertq's second immediate, written first
      text::AddFourthOperand(t, r, true);
      t.Add(", ");
    }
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

}  // namespace x86dec::att_text
