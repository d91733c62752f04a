// Texts that would pass Text's 63 characters, long mnemonics, and the DECODE_MODERN readings that follow the
// processor: the x87 no-wait forms, immediates as the processor extends them, FMA4's operand order with W1
// and the access of a merge-masked destination.
#include <cstring>

#include "core/decoding.h"
#include "harness.h"
#include "text/builders.h"

using namespace x86dec_test;

namespace {

constexpr uint64_t M = DECODE_MODERN;
constexpr uint64_t kAtt = SYNTAX_ATT;
constexpr uint64_t kShort = SYNTAX_INTEL_SHORT;
constexpr uint64_t kBare = SYNTAX_INTEL_BARE;
constexpr uint64_t kLong = NUMBER_PREFIX_0X | SEGMENTS_SHOWN;  // the options of the longest texts

// ---- Texts longer than Text holds ---------------------------------------------------------------------
// The leading zeros of numbers go first, then TAB_ON's padding, then the size keyword a register operand
// implies; no digit that matters is lost. Texts that fit stay as they are.
TEST(LongText, ShortenedWithoutLosingDigits) {
  CheckVectors({
      // vinserti32x4 zmm16, zmm16, [r8+rsi-4], 3: the cut text used to end in ", 0"
      {64, M | kLong, "62 C3 7D 40 38 84 30 FC FF FF FF 03", 12,
       "vinserti32x4 zmm16, zmm16, dqword ptr ds:[r8+rsi-0x4], 0x3"},
      {64, M | kLong | kShort, "62 C3 7D 40 38 84 30 FC FF FF FF 03", 12,
       "vinserti32x4 zmm16, zmm16, ds:[r8+rsi-0x00000004], 0x03"},  // fits: unchanged
      {64, M | kLong | kAtt, "62 C3 7D 40 38 84 30 FC FF FF FF 03", 12,
       "vinserti32x4 $0x03, %ds:-0x00000004(%r8,%rsi), %zmm16, %zmm16"},
      {64, M | kLong | kAtt | TAB_ON, "62 C3 7D 40 38 84 30 FC FF FF FF 03", 12,
       "vinserti32x4  $0x03, %ds:-0x00000004(%r8,%rsi), %zmm16, %zmm16"},  // 63: fits
      {64, M | kLong | kAtt | TAB_ON, "62 C3 7D 41 38 84 30 FC FF FF FF 03", 12,
       "vinserti32x4  $0x3, %ds:-0x4(%r8,%rsi), %zmm16, %zmm16{%k1}"},
      {64, M | kLong | kAtt, "62 C3 7D C1 38 84 30 FC FF FF FF 03", 12,
       "vinserti32x4 $0x3, %ds:-0x4(%r8,%rsi), %zmm16, %zmm16{%k1}{z}"},
      {64, M | SEGMENTS_SHOWN | TAB_ON, "62 C3 7D 40 38 84 30 FC FF FF FF 03", 12,
       "vinserti32x4  zmm16, zmm16, dqword ptr ds:[r8+rsi-4h], 3h"},
      // vinserti128 ymm0, ymm0, [rax+rsi-4], 1: the cut text used to end in "0x0"
      {64, M | kLong, "C4 E3 7D 38 84 30 FC FF FF FF 01", 11,
       "vinserti128 ymm0, ymm0, dqword ptr ds:[rax+rsi-0x4], 0x1"},
      {64, M | SEGMENTS_SHOWN | TAB_ON, "C4 E3 7D 38 84 30 FC FF FF FF 01", 11,
       "vinserti128  ymm0, ymm0, dqword ptr ds:[rax+rsi-00000004h], 01h"},  // 63: fits
      // A mask: without its zeros the text is still too long, so the keyword goes (zmm0 says the size).
      {64, M | kLong, "62 F3 FD 49 25 84 F0 00 01 00 00 01", 12,
       "vpternlogq zmm0 {k1}, zmm0, ds:[rax+rsi*8+0x100], 0x1"},
      {64, M | kLong | kBare, "62 F3 FD 49 25 84 F0 00 01 00 00 01", 12,
       "vpternlogq zmm0 {k1}, zmm0, zmmword [ds:rax+rsi*8+0x100], 0x1"},
      {64, M | kLong | kAtt, "62 F3 FD 49 25 84 F0 00 01 00 00 01", 12,
       "vpternlogq $0x1, %ds:0x100(%rax,%rsi,8), %zmm0, %zmm0{%k1}"},
      // A broadcast keeps its element keyword when the zeros suffice.
      {64, M | kLong, "62 F1 7C 5B 58 84 F0 00 01 00 00", 11,
       "vaddps zmm0 {k3}, zmm0, dword ptr ds:[rax+rsi*8+0x100]{1to16}"},
      {64, M | kLong | kBare | TAB_ON, "62 F1 7C 5B 58 84 F0 00 01 00 00", 11,
       "vaddps     zmm0 {k3}, zmm0, dword [ds:rax+rsi*8+0x100]{1to16}"},
      // An FS prefix, a 32-bit address and a register fourth operand.
      {64, M | kLong | kBare | TAB_ON, "64 67 C4 E3 7D 4C 84 F0 00 01 00 00 40", 13,
       "vpblendvb  ymm0, ymm0, ymmword [fs:eax+esi*8+0x00000100], ymm4"},
      {64, M | kLong | TAB_ON, "64 67 C4 E3 7D 4C 84 F0 00 01 00 00 40", 13,
       "vpblendvb  ymm0, ymm0, ymmword ptr fs:[eax+esi*8+0x100], ymm4"},
      // The default decoder: a 64-bit immediate used to lose its "h"; the padding goes instead.
      {64, TAB_ON, "F3 66 4C 64 81 8C DC A9 70 50 29 8E 78 8C DC", 15,
       "or qword ptr fs:[rsp+rbx*8+295070A9h], FFFFFFFFDC8C788Eh"},
  });
}

// Builds the text of a hand-filled record.
DecodeRecord Record(uint64_t options) {
  DecodeRecord r{};
  r.Operand1.Kind = r.Operand2.Kind = r.Operand3.Kind = ARG_NONE;
  const uint32_t o = static_cast<uint32_t>(options);
  r.State.TabOption = static_cast<int32_t>(o & 0xFF);
  r.State.SyntaxCode = static_cast<int32_t>(o & 0xFF00);
  r.State.NumberFormat = static_cast<int32_t>(o & 0xFF0000);
  r.State.SegmentDisplay = static_cast<int32_t>(o & 0xFF000000);
  return r;
}

// A text that no shortening brings under 64 characters ends in "..." at 63; zeros inside a number, a
// number's single 0 and digits after letters stay.
TEST(LongText, LastResortEndsInAMark) {
  for (uint64_t options : {uint64_t{0}, uint64_t{NUMBER_PREFIX_0X}, kAtt, kBare | TAB_ON}) {
    DecodeRecord r = Record(options);
    x86dec::SetMnemonic(&r, "mov ");
    std::memset(r.Operand1.Text, 'o', sizeof r.Operand1.Text - 1);
    r.Operand1.Kind = ARG_MEMORY;
    std::memset(r.Operand2.Text, 'p', sizeof r.Operand2.Text - 1);
    r.Operand2.Kind = ARG_REGISTER;
    std::strcpy(r.Operand3.Text, options & NUMBER_PREFIX_0X ? "0x00100200" : "00100200h");
    r.Operand3.Kind = ARG_CONSTANT;
    r.State.ThirdOperand = 1;
    r.State.MemSizeCode = 4;
    if (options & kAtt) {
      x86dec::BuildAttText(&r);
    } else {
      x86dec::BuildIntelText(&r);
    }
    EXPECT_EQ(std::strlen(r.Text), 63u) << options;
    EXPECT_STREQ(r.Text + 60, "...") << options;
    for (size_t i = 64; i-- > std::strlen(r.Text);) EXPECT_EQ(r.Text[i], 0);
  }
  // Shortened enough by its numbers alone.
  DecodeRecord r = Record(0);
  x86dec::SetMnemonic(&r, "mov ");
  std::strcpy(r.Operand1.Text, "rax+00000000h");
  r.Operand1.Kind = ARG_MEMORY;
  std::strcpy(r.Operand2.Text, "0000000000102030h");
  r.Operand2.Kind = ARG_CONSTANT;
  std::strcpy(r.Operand3.Text, "st(0)+r8+00000000000000E0h+1to16");
  r.Operand3.Kind = ARG_REGISTER;
  r.State.ThirdOperand = 1;
  r.State.MemSizeCode = 4;
  x86dec::BuildIntelText(&r);
  EXPECT_STREQ(r.Text, "mov qword ptr [rax+0h], 102030h, st(0)+r8+E0h+1to16");
}

// ---- Mnemonics longer than MnemonicText ---------------------------------------------------------------
TEST(LongMnemonic, MarkedInTheFieldWholeInText) {
  struct Row {
    uint64_t options;
    const char* hex;
    const char* field;
    const char* text;
  };
  const Row rows[] = {
      {M, "C4 E3 79 DF C1 01", "vaeskeygenas...", "vaeskeygenassist xmm0, xmm1, 01h"},
      {M | kAtt | TAB_ON, "C4 E3 79 DF C1 01", "vaeskeygenas...", "vaeskeygenassist  $01h, %xmm1, %xmm0"},
      {M, "66 0F 3A CF C1 01", "gf2p8affinei...", "gf2p8affineinvqb xmm0, xmm1, 01h"},
      {M | kShort, "62 F3 FD 48 CF C1 01", "vgf2p8affine...", "vgf2p8affineinvqb zmm0, zmm0, zmm1, 01h"},
      // Fifteen letters fill the field whole, without the blank.
      {M, "62 F2 7D 48 5A 00", "vbroadcasti32x4", "vbroadcasti32x4 zmm0, dqword ptr [rax]"},
  };
  for (const Row& row : rows) {
    const Decoded d = Decode(64, row.hex, row.options);
    EXPECT_STREQ(d->Instruction.MnemonicText, row.field) << row.hex;
    EXPECT_STREQ(d->Text, row.text) << row.hex;
  }
}

// ---- DECODE_MODERN: x87, blanks and mnemonics ----------------------------------------------------------
TEST(ModernReadings, X87NoWaitFormsAndKeywords) {
  CheckVectors({
      {64, M, "D9 38", 2, "fnstcw word ptr [rax]"},
      {64, M, "DD 38", 2, "fnstsw word ptr [rax]"},
      {64, M, "DF E0", 2, "fnstsw ax"},
      {64, M | kAtt, "DF E0", 2, "fnstsww %ax"},
      {64, M, "D9 30", 2, "fnstenv [rax]"},
      {64, M, "DD 30", 2, "fnsave [rax]"},
      {64, M, "DD 20", 2, "frstor [rax]"},
      {64, M | kBare, "D9 20", 2, "fldenv [rax]"},
      {64, M, "0F AE 00", 3, "fxsave [rax]"},
      {64, M, "DF 20", 2, "fbld tbyte ptr [rax]"},
      {64, M | kAtt, "DF 30", 2, "fbstpt (%rax)"},
      {64, M, "D9 C9", 2, "fxch st(1)"},  // st(0) implied, as in the manual's forms
      {64, M | kAtt, "D9 C2", 2, "fld %st(2)"},
      {32, M, "D9 C0", 2, "fld st(0)"},
      {64, 0, "D9 C9", 2, "fxch st(0), st(1)"},  // the default decoder names it
      {64, M, "D8 C1", 2, "fadd st(0), st(1)"},  // a real operand stays
      {64, M, "9B", 1, "wait "},                 // a wait before them is an instruction of its own
      {64, M, "9B D9 38", 1, "wait "},
      {32, M | kBare, "C5 00", 2, "lds eax, [eax]"},  // no double blank for a keyword that is a blank
      {64, M, "0F 18 08", 3, "prefetcht0 byte ptr [rax]"},
      {64, M, "0F 18 00", 3, "prefetchnta byte ptr [rax]"},
      {64, M, "C2 08 00", 3, "ret 0008h"},
      // The default decoder keeps its readings.
      {64, 0, "D9 38", 2, "fstcw word ptr [rax]"},
      {64, 0, "DF E0", 2, "fstsw "},
      {64, 0, "DD 30", 2, "fsave  [rax]"},
      {64, 0, "DF 20", 2, "fbld  [rax]"},
      {64, 0, "0F 18 08", 3, "prefetchT0 byte ptr [rax]"},
      {64, 0, "C2 08 00", 3, "retn 0008h"},
  });
  const Decoded d = Decode(64, "DF E0", M);
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0);
  EXPECT_EQ(d->Operand1.Size, 16u);
  EXPECT_EQ(d->Operand1.Access, ACCESS_WRITE);
  EXPECT_STREQ(d->Instruction.MnemonicText, "fnstsw ");
  EXPECT_EQ(Decode(64, "DF 20", M)->Operand2.Size, 80u);
  EXPECT_EQ(Decode(64, "DF E0")->Operand1.Kind, ARG_NONE);
}

