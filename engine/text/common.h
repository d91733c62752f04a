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
#include "core/texts.h"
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
// near its end they go character by character. A whole-width copy may leave bytes past the end of the
// line, always within 16 bytes of it: Finish clears them, and the rest of Text was cleared at the start.
// A line of 64 characters or more fills all 64 bytes: Finish reports it, and the builder writes the text
// again through the cold ShortenedText (below), which shortens it without losing what matters.
class Line {
 public:
  static constexpr bool kWide = false;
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
    if (end_ < text_ + 64) *end_++ = c;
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
    for (; i < N && field[i] != 0 && end_ < text_ + 64; ++i) *end_++ = field[i];
  }
  // Drops the last character when it is a blank.
  void DropTrailingBlank() {
    if (end_ != text_ && end_[-1] == ' ') --end_;
  }
  // Drops the last n characters (n at most the length).
  void DropLast(size_t n) { end_ -= n; }
  uint32_t Length() const { return static_cast<uint32_t>(end_ - text_); }
  char Last() const { return end_ != text_ ? end_[-1] : 0; }
  // Ends the text; everything after its NUL is zero. False when the line did not fit (64 characters or
  // more): Text then holds its first 63, and the builder writes a shortened text instead.
  bool Finish() {
    if (end_ > text_ + kLast) [[unlikely]] {
      text_[kLast] = 0;
      return false;
    }
    if (end_ + 16 <= text_ + 64) {
      const uint64_t zero[2] = {0, 0};
      std::memcpy(end_, zero, 16);
    } else {
      for (char* p = end_; p < text_ + 64; ++p) *p = 0;
    }
    return true;
  }

 private:
  static constexpr size_t kLast = 63;  // where the NUL of a full Text stands

  void AddSlowly(const char* s, size_t n) {
    for (size_t i = 0; i < n && end_ < text_ + 64; ++i) *end_++ = s[i];
  }

  char* const text_;
  char* end_;
};

// How much a WideLine leaves out: nothing; the tabulation's padding; that and the size keywords.
enum class Leave : uint8_t { kNothing, kTabulation, kKeywords };

// A line too long for Text, built whole on the stack (cold: only when a Line did not fit). It can leave
// out the tabulation's padding and the size keywords of memory operands, which the shortening asks for.
class WideLine {
 public:
  static constexpr bool kWide = true;
  static constexpr size_t kSize = 256;  // more than any line: prefixes, mnemonic and four operand texts
  explicit WideLine(Leave leave) : leave_(leave) {}
  template <size_t N>
  void Add(const char (&literal)[N]) {
    AddChars(literal, N - 1);
  }
  void Add(const Piece& piece) { AddChars(piece.text, piece.length); }
  void Add(char c) {
    if (length_ + 1 < kSize) text_[length_++] = c;
  }
  template <size_t Chunk = 16, size_t N>
  void AddField(const char (&field)[N]) {
    for (size_t i = 0; i < N && field[i] != 0; ++i) Add(field[i]);
  }
  void DropTrailingBlank() {
    if (length_ != 0 && text_[length_ - 1] == ' ') --length_;
  }
  void DropLast(size_t n) { length_ -= n; }
  uint32_t Length() const { return static_cast<uint32_t>(length_); }
  char Last() const { return length_ != 0 ? text_[length_ - 1] : 0; }
  bool DropsTabulation() const { return leave_ != Leave::kNothing; }
  bool DropsKeywords() const { return leave_ == Leave::kKeywords; }
  bool Finish() {
    text_[length_] = 0;
    return true;
  }
  char* Data() { return text_; }

 private:
  void AddChars(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) Add(s[i]);
  }

  char text_[kSize] = {};
  size_t length_ = 0;
  Leave leave_;
};

// ---- Shortening ---------------------------------------------------------------------------------------
// A text longer than the 63 characters Text holds is shortened, in this order, until it fits: the leading
// zeros of its numbers go ("0x00000004" becomes "0x4", "00000010h" becomes "10h"); then the padding of
// TAB_ON (one blank stays after the mnemonic); then the size keywords of memory operands, when a register
// operand implies the size (any register of a vector form, a register of the same size elsewhere); only
// then is it cut, ending in "..." so that a reader sees the cut.

