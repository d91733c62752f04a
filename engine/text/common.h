// Pieces shared by the Intel-family and the AT&T text builders.
#pragma once

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <cstdint>
#include <cstring>

#include "core/memory_sizes.h"
#include "core/names.h"
#include "core/vector_state.h"
#include "text/builders.h"

namespace x86dec::text {

// A short constant text kept with its length in a 16-byte slot, for the tables of keywords, suffixes and
// segments.
struct Piece {
  char text[16] = {};
  uint32_t length = 0;
  constexpr Piece() = default;
  template <size_t N>
  constexpr Piece(const char (&s)[N]) : text{}, length(N - 1) {  // NOLINT: implicit, for table rows
    static_assert(N <= sizeof text);
    for (size_t i = 0; i + 1 < N; ++i) text[i] = s[i];
  }
  // A text of a constant table, made at compile time (a text of 16 characters or more stops the build).
  consteval explicit Piece(const char* s) : text{}, length(0) {
    for (; s[length] != 0; ++length) {
      if (length + 1 >= sizeof text) PieceTooLong();
      text[length] = s[length];
    }
  }

 private:
  static void PieceTooLong() {}  // not constexpr: reaching it stops the build
};

// One column of the memory-size table as pieces, indexed by MemSize (MemSizeIndex).
consteval std::array<Piece, kMemSizeCount> SizeColumn(const char* MemSizeRow::*column) {
  std::array<Piece, kMemSizeCount> pieces{};
  for (size_t i = 0; i < kMemSizeCount; ++i) pieces[i] = Piece(kMemSizes[i].*column);
  return pieces;
}

// The line being built, straight into the record's Text. Pieces are copied whole (a literal by its known
// length, a table text or eight bytes of a text field at a time) wherever the copy stays inside Text;
// near its end they go character by character, so that Text keeps exactly the first 63 characters of the
// line. A whole-width copy may leave bytes past the end of the line, always within 16 bytes of it: Finish
// clears them, and the rest of Text was cleared at the start.
class Line {
 public:
  explicit Line(char (&text)[64]) : text_(text), end_(text) {
    const uint64_t zero[2] = {0, 0};
    for (size_t i = 0; i < 64; i += 16) std::memcpy(text + i, zero, 16);
  }
  // A literal of at most 15 characters: its length is known.
  template <size_t N>
  void Add(const char (&literal)[N]) {
    static_assert(N <= 16);
    if (end_ + (N - 1) <= text_ + 64) {
      std::memcpy(end_, literal, N - 1);
      end_ += N - 1;
    } else {
      AddSlowly(literal, N - 1);
    }
  }
  // A text of a table, copied as its whole 16-byte slot.
  void Add(const Piece& piece) {
    if (end_ + sizeof piece.text <= text_ + 64) {
      std::memcpy(end_, piece.text, sizeof piece.text);
      end_ += piece.length;
    } else {
      AddSlowly(piece.text, piece.length);
    }
  }
  void Add(char c) {
    if (end_ < text_ + kLast) *end_++ = c;
  }
  // A text field of the record, up to its NUL: the whole field may be read, CHUNK (16 or 8) bytes at a
  // time. Eight suits a field written a moment ago as whole 8-byte words (or a 16-byte copy): a load no
  // wider than the store that wrote it is taken straight from that store, while a wider one has to wait
  // until the stores have reached the cache.
  template <size_t Chunk = 16, size_t N>
  [[gnu::always_inline]] void AddField(const char (&field)[N]) {
    static_assert(N % 8 == 0 && (Chunk == 16 || Chunk == 8));
    if (field[0] == 0) return;
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time where they fit, the NUL found by one compare.
    for (; Chunk == 16 && i < N && end_ + 16 <= text_ + 64; i += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(end_), chunk);
      const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_setzero_si128())));
      if (zeros != 0) {
        end_ += std::countr_zero(zeros);
        return;
      }
      end_ += 16;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
      for (; i < N && end_ + 8 <= text_ + 64; i += 8) {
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
    }
    for (; i < N && field[i] != 0 && end_ < text_ + kLast; ++i) *end_++ = field[i];
  }
  // Drops the last character when it is a blank.
  void DropTrailingBlank() {
    if (end_ != text_ && end_[-1] == ' ') --end_;
  }
  uint32_t Length() const { return static_cast<uint32_t>(end_ - text_); }
  char Last() const { return end_ != text_ ? end_[-1] : 0; }
  // Ends the text at 63 characters at most; everything after its NUL is zero.
  void Finish() {
    if (end_ > text_ + kLast) end_ = text_ + kLast;
    if (end_ + 16 <= text_ + 64) {
      const uint64_t zero[2] = {0, 0};
      std::memcpy(end_, zero, 16);
    } else {
      for (char* p = end_; p < text_ + 64; ++p) *p = 0;
    }
  }

 private:
  static constexpr size_t kLast = 63;  // where the NUL of a full Text stands

  void AddSlowly(const char* s, size_t n) {
    for (size_t i = 0; i < n && end_ < text_ + kLast; ++i) *end_++ = s[i];
  }

  char* const text_;
  char* end_;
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