// ---- DECODE_MODERN: immediates -------------------------------------------------------------------------
TEST(ModernReadings, ImmediatesAsTheProcessorExtendsThem) {
  struct Row {
    uint32_t mode;
    uint64_t options;
    const char* hex;
    const char* text;
    uint64_t value;
  };
  const Row rows[] = {
      {64, M, "48 6B C9 E0", "imul rcx, rcx, FFFFFFFFFFFFFFE0h", 0xFFFFFFFFFFFFFFE0},
      {64, M, "6B C9 E0", "imul ecx, ecx, FFFFFFE0h", 0xFFFFFFE0},
      {16, M, "6B C9 E0", "imul cx, cx, FFE0h", 0xFFE0},
      {64, M, "6B C9 10", "imul ecx, ecx, 10h", 0x10},
      {64, M, "6A FF", "push FFFFFFFFFFFFFFFFh", 0xFFFFFFFFFFFFFFFF},
      {64, M, "66 6A FF", "push FFFFh", 0xFFFF},
      {32, M, "6A FF", "push FFFFFFFFh", 0xFFFFFFFF},
      {16, M, "6A 80", "push FF80h", 0xFF80},
      {64, M, "6A 10", "push 00000010h", 0x10},
      {64, M, "68 00 F0 FF FF", "push FFFFFFFFFFFFF000h", 0xFFFFFFFFFFFFF000},
      {64, M, "83 F8 FF", "cmp eax, FFFFFFFFh", 0xFFFFFFFF},
      {64, M, "48 83 F8 FF", "cmp rax, FFFFFFFFFFFFFFFFh", 0xFFFFFFFFFFFFFFFF},
      {32, M, "66 83 00 80", "add word ptr [eax], FF80h", 0xFF80},
      {64, M, "48 3D 00 F0 FF FF", "cmp rax, FFFFFFFFFFFFF000h", 0xFFFFFFFFFFFFF000},
      {64, M, "48 81 E4 F0 FF FF FF", "and rsp, FFFFFFFFFFFFFFF0h", 0xFFFFFFFFFFFFFFF0},
      {64, M, "48 C7 00 FF FF FF FF", "mov qword ptr [rax], FFFFFFFFFFFFFFFFh", 0xFFFFFFFFFFFFFFFF},
      {64, M, "48 F7 C1 00 00 00 80", "test rcx, FFFFFFFF80000000h", 0xFFFFFFFF80000000},
      {64, M, "48 69 01 00 F0 FF FF", "imul rax, qword ptr [rcx], FFFFFFFFFFFFF000h", 0xFFFFFFFFFFFFF000},
      {64, M, "3D 00 F0 FF FF", "cmp eax, FFFFF000h", 0xFFFFF000},
      {64, M, "1C FF", "sbb al, FFh", 0xFF},
      {32, M, "A8 80", "test al, 80h", 0x80},
      // The default decoder keeps its readings.
      {64, 0, "48 6B C9 E0", "imul rcx, rcx, E0h", 0xE0},
      {64, 0, "6A FF", "push FFFFFFFFh", 0xFF},
      {64, 0, "83 F8 FF", "cmp eax, FFFFFFFFh", 0xFF},
      {64, 0, "48 3D 00 F0 FF FF", "cmp rax, FFFFFFFFFFFFF000h", 0xFFFFF000},
      {64, 0, "1C FF", "sbb al, FFh", 0xFFFFFFFFFFFFFFFF},
  };
  for (const Row& row : rows) {
    const Decoded d = Decode(row.mode, row.hex, row.options);
    EXPECT_STREQ(d->Text, row.text) << row.hex;
    EXPECT_EQ(d->Instruction.ImmediateValue, row.value) << row.hex;
  }
}