inline bool IsWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
inline bool IsNumberDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Removes the leading zeros of every number of the NUL-terminated `s` (digits and "h", or "0x" and
// digits, as `prefix0x` says), keeping one digit of each; returns the new length.
inline size_t DropLeadingZeros(char* s, bool prefix0x) {
  size_t out = 0;
  for (size_t i = 0; s[i] != 0;) {
    const bool wordStart = i == 0 || !IsWordCharacter(s[i - 1]);
    size_t digits = i;
    if (wordStart && prefix0x && s[i] == '0' && s[i + 1] == 'x') digits = i + 2;
    size_t end = digits;
    while (IsNumberDigit(s[end])) ++end;
    const bool number = wordStart && end > digits &&
                        (prefix0x ? digits == i + 2 && !IsWordCharacter(s[end])
                                  : s[end] == 'h' && !IsWordCharacter(s[end + 1]));
    if (!number) {
      s[out++] = s[i++];
      continue;
    }
    for (; i < digits; ++i) s[out++] = s[i];
    while (i + 1 < end && s[i] == '0') ++i;
    for (; i < end; ++i) s[out++] = s[i];
  }
  s[out] = 0;
  return out;
}

// Shortens a wide line by its numbers; true when it then fits Text, which receives it.
inline bool FitsAfterShortening(DecodeRecord* r, WideLine& wide) {
  const size_t length =
      DropLeadingZeros(wide.Data(), r->State.NumberFormat == static_cast<int32_t>(NUMBER_PREFIX_0X));
  if (length > 63) return false;
  std::memset(r->Text, 0, sizeof r->Text);
  std::memcpy(r->Text, wide.Data(), length);
  return true;
}

// The last resort: the first 60 characters and "...".
inline void CutWithMark(DecodeRecord* r, WideLine& wide) {
  std::memset(r->Text, 0, sizeof r->Text);
  std::memcpy(r->Text, wide.Data(), 60);
  std::memcpy(r->Text + 60, "...", 3);
}

// Writes Text shortened: BUILD(line) writes the whole line into a WideLine.
template <class Build>
[[gnu::cold]] [[gnu::noinline]] void ShortenedText(DecodeRecord* r, Build build) {
  for (Leave leave : {Leave::kNothing, Leave::kTabulation}) {
    WideLine line(leave);
    build(line);
    if (FitsAfterShortening(r, line)) return;
  }
  WideLine line(Leave::kKeywords);
  build(line);
  if (FitsAfterShortening(r, line)) return;
  CutWithMark(r, line);
}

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

// Mnemonics longer than MnemonicText holds: MnemonicText keeps their first 12 characters and "..."
// (core/texts.h); Text gets them whole, the builder finding the rest here by those 12.
inline constexpr const char* kLongMnemonics[] = {"vaeskeygenassist", "vgf2p8affineinvqb", "gf2p8affineinvqb"};

// The characters after the first 12 of a mnemonic that MnemonicText holds cut, or nullptr.
inline const char* LongMnemonicRest(const DecodeRecord* r) {
  const char* m = r->Instruction.MnemonicText;
  if (std::memcmp(m + kMnemonicKept, "...", 3) != 0) return nullptr;
  for (const char* l : kLongMnemonics)
    if (std::memcmp(l, m, kMnemonicKept) == 0) return l + kMnemonicKept;
  return nullptr;
}
template <class Out>
inline void AddText(Out& t, const char* s) {
  while (*s) t.Add(*s++);
}

// A mnemonic that fills its whole field: replaces the cut mark of a long one by its rest.
template <class Out>
inline void AddMnemonicRest(Out& t, const DecodeRecord* r) {
  if (const char* rest = LongMnemonicRest(r)) {
    t.DropLast(3);
    AddText(t, rest);
  }
}

// The mnemonic without its trailing blank; a mnemonic that fills its whole field has none.
// (MnemonicText was stored as 8-byte words or as one 16-byte copy: it is read in 8-byte words.)
template <class Out>
inline void AddMnemonicStem(Out& t, const DecodeRecord* r) {
  if (r->Instruction.MnemonicText[0] == 0) return;  // nothing to add, and no blank of a prefix to drop
  t.template AddField<8>(r->Instruction.MnemonicText);
  if (t.Last() != ' ') AddMnemonicRest(t, r);
  t.DropTrailingBlank();
}

// The mnemonic followed by one blank: its own, or one added when the mnemonic fills its whole field.
template <class Out>
inline void AddMnemonicAndBlank(Out& t, const DecodeRecord* r) {
  if (r->Instruction.MnemonicText[0] == 0) return;
  t.template AddField<8>(r->Instruction.MnemonicText);
  if (t.Last() != ' ') {
    AddMnemonicRest(t, r);
    t.Add(' ');
  }
}

// ---- Vector forms -------------------------------------------------------------------------------------
// The fourth operand of the vector forms (FourthOperandCode, core/vector_state.h): the immediate byte, or
// the register in its bits 7-4 (bit 7 ignored outside 64-bit code), after the third operand or, with FMA4's
// W1, whose memory operand comes last, before it; and the second immediate byte of a legacy form (insertq).
template <class Out>
inline void AddFourthOperand(Out& t, const DecodeRecord* r, bool att) {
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

// EVEX decorations, from the vector fields of PrefixInfo.Reserved: the opmask and zeroing of the
// destination (Intel " {k1}{z}", AT&T "{%k1}{z}"), the broadcast of a memory operand ("{1to16}") and the
// rounding or suppress-all-exceptions of a register form ("{rn-sae}", "{sae}").
template <class Out>
inline void AddMasking(Out& t, uint32_t vector, bool att) {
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
template <class Out>
inline void AddBroadcast(Out& t, const DecodeRecord* r) {
  const uint32_t n = 1u << VECTOR_BROADCAST_LOG2(r->Prefixes.Reserved);
  t.Add("{1to");
  if (n >= 10) t.Add(static_cast<char>('0' + n / 10));
  t.Add(static_cast<char>('0' + n % 10));
  t.Add('}');
}
template <class Out>
inline void AddRounding(Out& t, uint32_t vector) {
  static constexpr Piece kRounding[6] = {"", "{rn-sae}", "{rd-sae}", "{ru-sae}", "{rz-sae}", "{sae}"};
  const uint32_t rounding = VECTOR_ROUNDING(vector);
  t.Add(kRounding[rounding < 6 ? rounding : 0]);
}

// Tabulation: pad the text to 11 characters, or by one blank when it is already longer.
template <class Out>
inline void AddTabulation(Out& t, const DecodeRecord* r) {
  if (r->State.TabOption != 1) return;
  if constexpr (Out::kWide) {
    if (t.DropsTabulation()) return;  // the mnemonic's own blank stays
  }
  uint32_t n = t.Length();
  if (n > 10) {
    t.Add(' ');
    return;
  }
  for (; n < 11; ++n) t.Add(' ');
}

}  // namespace x86dec::text
