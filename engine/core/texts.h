// Texts: mnemonics, fixed-size text fields, numbers and targets.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/names.h"
#include "core/x86dec.h"

namespace x86dec {

// ---- Texts --------------------------------------------------------------------------------------------
// Copies a NUL-terminated text into a field of `cap` bytes, cutting it to cap - 1 characters; returns
// the number of characters written.
uint32_t CopyText(char* dst, uint32_t cap, const char* src);
template <size_t N>
inline uint32_t CopyText(char (&dst)[N], const char* src) {
  return CopyText(dst, static_cast<uint32_t>(N), src);
}
inline uint32_t TextLength(const char* s) { return static_cast<uint32_t>(std::strlen(s)); }

// A mnemonic as MnemonicText holds it: its characters and NULs up to the field's 16 bytes, built at compile
// time from a literal and stored whole (one 16-byte copy, or two 8-byte words for a constant), so that the
// text builders' 8-byte reads of the field are taken straight from the stores. A mnemonic of 15 letters
// fills the field without its blank, which the builders supply. A longer one (vaeskeygenassist) keeps its
// first kMnemonicKept letters followed by "...", so that no reader takes it for a whole mnemonic; the
// builders write it whole in Text. The empty mnemonic marks an undefined member in the tables.
inline constexpr size_t kMnemonicKept = 12;
struct Mnemonic {
  char text[sizeof(InstructionInfo::MnemonicText)] = {};

  constexpr Mnemonic() = default;
  template <size_t N>
  consteval Mnemonic(const char (&literal)[N]) {  // NOLINT(google-explicit-constructor): rows read as text
    size_t letters = N - 1;
    if (letters != 0 && literal[letters - 1] == ' ') --letters;
    if (letters >= sizeof text) {
      for (size_t i = 0; i < kMnemonicKept; ++i) text[i] = literal[i];
      for (size_t i = kMnemonicKept; i < kMnemonicKept + 3; ++i) text[i] = '.';
      return;
    }
    for (size_t i = 0; i + 1 < N && i + 1 < sizeof text; ++i) text[i] = literal[i];
  }
  constexpr bool Empty() const { return text[0] == 0; }
};

inline void SetMnemonic(DecodeRecord* r, const Mnemonic& m) {
  std::memcpy(r->Instruction.MnemonicText, m.text, sizeof m.text);
}
inline void SetCategory(DecodeRecord* r, uint32_t category) { r->Instruction.CategoryCode = category; }
inline bool IsAtt(const DecodeRecord* r) { return r->State.SyntaxCode == SYNTAX_ATT; }
// False under TEXT_NONE: the decode fills every field but Text and the operand texts, which stay empty.
inline bool TextWanted(const DecodeRecord* r) { return (r->FormatOptions & TEXT_NONE) == 0; }
// DECODE_MODERN: decode as a current Intel processor does (VEX, EVEX, the newer legacy-encoded forms).
inline bool IsModern(const DecodeRecord* r) { return (r->FormatOptions & DECODE_MODERN) != 0; }

// Appends to a fixed-size text field, never past its last byte; the text stays NUL-terminated.
class TextSink {
 public:
  TextSink(char* buffer, uint32_t capacity, uint32_t start = 0) : buf_(buffer), cap_(capacity), len_(start) {
    buf_[len_] = 0;
  }
  template <size_t N>
  explicit TextSink(char (&field)[N], uint32_t start = 0)
      : TextSink(field, static_cast<uint32_t>(N), start) {}

  void Add(const char* s) {
    while (*s && len_ + 1 < cap_) buf_[len_++] = *s++;
    buf_[len_] = 0;
  }
  void Add(char c) {
    if (len_ + 1 < cap_) buf_[len_++] = c;
    buf_[len_] = 0;
  }
  // A padded name: its eight bytes, name and NULs, in one copy where they fit.
  void Add(const PaddedName& name) {
    if (len_ + sizeof name.text > cap_) {
      Add(name.text);
      return;
    }
    uint64_t word;
    std::memcpy(&word, name.text, sizeof word);
    std::memcpy(buf_ + len_, &word, sizeof word);
    uint32_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
      n = static_cast<uint32_t>(
              std::countr_zero((word - 0x0101010101010101u) & ~word & 0x8080808080808080u)) >>
          3;
    } else {
      while (name.text[n] != 0) ++n;  // every padded name ends in a NUL
    }
    len_ += n;
  }
  // A number as FormatNumber writes it: straight into the field when the longest number (19 bytes with
  // its NUL) fits, else cut by Add.
  void Number(const DecodeRecord* r, int digits, uint64_t value) {
    if (cap_ - len_ >= 19) {
      len_ += static_cast<uint32_t>(FormatNumber(r, buf_ + len_, digits, value));
      return;
    }
    char number[24];
    FormatNumber(r, number, digits, value);
    Add(number);
  }
  uint32_t Length() const { return len_; }

 private:
  char* buf_;
  uint32_t cap_;
  uint32_t len_;
};

// ---- Numbers and targets ------------------------------------------------------------------------------
// The absolute target of `value` bytes past the instruction's start: RuntimeAddress + value, or
// CodeAddress + value when RuntimeAddress is 0 (modulo 2^64); the entry keeps that base in RuntimeBase.
inline uint64_t ComputeTarget(uint64_t value, const DecodeRecord* r) { return r->State.RuntimeBase + value; }

}  // namespace x86dec