// ---- DECODE_MODERN: vector operands --------------------------------------------------------------------
// FMA4 (and XOP) with W1: the third operand is the is4 register, a register r/m operand comes fourth, in
// the text only. W0 keeps the r/m operand third.
TEST(ModernReadings, Fma4OperandOrder) {
  struct Row {
    const char* hex;
    const char* text;
    const char* op3Text;
    uint32_t op3Kind, op3Size;
  };
  constexpr uint32_t kXmm = ARG_REGISTER + REGCLASS_SSE;
  const Row rows[] = {
      {"C4 E3 F9 6B C2 10", "vfmaddsd xmm0, xmm0, xmm1, xmm2", "xmm1", kXmm + REG_BIT1, 128},
      // A memory operand keeps Operand3: the record has no other place for its address.
      {"C4 E3 F9 6B 00 10", "vfmaddsd xmm0, xmm0, xmm1, qword ptr [rax]", "rax", ARG_MEMORY, 64},
      {"C4 E3 FD 68 C2 30", "vfmaddps ymm0, ymm0, ymm3, ymm2", "ymm3", kXmm + REG_BIT3, 256},
      {"C4 43 F9 6B C1 F0", "vfmaddsd xmm8, xmm0, xmm15, xmm9", "xmm15", kXmm + REG_BIT15, 128},
      {"8F E8 F8 A2 C2 10", "vpcmov xmm0, xmm0, xmm1, xmm2", "xmm1", kXmm + REG_BIT1, 128},    // XOP
      {"C4 E3 79 6B C2 10", "vfmaddsd xmm0, xmm0, xmm2, xmm1", "xmm2", kXmm + REG_BIT2, 128},  // W0
      {"C4 E3 79 6B 00 10", "vfmaddsd xmm0, xmm0, qword ptr [rax], xmm1", "rax", ARG_MEMORY, 64},
  };
  for (const Row& row : rows) {
    for (uint64_t options : {M, M | uint64_t{TEXT_NONE}}) {
      const Decoded d = Decode(64, row.hex, options);
      EXPECT_GT(d.result, 0) << row.hex;
      if (!(options & TEXT_NONE)) {
        EXPECT_STREQ(d->Text, row.text) << row.hex;
      }
      EXPECT_EQ(d->Operand3.Kind, row.op3Kind) << row.hex;
      EXPECT_EQ(d->Operand3.Size, row.op3Size) << row.hex;
      EXPECT_EQ(d->Operand3.Access, ACCESS_READ) << row.hex;
      EXPECT_STREQ(d->Operand3.Text, options & TEXT_NONE ? "" : row.op3Text) << row.hex;
    }
  }
}

