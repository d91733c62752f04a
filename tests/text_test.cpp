// The Intel-family and AT&T text builders: keywords, segments, tabulation, operand order, bounds.
#include "core/decoding.h"
#include "harness.h"
#include "text/builders.h"

using namespace x86dec_test;

namespace {

// Passed as the options value, this selects AT&T text.
constexpr uint64_t kAtt = SYNTAX_ATT;
// This option gives one-letter size keywords, such as "d [ebp-08h]".
constexpr uint64_t kShort = SYNTAX_INTEL_SHORT;
// This option gives size keywords without "ptr" and puts any segment inside the brackets.
constexpr uint64_t kBare = SYNTAX_INTEL_BARE;
constexpr uint64_t kSeg = SEGMENTS_SHOWN;

// Syntax values other than the listed ones read as short: 0x300 and 0x500 both give "d" and "b".
// FS is written even without kSeg. An ES override is written only with kSeg. kSeg also writes the
// default DS or SS, but never on a register operand. The bare form of an fword keyword is a blank,
// which leaves two spaces.
TEST(IntelText, SyntaxesAndSegments) {
  CheckVectors({
      {32, 0, "8B 45 F8", 3, "mov eax, dword ptr [ebp-08h]"},
      {32, kSeg, "8B 45 F8", 3, "mov eax, dword ptr ss:[ebp-08h]"},
      {32, kBare | kSeg, "8B 45 F8", 3, "mov eax, dword [ss:ebp-08h]"},
      {32, kBare, "8B 45 F8", 3, "mov eax, dword [ebp-08h]"},
      {32, kShort, "8B 45 F8", 3, "mov eax, d [ebp-08h]"},
      {32, 0x300, "8B 45 F8", 3, "mov eax, d [ebp-08h]"},  // unlisted syntax values read as short
      {32, 0x500, "8A 00", 2, "mov al, b [eax]"},
      {32, kBare, "88 00", 2, "mov byte [eax], al"},
      {32, 0, "64 A1 00 00 00 00", 6, "mov eax, dword ptr fs:[00000000h]"},  // FS shows alone
      {32, kBare, "64 A1 00 00 00 00", 6, "mov eax, dword [fs:00000000h]"},
      {32, 0, "26 8B 00", 3, "mov eax, dword ptr [eax]"},  // other segments only when shown
      {32, kSeg, "26 8B 00", 3, "mov eax, dword ptr es:[eax]"},
      {32, kSeg, "8B 00", 2, "mov eax, dword ptr ds:[eax]"},
      {32, kSeg, "89 C8", 2, "mov eax, ecx"},
      {32, 0, "C5 00", 2, "lds eax, fword ptr [eax]"},
      {32, kBare, "C5 00", 2, "lds eax,  [eax]"},  // the bare keyword of an fword is a blank
      {32, 0, "66 C5 00", 3, "lds ax, dword ptr [eax]"},
      {32, 0, "0F 04", -1, "??? "},
      {32, 0, "D7", 1, "xlatb "},
  });
}

// With TAB_ON, operands start eleven characters in. "mov" gets eight spaces and "lock add" gets
// three, because the prefix counts toward the width. An option value of 2 does not tabulate.
TEST(IntelText, Tabulation) {
  CheckVectors({
      {32, TAB_ON, "8B 45 F8", 3, "mov        eax, dword ptr [ebp-08h]"},
      {32, TAB_ON, "F0 01 00", 3, "lock add   dword ptr [eax], eax"},
      {32, TAB_ON, "F0 87 00", 3, "lock xchg  dword ptr [eax], eax"},
      {32, TAB_ON | kAtt, "8B 45 F8", 3, "movl       -08h(%ebp), %eax"},
      {32, 2, "8B 45 F8", 3, "mov eax, dword ptr [ebp-08h]"},  // only the value 1 tabulates
  });
}

// AT&T writes the source first, with % on registers and $ on immediates. Memory reads as
// displacement(base), with any segment written before it. The suffix follows the operand size, and
// prefixes such as lock are dropped.
TEST(AttText, SuffixesOrderAndMarks) {
  CheckVectors({
      {32, kAtt, "89 C8", 2, "movl %ecx, %eax"},
      {32, kAtt, "8B 45 F8", 3, "movl -08h(%ebp), %eax"},
      {32, kAtt | kSeg, "8B 45 F8", 3, "movl %ss:-08h(%ebp), %eax"},
      {32, kAtt, "64 8B 00", 3, "movl %fs:(%eax), %eax"},
      {32, kAtt, "69 C0 10 00 00 00", 6, "imull $00000010h, %eax, %eax"},
      {32, kAtt, "04 12", 2, "addb $12h, %al"},
      {32, kAtt, "66 05 34 12", 4, "addw $1234h, %ax"},
      {64, kAtt, "48 01 D8", 3, "addq %rbx, %rax"},
      {32, kAtt, "88 E0", 2, "movb %ah, %al"},
      {32, kAtt, "F0 01 18", 3, "addl %ebx, (%eax)"},  // AT&T never writes prefixes
      {32, kAtt, "8C D8", 2, "movw %ds, %ax"},
      {32, kAtt, "D7", 1, "xlatbb "},  // the suffix follows Operand1.Size, as for movsb
      {32, kAtt | NUMBER_PREFIX_0X, "8B 45 F8", 3, "movl -0x08(%ebp), %eax"},
      {32, kAtt, "0F 04", -1, "??? "},
  });
}

// Builds the text of a hand-filled record.
DecodeRecord Record(uint64_t options) {
  // This splits the options into the four byte fields the builders read: the tab byte, the syntax
  // byte, the number format byte and the segment display byte. For example, 0x300 gives TabOption
  // 0 and SyntaxCode 0x300.
  DecodeRecord r{};
  // Operands left as ARG_NONE are treated as absent by the builders.
  r.Operand1.Kind = r.Operand2.Kind = r.Operand3.Kind = ARG_NONE;
  const uint32_t o = static_cast<uint32_t>(options);
  r.State.TabOption = static_cast<int32_t>(o & 0xFF);
  r.State.SyntaxCode = static_cast<int32_t>(o & 0xFF00);
  r.State.NumberFormat = static_cast<int32_t>(o & 0xFF0000);
  r.State.SegmentDisplay = static_cast<int32_t>(o & 0xFF000000);
  return r;
}

TEST(Text, MnemonicThatFillsItsField) {
  for (uint64_t options : {uint64_t{0}, kAtt}) {
    DecodeRecord r = Record(options);
    // The stored mnemonic loses its trailing space. The built text below still has one space
    // before the operands.
    x86dec::SetMnemonic(&r, "aeskeygenassist ");  // 16 characters: cut to the field
    EXPECT_STREQ(r.Instruction.MnemonicText, "aeskeygenassist");
    std::strcpy(r.Operand1.Text, "xmm0");
    r.Operand1.Kind = ARG_REGISTER + REGCLASS_SSE + REG_BIT0;
    r.Operand1.Size = 128;
    std::strcpy(r.Operand2.Text, "xmm1");
    r.Operand2.Kind = ARG_REGISTER + REGCLASS_SSE + REG_BIT1;
    std::strcpy(r.Operand3.Text, "01h");
    r.Operand3.Kind = ARG_CONSTANT + ARG_ABSOLUTE;
    // ThirdOperand lets Operand3 appear. AT&T then writes all three in reverse, with the constant
    // first.
    r.State.ThirdOperand = 1;
    if (options == kAtt) {
      x86dec::BuildAttText(&r);
      EXPECT_STREQ(r.Text, "aeskeygenassist $01h, %xmm1, %xmm0");
    } else {
      x86dec::BuildIntelText(&r);
      EXPECT_STREQ(r.Text, "aeskeygenassist xmm0, xmm1, 01h");
    }
  }
}

TEST(Text, NeverOverflowsItsField) {
  // This is a worst case: every prefix, a 15-character mnemonic, three operand texts filled to
  // capacity, a memory size keyword and a branch kind. The text is pre-filled with 'x', so a
  // missing terminator would show.
  for (uint64_t options : {uint64_t{TAB_ON}, uint64_t{TAB_ON} | kAtt | kSeg, kBare | kSeg}) {
    DecodeRecord r = Record(options);
    std::memset(r.Text, 'x', sizeof r.Text);
    r.Prefixes.Lock = r.Prefixes.Rep = r.Prefixes.Repne = PFX_USED;
    x86dec::SetMnemonic(&r, "abcdefghijklmno");
    for (OperandInfo* op : {&r.Operand1, &r.Operand2, &r.Operand3}) {
      std::memset(op->Text, 'o', sizeof op->Text - 1);
      op->Kind = ARG_MEMORY;
    }
    r.State.MemSizeCode = 8;
    r.State.ThirdOperand = 1;
    r.Instruction.BranchKind = BRANCH_JMP;
    if (options & kAtt) {
      x86dec::BuildAttText(&r);
    } else {
      x86dec::BuildIntelText(&r);
    }
    // The output is cut to 63 characters with its terminator in the last byte, whatever the
    // syntax.
    EXPECT_EQ(std::strlen(r.Text), 63u);
    EXPECT_EQ(r.Text[63], 0);
  }
}

// Every byte after the terminator is zero, so whole records can be compared byte for byte.
TEST(Text, UnusedBytesAreZero) {
  Decoded d = Decode(32, "8B 00");
  const size_t n = std::strlen(d->Text);
  for (size_t i = n; i < sizeof d->Text; ++i) EXPECT_EQ(d->Text[i], 0) << i;
}

}  // namespace
