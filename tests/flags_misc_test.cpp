// Flag instructions, decimal adjustments, wait, salc and hlt.
#include "guarded_decode.h"

using namespace x86dec_test;

namespace {

// Option bits that select AT&T syntax for the text rows.
constexpr uint64_t kAtt = SYNTAX_ATT;
// The Kind value of an operand that is the flags register. The one below is the general register
// with bit REG_BIT0, which the accumulator-based instructions here use.
constexpr uint32_t kFlagsRegister = ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT0;
constexpr uint32_t kAccumulator = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0;

TEST(FlagsMisc, Texts) {
  CheckVectors({
      {32, 0, "F5", 1, "cmc "},
      {32, 0, "F8", 1, "clc "},
      {32, 0, "F9", 1, "stc "},
      {32, 0, "FA", 1, "cli "},
      {32, 0, "FB", 1, "sti "},
      {32, 0, "FC", 1, "cld "},
      {64, 0, "FD", 1, "std "},
      {32, kAtt, "F8", 1, "clc "},
      {32, 0, "9E", 1, "sahf "},
      {64, 0, "9F", 1, "lahf "},
      {32, 0, "27", 1, "daa "},
      {32, 0, "2F", 1, "das "},
      {16, 0, "37", 1, "aaa "},
      {32, 0, "3F", 1, "aas "},
      {32, 0, "D4 0A", 2, "aam "},
      {32, 0, "D4 10", 2, "aam 10h"},
      {32, 0, "D5 0A", 2, "aad "},
      {32, 0, "D5 0C", 2, "aad 0Ch"},
      {32, NUMBER_PREFIX_0X, "D5 0C", 2, "aad 0x0C"},
      {64, 0, "27", -1, "??? "},
      {64, 0, "2F", -1, "??? "},
      {64, 0, "37", -1, "??? "},
      {64, 0, "3F", -1, "??? "},
      {64, 0, "D4 0A", -1, "??? "},
      {64, 0, "D5 0A", -1, "??? "},
      {32, 0, "9B", 1, "wait "},
      {32, 0, "D6", 1, "salc "},
      {64, 0, "D6", 1, "salc "},
      {32, 0, "F4", 1, "hlt "},
      {64, 0, "F0 F4", 2, "hlt "},
      {32, 0, "F3 F8", 2, "clc "},
  });
}

// For each flag instruction, Row.flag is the byte offset of the one FlagEffects field it changes,
// and effect is the value that field must hold.
TEST(FlagsMisc, FlagBitFields) {
  struct Row {
    const char* hex;
    size_t flag;  // offset of the flag in FlagEffects
    uint8_t effect;
  };
  const Row rows[] = {
      {"F5", offsetof(FlagEffects, CF), FX_MODIFIED}, {"F8", offsetof(FlagEffects, CF), FX_RESET},
      {"F9", offsetof(FlagEffects, CF), FX_SET},      {"FA", offsetof(FlagEffects, IF), FX_RESET},
      {"FB", offsetof(FlagEffects, IF), FX_SET},      {"FC", offsetof(FlagEffects, DF), FX_RESET},
      {"FD", offsetof(FlagEffects, DF), FX_SET},
  };
  for (const Row& row : rows) {
    Decoded d = Decode(32, row.hex);
    SCOPED_TRACE(row.hex);
    // All seven share one category and name the flags register as a one-bit operand with no text,
    // so no operand appears in the printed text.
    EXPECT_EQ(d->Instruction.CategoryCode, SET_GENERAL + KIND_FLAGCTL);
    EXPECT_EQ(d->Operand1.Kind, kFlagsRegister);
    EXPECT_EQ(d->Operand1.Size, 1u);
    EXPECT_STREQ(d->Operand1.Text, "");
    EXPECT_EQ(d->Operand2.Kind, ARG_NONE);
    // Exactly one flag is affected.
    const uint8_t* flags = reinterpret_cast<const uint8_t*>(&d->Instruction.Flags);
    for (size_t i = 0; i < sizeof(FlagEffects); ++i) EXPECT_EQ(flags[i], i == row.flag ? row.effect : 0) << i;
  }
}

// lahf copies the flags into the 8-bit accumulator and changes no flag, so SF stays 0.
TEST(FlagsMisc, LahfSahfFields) {
  Decoded lahf = Decode(32, "9F");
  EXPECT_EQ(lahf->Instruction.CategoryCode, SET_GENERAL + KIND_FLAGCTL);
  EXPECT_EQ(lahf->Operand1.Kind, kAccumulator);
  EXPECT_EQ(lahf->Operand1.Size, 8u);
  EXPECT_EQ(lahf->Operand2.Kind, kFlagsRegister);
  EXPECT_EQ(lahf->Operand2.Size, 8u);
  EXPECT_EQ(lahf->Instruction.Flags.SF, 0);

  // sahf restores SF, ZF, AF, PF and CF from ah.
  Decoded sahf = Decode(32, "9E");
  // sahf writes the flags register, recorded as 32 bits wide, from an 8-bit accumulator. OF stays
  // 0 while SF and CF are marked as restored.
  EXPECT_EQ(sahf->Operand1.Kind, kFlagsRegister);
  EXPECT_EQ(sahf->Operand1.Size, 32u);
  EXPECT_EQ(sahf->Operand2.Kind, kAccumulator);
  EXPECT_EQ(sahf->Operand2.Size, 8u);
  EXPECT_EQ(sahf->Instruction.Flags.OF, 0);
  EXPECT_EQ(sahf->Instruction.Flags.SF, FX_RESTORED);
  EXPECT_EQ(sahf->Instruction.Flags.CF, FX_RESTORED);
}

// The four one-byte adjustments work on an 8-bit accumulator and aam and aad on a 16-bit one. The
// flag columns differ: aam and aad leave OF, AF and CF undefined.
TEST(FlagsMisc, DecimalFields) {
  struct Row {
    const char* hex;
    uint32_t size;
    uint8_t of, af, cf;  // columns of the flag row
  };
  const Row rows[] = {
      {"27", 8, FX_UNDEFINED, FX_MODIFIED, FX_MODIFIED},        // daa
      {"2F", 8, FX_UNDEFINED, FX_MODIFIED, FX_MODIFIED},        // das
      {"37", 8, FX_UNDEFINED, FX_MODIFIED, FX_MODIFIED},        // aaa
      {"3F", 8, FX_UNDEFINED, FX_MODIFIED, FX_MODIFIED},        // aas
      {"D4 0A", 16, FX_UNDEFINED, FX_UNDEFINED, FX_UNDEFINED},  // aam
      {"D5 0A", 16, FX_UNDEFINED, FX_UNDEFINED, FX_UNDEFINED},  // aad
  };
  for (const Row& row : rows) {
    Decoded d = Decode(32, row.hex);
    SCOPED_TRACE(row.hex);
    EXPECT_EQ(d->Instruction.CategoryCode, SET_GENERAL + KIND_ARITH);
    EXPECT_EQ(d->Operand1.Kind, kAccumulator);
    EXPECT_EQ(d->Operand1.Size, row.size);
    EXPECT_EQ(d->Instruction.Flags.OF, row.of);
    EXPECT_EQ(d->Instruction.Flags.AF, row.af);
    EXPECT_EQ(d->Instruction.Flags.CF, row.cf);
  }

  // With base 10, aad shows no second operand and ImmediateValue is 0, but ImmediateSize still
  // counts the base byte in the length.
  Decoded ten = Decode(32, "D5 0A");
  EXPECT_EQ(ten->Operand2.Kind, ARG_NONE);
  EXPECT_STREQ(ten->Operand2.Text, "");
  EXPECT_EQ(ten->Instruction.ImmediateValue, 0u);
  EXPECT_EQ(ten->State.ImmediateSize, 8);
  // Any other base becomes an 8-bit constant operand carrying its value; FF reads as 0xFF, not
  // sign-extended.
  Decoded twelve = Decode(32, "D5 0C");
  EXPECT_EQ(twelve->Operand2.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(twelve->Operand2.Size, 8u);
  EXPECT_EQ(twelve->Instruction.ImmediateValue, 12u);
  EXPECT_EQ(Decode(32, "D4 FF")->Instruction.ImmediateValue, 0xFFu);

  // Rejected in 64-bit mode before anything is written; the base byte is not read.
  Decoded rejected = Decode(64, "D4 0C");
  EXPECT_EQ(rejected->Instruction.CategoryCode, 0u);
  EXPECT_EQ(rejected->Operand1.Kind, ARG_NONE);
  EXPECT_STREQ(rejected->Instruction.MnemonicText, "??? ");
}

// wait, salc and hlt each get their own category, have no operand and leave CF untouched.
TEST(FlagsMisc, OtherFields) {
  struct Row {
    uint32_t mode;
    const char* hex;
    uint32_t category;
  };
  const Row rows[] = {
      {32, "9B", SET_X87 + KIND_FPUCTL},
      {64, "D6", SET_UNDOCUMENTED},
      {32, "F4", SET_SYSTEM},
  };
  for (const Row& row : rows) {
    Decoded d = Decode(row.mode, row.hex);
    EXPECT_EQ(d->Instruction.CategoryCode, row.category) << row.hex;
    EXPECT_EQ(d->Operand1.Kind, ARG_NONE) << row.hex;
    EXPECT_EQ(d->Instruction.Flags.CF, 0) << row.hex;
  }
  // wait is an instruction of its own, never merged with the x87 instruction after it.
  EXPECT_EQ(Decode(32, "9B DB E3").result, 1);
  // A repeat or lock prefix is not taken up.
  EXPECT_EQ(Decode(32, "F3 F8")->Prefixes.Rep, PFX_SEEN);
  EXPECT_EQ(Decode(32, "F0 F4")->Prefixes.Lock, PFX_IGNORED);
}

TEST(FlagsMisc, Limits) {
  // Each row gives the mode, the bytes, the limit and the expected result. aam and aad with only
  // one byte give 0 because their base byte is missing. In 64-bit mode the rejection comes before
  // the base byte is needed, so a limit of 1 already gives -1.
  CheckLimits({
      {32, "D4 0A", 1, 0},
      {32, "D5 0C", 1, 0},
      {32, "D5 0C", 2, 2},
      {64, "D5 0C", 1, -1},
      {32, "F8", 1, 1},
      {32, "27", 1, 1},
      {32, "9E", 1, 1},
  });
}

}  // namespace