// Mnemonics longer than MnemonicText holds: Text gets them whole. MnemonicText keeps the first 15
// characters, by which a builder finds the rest here.
struct LongMnemonic {
  char head[16];     // the first 15 characters, as MnemonicText holds them
  const char* tail;  // the characters after them
};
inline constexpr LongMnemonic kLongMnemonics[] = {
    {"vaeskeygenassis", "t"},
    {"vgf2p8affineinv", "qb"},
    {"gf2p8affineinvq", "b"},
};

// The rest of a mnemonic that fills MnemonicText, or "" (aeskeygenassist, exactly 15 characters, is whole).
inline const char* MnemonicTail(const DecodeRecord* r) {
  const char* m = r->Instruction.MnemonicText;
  if (m[14] == 0 || m[14] == ' ') return "";
  for (const LongMnemonic& l : kLongMnemonics)
    if (std::memcmp(l.head, m, 15) == 0) return l.tail;
  return "";
}
inline void AddText(Line& t, const char* s) {
  while (*s) t.Add(*s++);
}

// The mnemonic without its trailing blank; a mnemonic that fills its whole field has none.
// (MnemonicText was stored as 8-byte words or as one 16-byte copy: it is read in 8-byte words.)
inline void AddMnemonicStem(Line& t, const DecodeRecord* r) {
  if (r->Instruction.MnemonicText[0] == 0) return;  // nothing to add, and no blank of a prefix to drop
  t.AddField<8>(r->Instruction.MnemonicText);
  if (t.Last() != ' ') AddText(t, MnemonicTail(r));
  t.DropTrailingBlank();
}

// The mnemonic followed by one blank: its own, or one added when the mnemonic fills its whole field.
inline void AddMnemonicAndBlank(Line& t, const DecodeRecord* r) {
  if (r->Instruction.MnemonicText[0] == 0) return;
  t.AddField<8>(r->Instruction.MnemonicText);
  if (t.Last() != ' ') {
    AddText(t, MnemonicTail(r));
    t.Add(' ');
  }
}

// ---- Vector forms -------------------------------------------------------------------------------------
// The fourth operand of the vector forms (FourthOperandCode, core/vector_state.h): the immediate byte, or
// the register in its bits 7-4 (bit 7 ignored outside 64-bit code), after the third operand or, with FMA4's
// W1, whose memory operand comes last, before it; and the second immediate byte of a legacy form (insertq).
inline void AddFourthOperand(Line& t, const DecodeRecord* r, bool att) {
  const uint8_t kind = r->State.FourthOperand;
  const uint64_t imm = (r->Instruction.ImmediateValue >> (kind == kFourthSecondImmediate ? 8 : 0)) & 0xFF;
  if (kind == kFourthImmediate || kind == kFourthSecondImmediate) {
    if (att) t.Add('$');
    char digits[20];
    FormatNumber(r, digits, kHex2, imm);
    AddText(t, digits);
    return;
  }
  const int number = static_cast<int>(imm >> 4) & (r->State.ArchMode == 64 ? 15 : 7);
  if (att) t.Add('%');
  t.AddField(VectorName(number, FourthRegisterBits(kind)).text);
}

// The fifth operand of vpermil2ps and vpermil2pd: the immediate's bits 3-0 (the m2z selector), after the
// register in its bits 7-4.
inline void AddFifthOperand(Line& t, const DecodeRecord* r, bool att) {
  if (att) t.Add('$');
  char digits[20];
  FormatNumber(r, digits, kHex2, r->Instruction.ImmediateValue & 0x0F);
  AddText(t, digits);
}

// EVEX decorations, from the vector fields of PrefixInfo.Reserved: the opmask and zeroing of the
// destination (Intel " {k1}{z}", AT&T "{%k1}{z}"), the broadcast of a memory operand ("{1to16}") and the
// rounding or suppress-all-exceptions of a register form ("{rn-sae}", "{sae}").
inline void AddMasking(Line& t, uint32_t vector, bool att) {
  const uint32_t mask = VECTOR_MASK(vector);
  if (mask == 0 && !VECTOR_ZEROING(vector)) return;
  if (!att) t.Add(' ');
  if (mask != 0) {
    if (att) {
      t.Add("{%k");
    } else {
      t.Add("{k");
    }
    t.Add(static_cast<char>('0' + mask));
    t.Add('}');
  }
  if (VECTOR_ZEROING(vector)) t.Add("{z}");
}
inline void AddBroadcast(Line& t, const DecodeRecord* r) {
  const uint32_t n = 1u << VECTOR_BROADCAST_LOG2(r->Prefixes.Reserved);
  t.Add("{1to");
  if (n >= 10) t.Add(static_cast<char>('0' + n / 10));
  t.Add(static_cast<char>('0' + n % 10));
  t.Add('}');
}
inline void AddRounding(Line& t, uint32_t vector) {
  static constexpr Piece kRounding[6] = {"", "{rn-sae}", "{rd-sae}", "{ru-sae}", "{rz-sae}", "{sae}"};
  const uint32_t rounding = VECTOR_ROUNDING(vector);
  t.Add(kRounding[rounding < 6 ? rounding : 0]);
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
inline void FinishText(DecodeRecord*, Line& t) { t.Finish(); }

}  // namespace x86dec::text