// A merge-masked register destination is read and written; zeroing-masking, no mask, a mask register
// destination and a store to memory are written only.
TEST(ModernReadings, MergeMaskedDestinationIsRead) {
  constexpr uint32_t R = ACCESS_READ, W = ACCESS_WRITE, RW = ACCESS_READ | ACCESS_WRITE;
  struct Row {
    const char* hex;
    const char* text;
    uint32_t access;
  };
  const Row rows[] = {
      {"62 F1 74 49 58 C2", "vaddps zmm0 {k1}, zmm1, zmm2", RW},
      {"62 F1 74 C9 58 C2", "vaddps zmm0 {k1}{z}, zmm1, zmm2", W},
      {"62 F1 74 48 58 C2", "vaddps zmm0, zmm1, zmm2", W},
      {"62 F1 7C 49 10 00", "vmovups zmm0 {k1}, zmmword ptr [rax]", RW},
      {"62 F1 7C 49 11 00", "vmovups zmmword ptr [rax] {k1}, zmm0", W},
      {"62 F1 74 4A C2 C2 00", "vcmpps k0 {k2}, zmm1, zmm2, 00h", W},
      {"62 F2 75 49 A8 C2", "vfmadd213ps zmm0 {k1}, zmm1, zmm2", RW},  // read already: stays
  };
  for (const Row& row : rows) {
    const Decoded d = Decode(64, row.hex, M);
    EXPECT_STREQ(d->Text, row.text) << row.hex;
    EXPECT_EQ(d->Operand1.Access, row.access) << row.hex;
    EXPECT_EQ(d->Operand2.Access, R) << row.hex;
  }
}

}  // namespace
