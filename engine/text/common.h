// Pieces shared by the Intel-family and the AT&T text builders.
#pragma once

#include <bit>

#include "core/decoding.h"

namespace x86dec::text {

// A short constant text kept with its length in a 16-byte slot, for the tables of keywords, suffixes and
// segments.
struct Piece {
  char text[16];
  uint32_t length;
  template <size_t N>
  constexpr Piece(const char (&s)[N]) : text{}, length(N - 1) {  // NOLINT: implicit, for table rows
    static_assert(N <= sizeof text);
    for (size_t i = 0; i + 1 < N; ++i) text[i] = s[i];
  }
};

// The line being built. Every piece a builder adds is bounded (literals of at most 11 characters, record
// text fields up to their size), so the line is built in a scratch buffer longer than any line can grow,
// without a bound check per character; FinishText then keeps its first 63 characters, exactly what
// appending to Text with a cut at 63 would keep.
class Line {
 public:
  // A literal: its length is known, so it is copied whole.
  template <size_t N>
  void Add(const char (&literal)[N]) {
    std::memcpy(end_, literal, N - 1);
    end_ += N - 1;
  }
  // A text of a table, copied as its whole 16-byte slot.
  void Add(const Piece& piece) {
    std::memcpy(end_, piece.text, sizeof piece.text);
    end_ += piece.length;
  }
  void Add(char c) { *end_++ = c; }
  // A text field of the record, copied eight bytes at a time: the whole field may be read, and the bytes
  // written past its NUL lie inside the buffer and are overwritten or cut off.
  template <size_t N>
  void AddField(const char (&field)[N]) {
    static_assert(N % 8 == 0);
    if constexpr (std::endian::native == std::endian::little) {
      for (size_t i = 0; i < N; i += 8) {
        uint64_t word;
        std::memcpy(&word, field + i, 8);
        std::memcpy(end_, &word, 8);
        // The lowest set bit marks the first NUL byte exactly (borrows only reach the bytes above it).
        const uint64_t zero = (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
        if (zero != 0) {
          end_ += std::countr_zero(zero) >> 3;
          return;
        }
        end_ += 8;
      }
    } else {
      for (size_t i = 0; i < N && field[i]; ++i) *end_++ = field[i];
    }
  }
  // Drops the last character when it is a blank.
  void DropTrailingBlank() {
    if (end_ != buf_ && end_[-1] == ' ') --end_;
  }
  uint32_t Length() const { return static_cast<uint32_t>(end_ - buf_); }
  // Text = the first 63 characters, the rest of the field zero.
  void CopyTo(char (&text)[64]) {
    std::memset(end_, 0, 64);
    std::memcpy(text, buf_, 64);
    text[63] = 0;
  }

 private:
  // The longest line: prefixes (15), mnemonic (16), tabulation (11), three operand fields (3 x 32), two
  // size keywords (2 x 11), two segments (2 x 4), brackets, separators and marks (16); then room for a
  // 16-byte write past the end and for the 64 bytes CopyTo clears.
  static constexpr size_t kLongest = 15 + 16 + 11 + 3 * 32 + 2 * 11 + 2 * 4 + 16;
  char buf_[kLongest + 16 + 64];
  char* end_ = buf_;
};



// Segment texts indexed by SEG_* code.
inline constexpr Piece kSegmentTexts[7] = {"??:", "es:", "ds:", "fs:", "gs:", "cs:", "ss:"};
inline constexpr Piece kNoText = "";

inline const Piece& SegmentText(uint32_t segment) { return kSegmentTexts[segment < 7 ? segment : 0]; }

// The segment written before a memory operand: its own segment when segments are shown, "fs:" when only
// an FS prefix was seen, otherwise nothing.
inline const Piece& SegmentPart(const DecodeRecord* r, const OperandInfo& op) {
  if (r->State.SegmentDisplay != 0) return SegmentText(op.Segment);
  if (r->State.FsOverride != 0) return kSegmentTexts[SEG_FS];
  return kNoText;
}

// The mnemonic without its trailing blank; a mnemonic that fills its whole field has none.
inline void AddMnemonicStem(Line& t, const DecodeRecord* r) {
  t.AddField(r->Instruction.MnemonicText);
  t.DropTrailingBlank();
}

// Tabulation: pad the text to 11 characters, or by one blank when it is already longer.
inline void AddTabulation(Line& t, const DecodeRecord* r) {
  if (r->State.TabOption != 1) return;
  uint32_t n = t.Length();
  if (n > 10) {
    t.Add(' ');
    return;
  }
  for (; n < 11; ++n) t.Add(' ');
}

// Ends the text: everything after the NUL is zero, so the whole field depends only on the decode.
inline void FinishText(DecodeRecord* r, Line& t) { t.CopyTo(r->Text); }

}  // namespace x86dec::text
