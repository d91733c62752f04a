// Pieces shared by the Intel-family and the AT&T text builders.
#pragma once

#include "core/decoding.h"

namespace x86dec::text {

// Segment texts indexed by SEG_* code.
inline constexpr const char* kSegmentTexts[7] = {"??:", "es:", "ds:", "fs:", "gs:", "cs:", "ss:"};

inline const char* SegmentText(uint32_t segment) { return kSegmentTexts[segment < 7 ? segment : 0]; }

// The segment written before a memory operand: its own segment when segments are shown, "fs:" when only
// an FS prefix was seen, otherwise nothing.
inline const char* SegmentPart(const DecodeRecord* r, const OperandInfo& op) {
  if (r->State.SegmentDisplay != 0) return SegmentText(op.Segment);
  if (r->State.FsOverride != 0) return "fs:";
  return "";
}

// The mnemonic without its trailing blank; a mnemonic that fills its whole field has none.
inline void AddMnemonicStem(TextSink& t, const DecodeRecord* r) {
  char stem[sizeof r->Instruction.MnemonicText];
  uint32_t n = CopyText(stem, r->Instruction.MnemonicText);
  if (n > 0 && stem[n - 1] == ' ') stem[n - 1] = 0;
  t.Add(stem);
}

// Tabulation: pad the text to 11 characters, or by one blank when it is already longer.
inline void AddTabulation(TextSink& t, const DecodeRecord* r) {
  if (r->State.TabOption != 1) return;
  uint32_t n = t.Length();
  if (n > 10) {
    t.Add(' ');
    return;
  }
  for (; n < 11; ++n) t.Add(' ');
}

// Ends the text: everything after the NUL is zero, so the whole field depends only on the decode.
inline void FinishText(DecodeRecord* r, const TextSink& t) {
  const uint32_t n = t.Length();
  std::memset(r->Text + n, 0, sizeof r->Text - n);
}

}  // namespace x86dec::text
