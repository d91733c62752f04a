// Conditional and relative branches, loops, far pointers, returns and interrupts.
#include "guarded_decode.h"

using namespace x86dec_test;

namespace {

// Short names for the two format options that rows OR into their option column: kAtt selects AT&T
// text, and k0x writes numbers with a 0x prefix instead of the h suffix.
constexpr uint64_t kAtt = SYNTAX_ATT;
constexpr uint64_t k0x = NUMBER_PREFIX_0X;

// Every row decodes at runtime address 0x1000, the last argument. A relative target is therefore
// 0x1000 plus the instruction length plus the signed displacement: "74 F0" gives 0x1002 - 0x10 =
// 0xFF2, and "48 74 10" gives 0x1003 + 0x10 = 0x1013, because the REX byte counts into the length.
TEST(Control, TextsAtRuntime1000) {
  CheckVectors(
      {
          {32, 0, "70 10", 2, "jo 00001012h"},
          {32, 0, "71 10", 2, "jno 00001012h"},
          {32, 0, "72 10", 2, "jc 00001012h"},
          {32, 0, "73 10", 2, "jnc 00001012h"},
          {32, 0, "74 10", 2, "je 00001012h"},
          {32, 0, "75 10", 2, "jne 00001012h"},
          {32, 0, "76 10", 2, "jbe 00001012h"},
          {32, 0, "77 10", 2, "jnbe 00001012h"},
          {32, 0, "78 10", 2, "js 00001012h"},
          {32, 0, "79 10", 2, "jns 00001012h"},
          {32, 0, "7A 10", 2, "jp 00001012h"},
          {32, 0, "7B 10", 2, "jnp 00001012h"},
          {32, 0, "7C 10", 2, "jl 00001012h"},
          {32, 0, "7D 10", 2, "jnl 00001012h"},
          {32, 0, "7E 10", 2, "jle 00001012h"},
          {32, 0, "7F 10", 2, "jnle 00001012h"},
          {32, 0, "74 F0", 2, "je 00000FF2h"},
          {32, k0x, "74 10", 2, "je 0x00001012"},
          {32, kAtt, "74 10", 2, "jel $00001012h"},
          {32, 0, "2E 74 05", 3, "je 00001008h"},  // the prefix counts into the target
          {64, 0, "74 10", 2, "je 00001012h"},
          {64, 0, "48 74 10", 3, "je 00001013h"},
          // 16-bit code: the target is cut to 16 bits and written with 8 digits (4 for E0-E3 and E9).
          {16, 0, "74 10", 2, "je 00001012h"},
          {32, 0, "66 74 10", 3, "je 00001013h"},
          {16, 0, "EB FE", 2, "jmp 00001000h"},
          {16, 0, "E9 10 00", 3, "jmp 1013h"},
          {16, 0, "E8 10 00", 3, "call 00001013h"},
          {16, 0, "E2 FE", 2, "loop 1000h"},
          {16, 0, "E3 10", 2, "jcxz 1012h"},
          {16, 0, "66 E3 10", 3, "jcxz 00001013h"},  // the operand size picks the digits
          {16, 0, "67 E3 10", 3, "jecxz 1013h"},     // the address size picks the register
          // Loops and jcxz.
          {32, 0, "E0 10", 2, "loopne 00001012h"},
          {32, 0, "E1 10", 2, "loope 00001012h"},
          {32, 0, "E2 FE", 2, "loop 00001000h"},
          {32, 0, "E3 10", 2, "jecxz 00001012h"},
          {32, 0, "67 E3 10", 3, "jcxz 00001013h"},
          {64, 0, "E3 10", 2, "jrcxz 00001012h"},
          {64, 0, "67 E3 10", 3, "jecxz 00001013h"},
          // Relative jumps and calls.
          {32, 0, "EB FE", 2, "jmp 00001000h"},
          {32, 0, "E9 FB FF FF FF", 5, "jmp 00001000h"},
          {32, 0, "E8 00 00 00 00", 5, "call 00001005h"},
          {32, 0, "66 E9 10 00", 4, "jmp 1014h"},
          {64, 0, "E8 00 01 00 00", 5, "call 00001105h"},
          {32, kAtt, "E8 00 00 00 00", 5, "calll $00001005h"},
          {32, kAtt, "EB FE", 2, "jmpl $00001000h"},
          // The near call forms its offset in 32 bits and sign-extends it; the near jump does not.
          {32, 0, "E8 FF FF FF 7F", 5, "call FFFFFFFF80001004h"},
          {32, 0, "E9 FF FF FF 7F", 5, "jmp 80001004h"},
          // Far pointers: selector, then the offset with 8 digits.
          {32, 0, "9A 00 01 00 00 08 00", 7, "call far 0008h : 00000100h"},
          {32, 0, "EA 78 56 34 12 34 12", 7, "jmp far 1234h : 12345678h"},
          {16, 0, "9A 00 01 08 00", 5, "call far 0008h : 00000100h"},
          {32, 0, "66 EA 00 01 08 00", 6, "jmp far 0008h : 00000100h"},
          {16, 0, "66 9A 00 01 00 00 08 00", 8, "call far 0008h : 00000100h"},
          {32, kAtt, "9A 00 01 00 00 08 00", 7, "lcall $0008h , $00000100h"},
          {32, kAtt, "EA 00 01 00 00 08 00", 7, "ljmp $0008h , $00000100h"},
          {32, k0x, "9A 00 01 00 00 08 00", 7, "call far 0x0008 : 0x00000100"},
          {64, 0, "9A 00 01 00 00 08 00", -1, "??? "},
          {64, 0, "EA 00 01 00 00 08 00", -1, "??? "},
          // Returns.
          {32, 0, "C3", 1, "ret "},
          {32, 0, "F3 C3", 2, "rep ret "},
          {32, 0, "F2 C3", 2, "ret "},
          {32, 0, "C2 08 00", 3, "retn 0008h"},
          {32, 0, "CB", 1, "retf "},
          {32, 0, "F3 CB", 2, "retf "},
          {32, 0, "CA 10 00", 3, "retf 0010h"},
          {32, kAtt, "CB", 1, "lret "},
          {32, kAtt, "CA 10 00", 3, "lretw $0010h"},
          {32, kAtt, "F3 C3", 2, "ret "},
          {64, 0, "C3", 1, "ret "},
          // Interrupts.
          {32, 0, "CC", 1, "int3 "},
          {32, 0, "F1", 1, "int1 "},
          {32, 0, "CD 21", 2, "int 21h"},
          {32, 0, "CE", 1, "into "},
          {64, 0, "CE", -1, "??? "},
          {64, 0, "CC", 1, "int3 "},
          {32, 0, "CF", 1, "iretd "},
          {32, 0, "66 CF", 2, "iretw "},
          {16, 0, "CF", 1, "iretw "},
          {64, 0, "CF", 1, "iretd "},
          {64, 0, "48 CF", 2, "iretq "},
      },
      0x1000);
}

// Each row sets its own runtime address and checks TargetAddress as well as the text. "66 74 05"
// at 0x12345678 ends at 0x1234567B, and adding 5 gives 0x12345680, kept to 16 bits as 0x5680. "EB
// 80" at 0x10 gives 0x12 - 0x80; in 32-bit code this stays the 64-bit value FFFFFFFFFFFFFF92h, but
// in 16-bit code it is cut to 0xFF92.
TEST(Control, TargetWidths) {
  // runtime is the address the bytes are decoded at; target and text are the TargetAddress and
  // Text expected for that address.
  struct Row {
    uint32_t mode;
    const char* hex;
    uint64_t runtime;
    uint64_t target;
    const char* text;
  };
  // The last 64-bit row is six bytes long with a 16-bit displacement after 66, and its F2 and 3E
  // count into that length, so the target is 0x1006 + 0x1000 = 0x2006.
  const Row rows[] = {
      {32, "74 05", 0x100, 0x107, "je 00000107h"},
      {64, "74 05", 0x100000000, 0x100000007, "je 0000000100000007h"},
      {64, "EB 00", 0x7FFFFFF0, 0x7FFFFFF2, "jmp 7FFFFFF2h"},
      {32, "E8 00 00 00 00", 0x80000000, 0x80000005, "call 0000000080000005h"},
      {32, "E8 00 00 00 00", 0x7FFFFFF0, 0x7FFFFFF5, "call 7FFFFFF5h"},
      {32, "E9 00 00 00 00", 0x80000000, 0x80000005, "jmp 80000005h"},
      {64, "E8 00 00 00 00", 0x140001000, 0x140001005, "call 0000000140001005h"},
      {32, "66 74 05", 0x12345678, 0x5680, "je 00005680h"},
      {32, "EB 80", 0x10, 0xFFFFFFFFFFFFFF92, "jmp FFFFFFFFFFFFFF92h"},
      {16, "EB 80", 0x10, 0xFF92, "jmp 0000FF92h"},
      {64, "F2 3E 66 E9 00 10", 0x1000, 0x2006, "jmp 2006h"},
  };
  // Options are 0 for every row, so only the mode and the runtime address vary; streaming row.hex
  // names the failing row.
  for (const Row& row : rows) {
    Decoded d = Decode(row.mode, row.hex, 0, row.runtime);
    EXPECT_EQ(d->Instruction.TargetAddress, row.target) << row.hex;
    EXPECT_STREQ(d->Text, row.text) << row.hex;
  }

  // Without a runtime address the target counts from CodeAddress.
  Decoded self = Decode(32, "EB FE");
  // "EB FE" jumps back by its own two bytes, so its target is the address it was decoded from,
  // here CodeAddress because no runtime address was passed.
  EXPECT_EQ(self->Instruction.TargetAddress, static_cast<uint64_t>(self->CodeAddress));
}

// Rows check the record fields of relative branches decoded at 0x1000. zf and of are the ZF and OF
// entries expected in Instruction.Flags, and implicitRegs is the expected ImplicitRegs value.
TEST(Control, BranchFields) {
  struct Row {
    uint32_t mode;
    const char* hex;
    int32_t branch;
    uint32_t implicitRegs;
    uint32_t size;
    uint8_t zf, of;  // two columns of the flag row
  };
  // The loop forms E0 and E1 imply ecx (REG_BIT1) and test ZF, while E2 implies ecx but tests no
  // flag. Both calls imply the stack pointer (REG_BIT4). Operand1.Size follows the mode, and REX.W
  // gives 64 for "48 75 00".
  const Row rows[] = {
      {32, "70 00", BRANCH_JO, 0, 32, FX_TESTED, FX_TESTED},
      {32, "76 00", BRANCH_JNA, 0, 32, FX_TESTED, FX_TESTED},
      {32, "77 00", BRANCH_JA, 0, 32, FX_TESTED, FX_TESTED},
      {32, "7E 00", BRANCH_JNG, 0, 32, FX_TESTED, FX_TESTED},
      {32, "7F 00", BRANCH_JG, 0, 32, FX_TESTED, FX_TESTED},
      {64, "48 75 00", BRANCH_JNE, 0, 64, FX_TESTED, FX_TESTED},
      {16, "73 00", BRANCH_JNC, 0, 16, FX_TESTED, FX_TESTED},
      {32, "E0 00", BRANCH_JNE, REGCLASS_GENERAL + REG_BIT1, 32, FX_TESTED, 0},
      {32, "E1 00", BRANCH_JE, REGCLASS_GENERAL + REG_BIT1, 32, FX_TESTED, 0},
      {32, "E2 00", BRANCH_JE, REGCLASS_GENERAL + REG_BIT1, 32, 0, 0},
      {32, "E3 00", BRANCH_JECXZ, 0, 32, 0, 0},
      {32, "EB 00", BRANCH_JMP, 0, 32, 0, 0},
      {32, "E9 00 00 00 00", BRANCH_JMP, 0, 32, 0, 0},
      {32, "E8 00 00 00 00", BRANCH_CALL, REGCLASS_GENERAL + REG_BIT4, 32, 0, 0},
      {16, "E8 00 00", BRANCH_CALL, REGCLASS_GENERAL + REG_BIT4, 16, 0, 0},
  };
  for (const Row& row : rows) {
    Decoded d = Decode(row.mode, row.hex, 0, 0x1000);
    // Labels every failure below with the row's bytes.
    SCOPED_TRACE(row.hex);
    // Every row shares these checks: a control category, and a single relative constant operand
    // that is read, with nothing in Operand2.
    EXPECT_EQ(d->Instruction.CategoryCode, SET_GENERAL + KIND_CONTROL);
    EXPECT_EQ(d->Instruction.BranchKind, row.branch);
    EXPECT_EQ(d->Instruction.ImplicitRegs, row.implicitRegs);
    EXPECT_EQ(d->Operand1.Kind, ARG_CONSTANT + ARG_RELATIVE);
    EXPECT_EQ(d->Operand1.Size, row.size);
    EXPECT_EQ(d->Operand1.Access, ACCESS_READ);
    EXPECT_EQ(d->Operand2.Kind, ARG_NONE);
    EXPECT_EQ(d->Instruction.Flags.ZF, row.zf);
    EXPECT_EQ(d->Instruction.Flags.OF, row.of);
  }
}

// A 2E before a conditional jump becomes a not-taken hint and is not kept as a CS prefix. It is
// still counted and still lengthens the instruction, so the target is 0x1000 + 3 + 5 = 0x1008.
TEST(Control, BranchHints) {
  Decoded cs = Decode(32, "2E 74 05", 0, 0x1000);
  EXPECT_EQ(cs->Prefixes.CS, PFX_ABSENT);
  EXPECT_EQ(cs->Prefixes.BranchNotTaken, 1);
  EXPECT_EQ(cs->Prefixes.BranchTaken, 0);
  EXPECT_EQ(cs->Prefixes.Count, 1u);
  EXPECT_EQ(cs->Instruction.TargetAddress, 0x1008u);

  Decoded ds = Decode(32, "3E 74 05");
  EXPECT_EQ(ds->Prefixes.DS, PFX_ABSENT);
  EXPECT_EQ(ds->Prefixes.BranchTaken, 1);

  // jcxz (E3) takes the 3E taken hint just as the jcc forms do.
  Decoded jcxz = Decode(32, "3E E3 05");
  EXPECT_EQ(jcxz->Prefixes.BranchTaken, 1);

  // Loops, jumps and calls keep their segment prefixes.
  for (const char* hex : {"2E E2 05", "3E EB 05", "2E E8 00 00 00 00"}) {
    Decoded d = Decode(32, hex);
    // None of these forms takes a hint: both hint fields stay 0, and the CS and DS states must add
    // up to PFX_USED, whichever of the two the sample carries.
    EXPECT_EQ(d->Prefixes.BranchNotTaken + d->Prefixes.BranchTaken, 0) << hex;
    EXPECT_EQ(d->Prefixes.CS + d->Prefixes.DS, PFX_USED) << hex;
  }
}

// A far pointer's target is the selector times 16 plus the offset. Here that is 0x0008 * 16 +
// 0x0100 = 0x180, and for the 16-bit "EA FF FF FF FF" below it is 0xFFFF * 16 + 0xFFFF = 0x10FFEF.
// The pointer operand reports Size 0; the call implies the stack pointer, and the jump implies
// nothing.
TEST(Control, FarReturnInterruptFields) {
  Decoded call = Decode(32, "9A 00 01 00 00 08 00");
  EXPECT_EQ(call->Instruction.BranchKind, BRANCH_CALL);
  EXPECT_EQ(call->Instruction.TargetAddress, 0x180u);
  EXPECT_EQ(call->Instruction.ImplicitRegs, REGCLASS_GENERAL + REG_BIT4);
  EXPECT_EQ(call->Operand1.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(call->Operand1.Access, ACCESS_READ);
  EXPECT_EQ(call->Operand1.Size, 0u);
  Decoded jump = Decode(16, "EA FF FF FF FF");
  EXPECT_EQ(jump->Instruction.BranchKind, BRANCH_JMP);
  EXPECT_EQ(jump->Instruction.TargetAddress, 0xFFFFu * 16 + 0xFFFFu);
  EXPECT_EQ(jump->Instruction.ImplicitRegs, 0u);

  // F3 before a near ret is used, while before retf it is only seen. A ret's Operand2 is the stack
  // slot based on esp, 32 bits wide in 32-bit code and also in 64-bit code.
  Decoded ret = Decode(32, "F3 C3");
  EXPECT_EQ(ret->Prefixes.Rep, PFX_USED);
  EXPECT_EQ(ret->Instruction.BranchKind, BRANCH_RET);
  EXPECT_EQ(ret->Instruction.ImplicitRegs, REGCLASS_GENERAL + REG_BIT4);
  EXPECT_EQ(ret->Operand1.Kind, ARG_NONE);
  EXPECT_EQ(ret->Operand2.Kind, ARG_MEMORY);
  EXPECT_EQ(ret->Operand2.Memory.Base, REG_BIT4);
  EXPECT_EQ(ret->Operand2.Size, 32u);
  EXPECT_EQ(Decode(64, "C3")->Operand2.Size, 32u);
  EXPECT_EQ(Decode(32, "F3 CB")->Prefixes.Rep, PFX_SEEN);

  // retn carries a 16-bit immediate, reported in Operand1 as a read absolute constant, and it
  // tests no ZF.
  Decoded retn = Decode(32, "C2 08 00");
  EXPECT_EQ(retn->Instruction.ImmediateValue, 8u);
  EXPECT_EQ(retn->State.ImmediateSize, 16);
  EXPECT_EQ(retn->Operand1.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(retn->Operand1.Size, 16u);
  EXPECT_EQ(retn->Operand1.Access, ACCESS_READ);
  EXPECT_EQ(retn->Operand2.Kind, ARG_NONE);
  EXPECT_EQ(retn->Instruction.BranchKind, BRANCH_RET);
  EXPECT_EQ(retn->Instruction.Flags.ZF, 0);

  // int takes an 8-bit immediate, has no branch kind, and resets TF and NT; for "CD FF"
  // ImmediateValue stays 0xFF rather than being sign-extended.
  Decoded int21 = Decode(32, "CD 21");
  EXPECT_EQ(int21->Instruction.ImmediateValue, 0x21u);
  EXPECT_EQ(int21->Instruction.BranchKind, BRANCH_NONE);
  EXPECT_EQ(int21->Operand1.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(int21->Operand1.Size, 8u);
  EXPECT_EQ(int21->Instruction.Flags.TF, FX_RESET);
  EXPECT_EQ(int21->Instruction.Flags.NT, FX_RESET);
  EXPECT_EQ(int21->Instruction.CategoryCode, SET_GENERAL + KIND_CONTROL);
  EXPECT_EQ(Decode(32, "CD FF")->Instruction.ImmediateValue, 0xFFu);
  // into tests OF, and int3 also resets TF.
  EXPECT_EQ(Decode(32, "CE")->Instruction.Flags.OF, FX_TESTED);
  EXPECT_EQ(Decode(32, "CC")->Instruction.Flags.TF, FX_RESET);

  // iret restores every flag and tests NT.
  Decoded iret = Decode(32, "CF");
  EXPECT_EQ(iret->Instruction.BranchKind, BRANCH_RET);
  EXPECT_EQ(iret->Instruction.Flags.CF, FX_RESTORED);
  EXPECT_EQ(iret->Instruction.Flags.DF, FX_RESTORED);
  EXPECT_EQ(iret->Instruction.Flags.NT, FX_TESTED);
  // RF is the one column shown that iret leaves at 0.
  EXPECT_EQ(iret->Instruction.Flags.RF, 0);

  // The rejected far forms write nothing but the rejection.
  Decoded rejected = Decode(64, "EA 00 01 00 00 08 00");
  EXPECT_EQ(rejected->Instruction.CategoryCode, 0u);
  EXPECT_EQ(rejected->Instruction.BranchKind, 0);
  EXPECT_STREQ(rejected->Instruction.MnemonicText, "??? ");
}

// Rows give mode, bytes, a BufferLimit and the expected result. A limit short of the instruction
// expects 0, and a limit equal to its length expects that length; "2E 74 10" needs all three bytes
// before its rel8 is in range. The 64-bit EA row expects -1 at a limit of 1, so the rejection does
// not wait for the pointer bytes.
TEST(Control, Limits) {
  CheckLimits({
      {32, "EB 10", 1, 0},
      {32, "EB 10", 2, 2},
      {32, "74 10", 1, 0},
      {32, "2E 74 10", 2, 0},
      {32, "2E 74 10", 3, 3},
      {32, "E3 10", 1, 0},
      {32, "E3 10", 2, 2},
      {32, "E2 10", 1, 0},
      {32, "E9 00 00 00 00", 4, 0},
      {32, "E9 00 00 00 00", 5, 5},
      {32, "E8 00 00 00 00", 4, 0},
      {16, "E8 00 00", 2, 0},
      {16, "E8 00 00", 3, 3},
      {32, "9A 00 01 00 00 08 00", 6, 0},
      {32, "9A 00 01 00 00 08 00", 7, 7},
      {16, "EA 00 01 08 00", 4, 0},
      {16, "EA 00 01 08 00", 5, 5},
      {64, "EA 00 01 00 00 08 00", 1, -1},
      {32, "C2 08 00", 2, 0},
      {32, "CA 08 00", 3, 3},
      {32, "CD 21", 1, 0},
      {32, "CD 21", 2, 2},
      {32, "C3", 1, 1},
      {32, "CF", 1, 1},
  });
}

}  // namespace
