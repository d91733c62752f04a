// The fast paths of the core's text services against plain reference versions: number formatting,
// text copies and the text builders' cut at 63 characters.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "core/decoding.h"
#include "harness.h"
#include "text/builders.h"

namespace {

// Builds each expected text with snprintf: uppercase hex digits zero-padded to `digits`, with a
// "0x" prefix when NumberFormat is NUMBER_PREFIX_0X and an "h" suffix when it is 0. The fixed
// values sit at digit and width boundaries.
TEST(HotPath, FormatNumberMatchesPrintf) {
  DecodeRecord r{};
  std::mt19937_64 random(12345);
  std::vector<uint64_t> values = {0,
                                  1,
                                  9,
                                  10,
                                  15,
                                  16,
                                  0x7F,
                                  0x80,
                                  0xFF,
                                  0x100,
                                  0x9999,
                                  0xABCD,
                                  0xFFFF,
                                  0x10000,
                                  0x12345678,
                                  0x89ABCDEF,
                                  0xFFFFFFFF,
                                  0x100000000,
                                  0x0123456789ABCDEF,
                                  0xFEDCBA9876543210,
                                  UINT64_MAX};
  // Shifting by a random amount spreads values over every bit length. For example, a shift of 60
  // leaves at most 4 bits, so small numbers are tested as often as wide ones.
  for (int i = 0; i < 2000; ++i) values.push_back(random() >> (random() % 64));
  for (const int32_t format : {int32_t{0}, static_cast<int32_t>(NUMBER_PREFIX_0X)}) {
    r.State.NumberFormat = format;
    for (const uint64_t v : values) {
      for (const int digits : {2, 4, 8, 16}) {
        // Only the low digits*4 bits are expected to show, so 4 digits of 0x12345678 expect
        // "5678h". The 16-digit case is kept apart because shifting 1 by 64 is undefined.
        const uint64_t masked = digits == 16 ? v : v & ((uint64_t{1} << (digits * 4)) - 1);
        char expected[40];
        std::snprintf(expected, sizeof expected, format ? "0x%0*" PRIX64 : "%0*" PRIX64 "h", digits, masked);
        char text[24];
        // The '#' fill makes a missing terminator show up as a mismatch instead of passing on
        // stale zeros.
        std::memset(text, '#', sizeof text);
        const int n = x86dec::FormatNumber(&r, text, digits, v);
        EXPECT_STREQ(text, expected) << digits << " digits of " << v;
        // The returned count is the characters written without the terminator. For example, 8
        // digits with the 0x prefix gives 10.
        EXPECT_EQ(n, static_cast<int>(std::strlen(expected)));
      }
    }
  }
}

// A 12-byte field holds 11 characters and a terminator. After "abcd", only 7 of the 16 digits fit,
// giving "abcd0123456". The second sink shows that a fitting number gets its padding and "h"
// suffix.
TEST(HotPath, NumbersInAFullFieldAreCut) {
  DecodeRecord r{};
  char field[12];
  x86dec::TextSink t(field, sizeof field);
  t.Add("abcd");
  t.Number(&r, x86dec::kHex16, 0x0123456789ABCDEF);
  EXPECT_STREQ(field, "abcd0123456");
  x86dec::TextSink u(field, sizeof field);
  u.Number(&r, x86dec::kHex8, 0xCAFE);
  EXPECT_STREQ(field, "0000CAFEh");
}

TEST(HotPath, PaddedNamesInTextSinks) {
  const x86dec::PaddedName r15d = {"r15d"};
  // A field of 12 bytes in a larger buffer, whose last four bytes the sink must leave alone.
  char field[16];
  std::memset(field, 0x7F, sizeof field);
  x86dec::TextSink t(field, 12);
  t.Add(r15d);  // the whole eight bytes fit
  t.Add('+');
  EXPECT_STREQ(field, "r15d+");
  // At length 5, another eight-byte copy would reach byte 13 of a 12-byte field.
  t.Add(r15d);  // they do not: character by character
  EXPECT_STREQ(field, "r15d+r15d");
  t.Add(r15d);  // and cut at the end of the field
  EXPECT_STREQ(field, "r15d+r15dr1");
  EXPECT_EQ(t.Length(), 11u);
  // The four bytes past the field stay 0x7F, so no write, not even the eight-byte copy, may pass
  // the capacity.
  EXPECT_EQ(std::string(field + 12, 4), std::string(4, '\x7F'));
  EXPECT_STREQ(x86dec::kAddress64Names[13].text, "r13");
  EXPECT_STREQ(x86dec::kAddress32Names[15].text, "r15d");
}

// Tries every capacity from 1 to 40 against every source length from 0 to 40. At most cap-1
// characters are copied and always terminated, so with cap 1 only the terminator is written and 0
// is returned.
TEST(HotPath, CopyTextCutsAndTerminates) {
  const std::string source = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";
  for (uint32_t cap = 1; cap <= 40; ++cap) {
    for (size_t length = 0; length <= 40; ++length) {
      const std::string text = source.substr(0, length);
      char field[48];
      std::memset(field, '#', sizeof field);
      const uint32_t n = x86dec::CopyText(field, cap, text.c_str());
      const size_t expected = std::min<size_t>(length, cap - 1);
      EXPECT_EQ(n, expected) << cap << " " << length;
      EXPECT_EQ(std::string(field, n), text.substr(0, expected));
      EXPECT_EQ(field[n], 0);
      EXPECT_EQ(field[cap], '#') << "wrote past the field";
    }
  }
}

// ---- The text builders against a plain reference: every piece appended to a string, cut at 63 ----------

std::string Field(const char* text) { return std::string(text); }

std::string SegmentPart(const DecodeRecord& r, const OperandInfo& op) {
  static const char* const kTexts[7] = {"??:", "es:", "ds:", "fs:", "gs:", "cs:", "ss:"};
  if (r.State.SegmentDisplay != 0) return kTexts[op.Segment < 7 ? op.Segment : 0];
  if (r.State.FsOverride != 0) return "fs:";
  return "";
}

std::string ReferenceIntel(const DecodeRecord& r) {
  // The sizes of memory_sizes.h; 9 to 11 are the vector forms' 256 and 512 bits and memory without a size.
  static const char* const kIntel[12] = {
      "",           "byte ptr ",  "word ptr ",   "dword ptr ",   "qword ptr ",   " ",
      "tbyte ptr ", "fword ptr ", "dqword ptr ", "ymmword ptr ", "zmmword ptr ", ""};
  static const char* const kBare[12] = {"",       "byte ", "word ", "dword ",   "qword ",   " ",
                                        "tword ", " ",     " ",     "ymmword ", "zmmword ", ""};
  static const char* const kShort[12] = {"", "b ", "w ", "d ", "q ", " ", "t ", " ", " ", "y ", "z ", ""};
  // A size code above 11 falls back to index 0, which adds no keyword. Bare syntax puts the
  // segment inside the brackets; the other syntaxes put it before them.
  auto memory = [&](const OperandInfo& op, int code) {
    const int i = code <= 11 ? code : 0;
    std::string m;
    if (r.State.SyntaxCode == static_cast<int>(SYNTAX_INTEL_BARE)) {
      m.append(kBare[i]).append("[").append(SegmentPart(r, op));
    } else {
      m.append(r.State.SyntaxCode == static_cast<int>(SYNTAX_INTEL) ? kIntel[i] : kShort[i]);
      m.append(SegmentPart(r, op)).append("[");
    }
    return m.append(op.Text).append("]");
  };
  std::string s;
  if (r.Prefixes.Repne == PFX_USED) s += "repne ";
  if (r.Prefixes.Rep == PFX_USED) s += "rep ";
  if (r.Prefixes.Lock == PFX_USED) s += "lock ";
  std::string mnemonic = Field(r.Instruction.MnemonicText);
  // A mnemonic that is only " " becomes empty here, yet MnemonicText[0] is nonzero, so the line
  // still gains one blank.
  if (!mnemonic.empty() && mnemonic.back() == ' ') mnemonic.pop_back();
  s += mnemonic;
  if (r.Instruction.MnemonicText[0]) s += ' ';
  // Tabulation pads the line to column 11, or adds one blank once it is longer. For example, "mov
  // " (4 characters) gets 7 blanks.
  if (r.State.TabOption == 1) s += std::string(s.size() > 10 ? 1 : 11 - s.size(), ' ');
  // Codes 1 to 98 size Operand1, and 101 to 198 size Operand2 after subtracting 100. The codes 0,
  // 99 and 199 size neither.
  const int code = r.State.MemSizeCode;
  s += code >= 1 && code <= 98 ? memory(r.Operand1, code) : Field(r.Operand1.Text);
  if (r.Operand1.Text[0] && r.Operand2.Text[0]) s += ", ";
  s += code >= 101 && code <= 198 ? memory(r.Operand2, code - 100) : Field(r.Operand2.Text);
  if (r.State.ThirdOperand) s.append(", ").append(r.Operand3.Text);
  return s;
}

// AT&T order is reversed: Operand3 comes first, then Operand2, then Operand1. The size suffix
// comes from MemSizeCode when that is nonzero, otherwise from Operand1's size when there is an
// operand.
std::string ReferenceAtt(const DecodeRecord& r) {
  static const char* const kSuffixes[12] = {" ", "b ", "w ", "l ", "q ", " ", "t ", " ", " ", " ", " ", " "};
  auto decorated = [&](const OperandInfo& op) {
    std::string d;
    if (op.Kind & ARG_CONSTANT) {
      d = "$";
    } else {
      // A branch puts "*" before every operand that is not a constant, including memory operands.
      if (r.Instruction.BranchKind != 0) d += "*";
      if (op.Kind & ARG_REGISTER) {
        d += "%";
      } else if (r.State.SegmentDisplay != 0 || r.State.FsOverride != 0) {
        d.append("%").append(SegmentPart(r, op));
      }
    }
    return d.append(op.Text);
  };
  std::string mnemonic = Field(r.Instruction.MnemonicText);
  if (!mnemonic.empty() && mnemonic.back() == ' ') mnemonic.pop_back();
  std::string s = mnemonic;
  if (r.Instruction.MnemonicText[0]) {
    int code = r.State.MemSizeCode;
    if (code != 0) {
      if (code > 99) code -= 100;
      // After subtracting 100, codes outside 1 to 11, such as 50, 98 or 99, take index 0 and add
      // only a blank.
      s += kSuffixes[code >= 1 && code <= 11 ? code : 0];
    } else if (r.Operand1.Kind == ARG_NONE) {
      s += " ";
    } else {
      const uint32_t size = r.Operand1.Size;
      s += size == 8 ? "b " : size == 16 ? "w " : size == 32 ? "l " : size == 64 ? "q " : " ";
    }
  }
  if (r.State.TabOption == 1) s += std::string(s.size() > 10 ? 1 : 11 - s.size(), ' ');
  // Operand3 bypasses the decorated lambda, so it never gets "*" or a segment prefix.
  if (r.State.ThirdOperand) {
    if (r.Operand3.Kind & ARG_REGISTER) {
      s += "%";
    } else if (r.Operand3.Kind & ARG_CONSTANT) {
      s += "$";
    }
    s += Field(r.Operand3.Text);
    if (r.Operand2.Text[0]) s += ", ";
  }
  if (r.Operand2.Text[0]) s += decorated(r.Operand2);
  if (r.Operand1.Text[0] && r.Operand2.Text[0]) s += ", ";
  if (r.Operand1.Text[0]) s += decorated(r.Operand1);
  return s;
}

// Builds 20000 random records and compares the builders' Text with the reference strings,
// including cases where the line would overflow Text.
TEST(HotPath, BuildersMatchAPlainReference) {
  std::mt19937 random(2024);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto fill = [&](char* text, int capacity) {
    // One text in four is filled to capacity so that lines often pass 63 characters.
    const int length = pick(4) == 0 ? capacity - 1 : pick(capacity);
    for (int i = 0; i < length; ++i) text[i] = static_cast<char>('a' + pick(26));
    // Sometimes the text ends in a blank, to test the trailing-blank handling that the references
    // apply to mnemonics.
    if (length > 0 && pick(4) == 0) text[length - 1] = ' ';
    text[length] = 0;
  };
  const uint32_t kinds[] = {ARG_NONE, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, ARG_MEMORY,
                            ARG_CONSTANT + ARG_ABSOLUTE};
  const int codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 50, 98, 99, 101, 104, 108, 109, 150, 198, 199};
  const uint32_t syntaxes[] = {SYNTAX_INTEL, SYNTAX_INTEL_SHORT, SYNTAX_INTEL_BARE, 0x300, SYNTAX_ATT};
  for (int round = 0; round < 20000; ++round) {
    DecodeRecord r{};
    // Text is preset to 'X' so that the final loop catches any byte after the terminator that the
    // builder leaves unset.
    std::memset(r.Text, 'X', sizeof r.Text);
    r.State.SyntaxCode = static_cast<int32_t>(syntaxes[pick(5)]);
    r.State.TabOption = pick(3) == 0 ? 1 : 0;
    r.State.SegmentDisplay = pick(3) == 0 ? static_cast<int32_t>(SEGMENTS_SHOWN) : 0;
    r.State.FsOverride = pick(4) == 0;
    r.State.MemSizeCode = codes[pick(20)];
    r.State.ThirdOperand = pick(3) == 0 ? 1 + pick(2) : 0;
    r.Prefixes.Repne = pick(4) == 0 ? PFX_USED : PFX_SEEN;
    r.Prefixes.Rep = pick(4) == 0 ? PFX_USED : PFX_ABSENT;
    r.Prefixes.Lock = pick(4) == 0 ? PFX_USED : PFX_IGNORED;
    r.Instruction.BranchKind = pick(5) == 0 ? BRANCH_JMP : 0;
    fill(r.Instruction.MnemonicText, sizeof r.Instruction.MnemonicText);
    for (OperandInfo* op : {&r.Operand1, &r.Operand2, &r.Operand3}) {
      // One operand in three gets at most 7 characters, which keeps many lines short enough for an
      // exact comparison.
      fill(op->Text, pick(3) == 0 ? 8 : static_cast<int>(sizeof op->Text));
      op->Kind = kinds[pick(4)];
      op->Size = static_cast<uint32_t>(8 << pick(5));
      op->Segment = static_cast<uint32_t>(pick(8));
    }
    const bool att = r.State.SyntaxCode == static_cast<int32_t>(SYNTAX_ATT);
    std::string expected = att ? ReferenceAtt(r) : ReferenceIntel(r);
    // A line too long for Text (these texts hold no numbers to shorten) loses the tabulation's padding
    // first; when that is not enough, size keywords or, at last, its end, which is then marked.
    bool shortened = false;
    // Recomputing the line without tabulation shows whether dropping the padding alone makes it
    // fit.
    if (expected.size() > 63) {
      DecodeRecord plain = r;
      plain.State.TabOption = 0;
      expected = att ? ReferenceAtt(plain) : ReferenceIntel(plain);
      shortened = expected.size() > 63;
    }
    if (att) {
      x86dec::BuildAttText(&r);
    } else {
      x86dec::BuildIntelText(&r);
    }
    const std::string text = r.Text;
    // A shortened line is only checked for length. An AT&T line must be cut and end in "...", with
    // its first 60 characters matching. An Intel line may instead have left out size keywords, and
    // then its content is not compared.
    if (shortened) {
      ASSERT_LE(text.size(), 63u) << "round " << round;
      if (text.size() == 63 && text.substr(60) == "...") {
        if (att) {
          ASSERT_EQ(text.substr(0, 60), expected.substr(0, 60)) << "round " << round;
        }
      } else {
        ASSERT_FALSE(att) << "round " << round << ": AT&T has no keywords to leave out";
      }
    } else {
      ASSERT_EQ(text, expected) << "round " << round;
    }
    // Every byte after the terminator must be zero, not just the first one.
    for (size_t i = text.size(); i < sizeof r.Text; ++i) ASSERT_EQ(r.Text[i], 0) << "round " << round;
  }
}

}  // namespace
