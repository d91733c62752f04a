// Segment push/pop, pusha/popa, push of an immediate, pushf/popf, enter/leave and the sign extensions.
#include "guarded_decode.h"

using namespace x86dec_test;

namespace {

// Passed as the options value, this selects AT&T text, as the "pushw %ds" row shows.
constexpr uint64_t kAtt = SYNTAX_ATT;
constexpr uint32_t kGeneral = ARG_REGISTER + REGCLASS_GENERAL;
// This is the ImplicitRegs value expected for segment push/pop and push of an immediate. Unlike
// the pusha and pushf rows below, it includes ARG_REGISTER; those expect only REGCLASS_GENERAL +
// REG_BIT4.
constexpr uint32_t kStackPointerRegister = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT4;

TEST(Stack, Texts) {
  // For push of an immediate in 64-bit mode, 48 keeps the four-byte immediate. A 66 prefix, before
  // or after 48, gives a word immediate and a length of 7 rather than 6. 6A sign-extends its byte
  // into 32-bit text: 80 in 16-bit mode reads FFFFFF80h. pushf stays pushfq in 64-bit mode even
  // with 66. AT&T swaps the two enter operands.
  CheckVectors({
      {32, 0, "06", 1, "push es"},
      {32, 0, "07", 1, "pop es"},
      {32, 0, "0E", 1, "push cs"},
      {32, 0, "16", 1, "push ss"},
      {32, 0, "17", 1, "pop ss"},
      {16, 0, "1E", 1, "push ds"},
      {32, 0, "1F", 1, "pop ds"},
      {32, kAtt, "1E", 1, "pushw %ds"},
      {64, 0, "06", -1, "??? "},
      {64, 0, "07", -1, "??? "},
      {64, 0, "0E", -1, "??? "},
      {64, 0, "16", -1, "??? "},
      {64, 0, "17", -1, "??? "},
      {64, 0, "1E", -1, "??? "},
      {64, 0, "1F", -1, "??? "},
      {32, 0, "60", 1, "pushad "},
      {32, 0, "66 60", 2, "pusha "},
      {16, 0, "60", 1, "pusha "},
      {16, 0, "66 60", 2, "pushad "},
      {32, 0, "61", 1, "popad "},
      {16, 0, "61", 1, "popa "},
      {64, 0, "60", -1, "??? "},
      {64, 0, "61", -1, "??? "},
      // push of an immediate.
      {32, 0, "68 78 56 34 12", 5, "push 12345678h"},
      {32, 0, "66 68 34 12", 4, "push 1234h"},
      {16, 0, "68 34 12", 3, "push 1234h"},
      {16, 0, "66 68 78 56 34 12", 6, "push 12345678h"},
      {64, 0, "68 78 56 34 12", 5, "push 12345678h"},
      {64, 0, "48 68 78 56 34 12", 6, "push 12345678h"},
      {64, 0, "66 68 34 12", 4, "push 1234h"},  // a word immediate, as on every processor
      {64, 0, "66 48 68 78 56 34 12", 7, "push 12345678h"},
      {64, 0, "48 66 68 78 56 34 12", 7, "push 12345678h"},
      {32, kAtt, "68 78 56 34 12", 5, "pushl $12345678h"},
      {64, kAtt, "66 68 34 12", 4, "pushw $1234h"},
      {32, 0, "6A FF", 2, "push FFFFFFFFh"},
      {32, 0, "6A 7F", 2, "push 0000007Fh"},
      {16, 0, "6A 80", 2, "push FFFFFF80h"},
      {64, 0, "6A 01", 2, "push 00000001h"},
      {32, NUMBER_PREFIX_0X, "6A FF", 2, "push 0xFFFFFFFF"},
      {64, kAtt, "6A FF", 2, "pushl $FFFFFFFFh"},
      // pushf / popf.
      {32, 0, "9C", 1, "pushfd "},
      {32, 0, "66 9C", 2, "pushf "},
      {16, 0, "9C", 1, "pushf "},
      {16, 0, "66 9D", 2, "popfd "},
      {64, 0, "9C", 1, "pushfq "},
      {64, 0, "66 9C", 2, "pushfq "},
      {64, 0, "9D", 1, "popfq "},
      {32, kAtt, "9C", 1, "pushfdl "},
      // enter / leave.
      {32, 0, "C8 10 00 01", 4, "enter 0010h, 01h"},
      {64, 0, "C8 00 20 00", 4, "enter 2000h, 00h"},
      {32, kAtt, "C8 10 00 01", 4, "enterw $01h, $0010h"},
      {32, 0, "C9", 1, "leave "},
      {64, 0, "C9", 1, "leave "},
      // Sign extensions of the accumulator.
      {32, 0, "98", 1, "cwde "},
      {32, 0, "66 98", 2, "cbw "},
      {16, 0, "98", 1, "cbw "},
      {64, 0, "48 98", 2, "cdqe "},
      {32, 0, "99", 1, "cdq "},
      {32, 0, "66 99", 2, "cwd "},
      {16, 0, "99", 1, "cwd "},
      {16, 0, "66 99", 2, "cdq "},
      {64, 0, "48 99", 2, "cqo "},
      {64, 0, "99", 1, "cdq "},
  });
}

// Each row decodes the same bytes twice, once with Intel options and once with AT&T options. The
// AT&T text must then be the AT&T mnemonic with its trailing space replaced by a size suffix and a
// space.
TEST(Stack, AttConversionMnemonics) {
  struct Row {
    uint32_t mode;
    const char* hex;
    const char* intel;
    const char* att;
  };
  const Row rows[] = {
      {64, "48 98", "cdqe ", "cltq "}, {32, "98", "cwde ", "cwtl "}, {16, "98", "cbw ", "cbtw "},
      {64, "48 99", "cqo ", "cqto "},  {32, "99", "cdq ", "cltd "},  {16, "99", "cwd ", "cwtd "},
  };
  for (const Row& row : rows) {
    EXPECT_STREQ(Decode(row.mode, row.hex)->Instruction.MnemonicText, row.intel) << row.hex;
    Decoded att = Decode(row.mode, row.hex, kAtt);
    EXPECT_STREQ(att->Instruction.MnemonicText, row.att) << row.hex;
    // The AT&T builder adds the suffix of the implicit operand's size to the handler's mnemonic.
    std::string expected(row.att);
    // This drops the mnemonic's trailing space so the suffix sits right after the letters.
    expected.pop_back();
    // For example, 32-bit "98" has Operand1.Size 32, so "cwtl " becomes "cwtll ". In 16-bit mode,
    // "cbtw " becomes "cbtww ", because any size but 64 or 32 takes "w".
    expected += att->Operand1.Size == 64 ? "q " : att->Operand1.Size == 32 ? "l " : "w ";
    EXPECT_EQ(std::string(att->Text), expected) << row.hex;
  }
}

// slotSize is the stack slot operand and valueSize is Operand2. immediateSize is the count of
// immediate bits read, and value is ImmediateValue as stored, not as shown. For 6A FF the text
// reads FFFFFFFFh, but ImmediateValue stays 0xFF and the slot is 32 bits even in 16- and 64-bit
// mode. In 64-bit mode, 68 FF FF FF FF gives a 64-bit slot but stores the 32-bit immediate
// unextended.
TEST(Stack, PushImmediateFields) {
  struct Row {
    uint32_t mode;
    const char* hex;
    uint32_t slotSize;
    uint32_t valueSize;
    int immediateSize;
    uint64_t value;
  };
  const Row rows[] = {
      {32, "68 78 56 34 12", 32, 32, 32, 0x12345678},
      {64, "68 FF FF FF FF", 64, 64, 32, 0xFFFFFFFF},
      {64, "66 68 34 12", 16, 16, 16, 0x1234},
      {32, "66 68 34 12", 16, 16, 16, 0x1234},
      {16, "68 34 12", 16, 16, 16, 0x1234},
      {16, "6A FF", 32, 8, 8, 0xFF},
      {64, "6A FF", 32, 8, 8, 0xFF},
  };
  for (const Row& row : rows) {
    Decoded d = Decode(row.mode, row.hex);
    SCOPED_TRACE(row.hex);
    EXPECT_EQ(d->Instruction.CategoryCode, SET_GENERAL + KIND_TRANSFER);
    EXPECT_EQ(d->Operand1.Kind, ARG_MEMORY);
    // A memory operand whose base is REG_BIT4 is how the stack slot is expressed.
    EXPECT_EQ(d->Operand1.Memory.Base, REG_BIT4);
    EXPECT_EQ(d->Operand1.Size, row.slotSize);
    EXPECT_EQ(d->Operand2.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
    EXPECT_EQ(d->Operand2.Size, row.valueSize);
    EXPECT_EQ(d->State.ImmediateSize, row.immediateSize);
    EXPECT_EQ(d->Instruction.ImmediateValue, row.value);
    EXPECT_EQ(d->Instruction.ImplicitRegs, kStackPointerRegister);
  }
}

// 66 68 in 64-bit mode takes a word immediate: the next instruction starts right after it.
TEST(Stack, WordPushKeepsStepIn64BitMode) {
  // C3 follows the four-byte word push. The second decode lands on it only if the first consumed
  // exactly four bytes.
  const char* code = "66 68 34 12 C3";
  Decoded first = Decode(64, code);
  ASSERT_EQ(first.result, 4);
  // Copying the finished record keeps its mode and options, so only CodeAddress needs moving for
  // the next decode.
  DecodeRecord next = first.record;
  next.CodeAddress += static_cast<uintptr_t>(first.result);
  EXPECT_EQ(DecodeInstruction(&next), 1);
  EXPECT_STREQ(next.Text, "ret ");
}

TEST(Stack, RegisterOperandFields) {
  struct Row {
    uint32_t mode;
    const char* hex;
    // For a push, the register or value is Operand2 and the slot is Operand1; a pop is the mirror.
    bool push;      // the register or value is Operand2 and the slot Operand1; a pop is the mirror
    uint32_t kind;  // of the register operand
    uint32_t size;  // of both
    uint32_t implicitRegs;
  };
  const Row rows[] = {
      {32, "06", true, ARG_REGISTER + REGCLASS_SEGMENT + REG_BIT0, 16, kStackPointerRegister},
      {32, "0E", true, ARG_REGISTER + REGCLASS_SEGMENT + REG_BIT1, 16, kStackPointerRegister},
      {32, "17", false, ARG_REGISTER + REGCLASS_SEGMENT + REG_BIT2, 16, kStackPointerRegister},
      {32, "1F", false, ARG_REGISTER + REGCLASS_SEGMENT + REG_BIT3, 16, kStackPointerRegister},
      {32, "60", true, kGeneral + 0xFF, 32, REGCLASS_GENERAL + REG_BIT4},
      {16, "61", false, kGeneral + 0xFF, 16, REGCLASS_GENERAL + REG_BIT4},
      {32, "9C", true, ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT0, 32, REGCLASS_GENERAL + REG_BIT4},
      {64, "66 9D", false, ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT0, 64, REGCLASS_GENERAL + REG_BIT4},
      {16, "9D", false, ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT0, 16, REGCLASS_GENERAL + REG_BIT4},
  };
  // In 64-bit mode, 66 9D still yields a 64-bit flags operand and slot, matching the pushfq text
  // rows.
  for (const Row& row : rows) {
    Decoded d = Decode(row.mode, row.hex);
    SCOPED_TRACE(row.hex);
    // Choosing the register and the slot by row.push lets one set of checks cover pushes and pops.
    const OperandInfo& reg = row.push ? d->Operand2 : d->Operand1;
    const OperandInfo& slot = row.push ? d->Operand1 : d->Operand2;
    EXPECT_EQ(reg.Kind, row.kind);
    EXPECT_EQ(reg.Size, row.size);
    EXPECT_EQ(slot.Kind, ARG_MEMORY);
    EXPECT_EQ(slot.Memory.Base, REG_BIT4);
    EXPECT_EQ(slot.Size, row.size);
    // The slot is implicit, so it carries no operand text.
    EXPECT_STREQ(slot.Text, "");
    EXPECT_EQ(d->Instruction.ImplicitRegs, row.implicitRegs);
  }

  // popf restores every flag but RF; pushf affects none.
  Decoded popf = Decode(32, "9D");
  EXPECT_EQ(popf->Instruction.CategoryCode, SET_GENERAL + KIND_FLAGCTL);
  EXPECT_EQ(popf->Instruction.Flags.OF, FX_RESTORED);
  EXPECT_EQ(popf->Instruction.Flags.NT, FX_RESTORED);
  EXPECT_EQ(popf->Instruction.Flags.RF, 0);
  Decoded pushf = Decode(32, "9C");
  // Viewing Flags as raw bytes checks every field of FlagEffects, including ones the test does not
  // name, for zero.
  const uint8_t* flags = reinterpret_cast<const uint8_t*>(&pushf->Instruction.Flags);
  for (size_t i = 0; i < sizeof(FlagEffects); ++i) EXPECT_EQ(flags[i], 0) << i;

  // A rejected segment push keeps the category written before the rejection.
  Decoded rejected = Decode(64, "1E");
  EXPECT_EQ(rejected->Instruction.CategoryCode, SET_GENERAL + KIND_TRANSFER);
  EXPECT_STREQ(rejected->Instruction.MnemonicText, "??? ");
  EXPECT_EQ(rejected->Operand2.Kind, ARG_NONE);
}

TEST(Stack, FrameAndConversionFields) {
  // Both enter operands are constants of 16 and 8 bits, yet ImmediateValue and ImmediateSize stay
  // zero. That means the operands carry the values and not the immediate fields.
  Decoded enter = Decode(32, "C8 10 00 01");
  EXPECT_EQ(enter->Instruction.CategoryCode, SET_GENERAL + KIND_CONTROL);
  EXPECT_EQ(enter->Operand1.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(enter->Operand1.Size, 16u);
  EXPECT_EQ(enter->Operand2.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(enter->Operand2.Size, 8u);
  EXPECT_EQ(enter->Instruction.ImmediateValue, 0u);
  EXPECT_EQ(enter->State.ImmediateSize, 0);

  // Even in 64-bit mode, leave reports its two registers, REG_BIT4 and REG_BIT5, at 32 bits.
  Decoded leave = Decode(64, "C9");
  EXPECT_EQ(leave->Operand1.Kind, kGeneral + REG_BIT4);
  EXPECT_EQ(leave->Operand1.Size, 32u);
  EXPECT_EQ(leave->Operand2.Kind, kGeneral + REG_BIT5);
  EXPECT_EQ(leave->Operand2.Size, 32u);

  Decoded cqo = Decode(64, "48 99");
  EXPECT_EQ(cqo->Instruction.CategoryCode, SET_GENERAL + KIND_TRANSFER);
  // cqo names a single register operand, REG_BIT0 + REG_BIT2, at 64 bits; cbw names REG_BIT0 at 16
  // bits.
  EXPECT_EQ(cqo->Operand1.Kind, kGeneral + REG_BIT0 + REG_BIT2);
  EXPECT_EQ(cqo->Operand1.Size, 64u);
  Decoded cbw = Decode(16, "98");
  EXPECT_EQ(cbw->Operand1.Kind, kGeneral + REG_BIT0);
  EXPECT_EQ(cbw->Operand1.Size, 16u);
}

// Each row gives the mode, the bytes, the buffer limit and the expected result. A limit one byte
// short of the full length returns 0, and the exact length returns the length. In 64-bit mode, 68
// still needs five bytes. A rejected 1E returns -1 with a single byte, because no further byte is
// read.
TEST(Stack, Limits) {
  CheckLimits({
      {32, "68 78 56 34 12", 4, 0},
      {32, "68 78 56 34 12", 5, 5},
      {64, "68 78 56 34 12", 4, 0},
      {64, "66 68 34 12", 3, 0},
      {64, "66 68 34 12", 4, 4},
      {16, "68 34 12", 2, 0},
      {16, "68 34 12", 3, 3},
      {32, "6A FF", 1, 0},
      {32, "6A FF", 2, 2},
      {32, "C8 10 00 01", 3, 0},
      {32, "C8 10 00 01", 4, 4},
      {64, "1E", 1, -1},
      {32, "1E", 1, 1},
      {32, "60", 1, 1},
      {32, "9C", 1, 1},
      {32, "98", 1, 1},
  });
}

}  // namespace
