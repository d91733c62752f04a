// The ALU family, test and xchg, and the moves, address loads and other one-byte ModRM instructions.
#include "harness.h"

using namespace x86dec_test;

namespace {

// Passed as the options column of a vector or of Decode to ask for AT&T text instead of the
// default Intel text.
constexpr uint64_t kAtt = SYNTAX_ATT;

// Each row is mode, options, bytes, expected length and expected text; the F0 rows show lock
// printed only on a memory destination that add or xchg writes, and dropped on the register form
// and on cmp and test.
TEST(Alu, EveryOperationAndForm) {
  CheckVectors({
      {32, 0, "00 08", 2, "add byte ptr [eax], cl"},
      {32, 0, "09 C8", 2, "or eax, ecx"},
      {32, 0, "12 08", 2, "adc cl, byte ptr [eax]"},
      {32, 0, "1B 08", 2, "sbb ecx, dword ptr [eax]"},
      {32, 0, "24 7F", 2, "and al, 7Fh"},
      {32, 0, "2D 78 56 34 12", 5, "sub eax, 12345678h"},
      {32, 0, "30 E4", 2, "xor ah, ah"},
      {32, 0, "39 18", 2, "cmp dword ptr [eax], ebx"},
      {32, 0, "66 05 34 12", 4, "add ax, 1234h"},
      {64, 0, "48 01 D8", 3, "add rax, rbx"},
      {64, 0, "49 01 D8", 3, "add r8, rbx"},
      {64, 0, "4C 01 D8", 3, "add rax, r11"},
      {64, 0, "41 05 01 00 00 00", 6, "add eax, 00000001h"},  // REX.B does not change the accumulator
      {16, 0, "05 34 12", 3, "add ax, 1234h"},
      {32, 0, "84 C0", 2, "test al, al"},
      {32, 0, "85 08", 2, "test dword ptr [eax], ecx"},
      {32, 0, "A8 01", 2, "test al, 01h"},
      {32, 0, "A9 01 00 00 00", 5, "test eax, 00000001h"},
      {32, 0, "86 08", 2, "xchg byte ptr [eax], cl"},
      {32, 0, "F0 87 08", 3, "lock xchg dword ptr [eax], ecx"},
      {32, 0, "F0 01 18", 3, "lock add dword ptr [eax], ebx"},
      {32, 0, "F0 01 D8", 3, "add eax, ebx"},
      {32, 0, "F0 39 18", 3, "cmp dword ptr [eax], ebx"},
      {32, 0, "F0 85 18", 3, "test dword ptr [eax], ebx"},
      {32, kAtt, "00 08", 2, "addb %cl, (%eax)"},
  });
}

// Checks the record behind the text: category, operand kinds, sizes, access and flag effects,
// which the vectors above do not reach.
TEST(Alu, Fields) {
  Decoded add = Decode(32, "00 08");
  // CategoryCode is the sum of an instruction set and a kind, so add and xor differ only in the
  // kind.
  EXPECT_EQ(add->Instruction.CategoryCode, SET_GENERAL + KIND_ARITH);
  EXPECT_EQ(add->Operand1.Access, ACCESS_WRITE);
  EXPECT_EQ(add->Operand2.Access, ACCESS_READ);
  EXPECT_EQ(add->Operand1.Size, 8u);
  EXPECT_EQ(add->Operand2.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT1);
  EXPECT_EQ(add->Instruction.Flags.CF, FX_MODIFIED);
  EXPECT_EQ(add->Instruction.BranchKind, 0);
  // The Lock field follows the text: PFX_USED where lock is printed, PFX_IGNORED on the register
  // destination where it is dropped.
  EXPECT_EQ(Decode(32, "F0 01 18")->Prefixes.Lock, PFX_USED);
  EXPECT_EQ(Decode(32, "F0 01 D8")->Prefixes.Lock, PFX_IGNORED);

  // cmp only reads its destination, so even with a memory operand the lock prefix is ignored.
  Decoded cmp = Decode(32, "F0 39 18");
  EXPECT_EQ(cmp->Prefixes.Lock, PFX_IGNORED);
  EXPECT_EQ(cmp->Operand1.Access, ACCESS_READ);
  EXPECT_EQ(Decode(32, "3C 01")->Operand1.Access, ACCESS_READ);

  Decoded logic = Decode(32, "31 C0");
  EXPECT_EQ(logic->Instruction.CategoryCode, SET_GENERAL + KIND_LOGIC);
  EXPECT_EQ(logic->Instruction.Flags.OF, FX_RESET);
  EXPECT_EQ(logic->Instruction.Flags.AF, FX_UNDEFINED);

  Decoded test = Decode(32, "84 C0");
  EXPECT_EQ(test->Instruction.CategoryCode, SET_GENERAL + KIND_BITBYTE);
  EXPECT_EQ(test->Operand1.Access, ACCESS_READ);
  EXPECT_EQ(test->Instruction.Flags.SF, FX_MODIFIED);

  // xchg writes both operands, and the zero CF shows it has no flag effects, unlike add.
  Decoded xchg = Decode(32, "F0 87 00");
  EXPECT_EQ(xchg->Prefixes.Lock, PFX_USED);
  EXPECT_EQ(xchg->Operand2.Access, ACCESS_WRITE);
  EXPECT_EQ(xchg->Instruction.CategoryCode, SET_GENERAL + KIND_ARITH);
  EXPECT_EQ(xchg->Instruction.Flags.CF, 0);

  // A limit of 1 cuts the two-byte cmp al, 7Fh before its immediate, so the result is
  // DECODE_OUT_OF_BLOCK, not a length.
  EXPECT_EQ(Decode(32, "3C 7F", 0, 0, 1).result, DECODE_OUT_OF_BLOCK);
}

TEST(Moves, Vectors) {
  // The base address sets the RIP-relative target: lea rax, [rip+0] at 0x1000 with length 7
  // resolves to 1007h, the address of the next instruction.
  CheckVectors(
      {
          {32, 0, "88 E0", 2, "mov al, ah"},
          {32, 0, "89 08", 2, "mov dword ptr [eax], ecx"},
          {32, 0, "8A 08", 2, "mov cl, byte ptr [eax]"},
          {32, 0, "8C D8", 2, "mov ax, ds"},
          {32, 0, "66 8C D8", 3, "mov ax, ds"},
          {32, 0, "8E D8", 2, "mov ds, ax"},
          {32, 0, "8E 18", 2, "mov ds, word ptr [eax]"},
          {32, 0, "A0 78 56 34 12", 5, "mov al, byte ptr [12345678h]"},
          {32, 0, "A1 78 56 34 12", 5, "mov eax, dword ptr [12345678h]"},
          {32, 0, "A2 78 56 34 12", 5, "mov byte ptr [12345678h], al"},
          {32, 0, "66 A3 78 56 34 12", 6, "mov word ptr [12345678h], ax"},
          {32, 0, "67 A1 34 12", 4, "mov eax, dword ptr [1234h]"},
          {16, 0, "A1 34 12", 3, "mov ax, word ptr [1234h]"},
          {64, 0, "A1 88 77 66 55 44 33 22 11", 9, "mov eax, dword ptr [1122334455667788h]"},
          {64, 0, "48 A1 88 77 66 55 44 33 22 11", 10, "mov rax, qword ptr [1122334455667788h]"},
          {64, 0, "41 A1 88 77 66 55 44 33 22 11", 10, "mov eax, dword ptr [1122334455667788h]"},
          {64, 0, "67 A1 78 56 34 12", 6, "mov eax, dword ptr [12345678h]"},
          {32, 0, "8D 04 24", 3, "lea eax, dword ptr [esp]"},
          {32, 0, "66 8D 00", 3, "lea ax, word ptr [eax]"},
          {64, 0, "48 8D 05 00 00 00 00", 7, "lea rax, qword ptr [0000000000001007h]"},
          {32, 0, "8D C0", 2, "lea eax, eax"},  // a register operand is not rejected
          {32, 0, "C4 00", 2, "les eax, fword ptr [eax]"},
          {16, 0, "C5 00", 2, "lds ax, dword ptr [bx+si]"},
          {64, 0, "C4 00", -1, "??? "},
          {64, 0, "C5 00", -1, "??? "},
          {32, 0, "D7", 1, "xlatb "},
          {32, 0, "63 C8", 2, "arpl ax, cx"},
          {32, 0, "63 08", 2, "arpl word ptr [eax], cx"},
          {64, 0, "48 63 C8", 3, "movsxd rcx, rax"},
          {64, 0, "63 08", 2, "movsxd ecx, dword ptr [rax]"},
          {32, 0, "62 08", 2, "bound ecx, dword ptr [eax]"},
          {32, 0, "66 62 08", 3, "bound cx, dword ptr [eax]"},
          {64, 0, "62 08", -1, "??? "},
          {32, 0, "69 C0 10 00 00 00", 6, "imul eax, eax, 00000010h"},
          {32, 0, "66 69 C0 10 00", 5, "imul ax, ax, 0010h"},
          {64, 0, "48 69 00 10 00 00 00", 7, "imul rax, qword ptr [rax], 00000010h"},
          {32, 0, "6B C0 FF", 3, "imul eax, eax, FFh"},
          {32, kAtt, "6B 00 10", 3, "imull $10h, (%eax), %eax"},
      },
      0x1000);
}

TEST(Moves, VexBytesAreNotFarPointers) {
  // C4 / C5 with a register operand are VEX prefixes, not les / lds: rejected without moving on.
  Decoded vex = Decode(32, "C5 FC 28 45 C8");
  EXPECT_EQ(vex.result, DECODE_UNKNOWN_OPCODE);
  EXPECT_STREQ(vex->Text, "??? ");
  EXPECT_STREQ(vex->Operand1.Text, "");
  EXPECT_EQ(vex->Operand1.Kind, ARG_NONE);
  // In 16-bit code a register ModRM after C4 is also rejected rather than read as les.
  EXPECT_EQ(Decode(16, "C4 C0").result, DECODE_UNKNOWN_OPCODE);
  EXPECT_EQ(Decode(32, "C5", 0, 0, 1).result, DECODE_OUT_OF_BLOCK);  // the ModRM byte is checked first
}

TEST(Moves, EvexBytesAreNotBound) {
  // 62 with a register operand is an EVEX prefix, not bound: rejected without writing anything else.
  Decoded evex = Decode(32, "62 F1 7C 48 28 C1");
  // Every field checked here stays zero or empty, so a caller can rely on a rejected decode
  // leaving no operand, category or flag data.
  EXPECT_EQ(evex.result, DECODE_UNKNOWN_OPCODE);
  EXPECT_STREQ(evex->Text, "??? ");
  EXPECT_EQ(evex->Instruction.CategoryCode, 0u);
  EXPECT_EQ(evex->Operand1.Kind, ARG_NONE);
  EXPECT_EQ(evex->Operand2.Kind, ARG_NONE);
  EXPECT_EQ(evex->Instruction.Flags.ZF, 0);
  EXPECT_EQ(Decode(16, "62 C0").result, DECODE_UNKNOWN_OPCODE);
  // A 66 before 62 with a register ModRM does not turn it back into bound.
  EXPECT_EQ(Decode(32, "66 62 C8").result, DECODE_UNKNOWN_OPCODE);
  EXPECT_EQ(Decode(32, "62", 0, 0, 1).result, DECODE_OUT_OF_BLOCK);  // the ModRM byte is checked first
  // With the limit covering both bytes the result is DECODE_UNKNOWN_OPCODE, so the rejection needs
  // no byte past the ModRM.
  EXPECT_EQ(Decode(32, "62 C0", 0, 0, 2).result, DECODE_UNKNOWN_OPCODE);
}

// Record checks for the moves: register classes, moffs addressing, and the forms whose reading
// depends on the mode or the 67 prefix.
TEST(Moves, Fields) {
  Decoded seg = Decode(32, "8C D8");
  EXPECT_EQ(seg->Operand2.Kind, ARG_REGISTER + REGCLASS_SEGMENT + REG_BIT3);
  // The destination of mov from a segment register is 16 bits even without 66.
  EXPECT_EQ(seg->Operand1.Size, 16u);
  Decoded moffs = Decode(32, "A1 78 56 34 12");
  // The moffs forms store the four offset bytes as the memory operand's displacement, with no
  // ModRM byte.
  EXPECT_EQ(moffs->Operand2.Kind, ARG_MEMORY);
  EXPECT_EQ(moffs->Operand2.Memory.Displacement, 0x12345678);
  EXPECT_EQ(moffs->Operand2.Size, 32u);
  EXPECT_EQ(moffs->Operand1.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0);
  EXPECT_EQ(Decode(32, "A1 00 00 00 80")->Operand2.Memory.Displacement, 0x80000000);  // zero-extended
  // A limit of 4 cuts the five-byte form inside its offset.
  EXPECT_EQ(Decode(32, "A1 78 56 34", 0, 0, 4).result, DECODE_OUT_OF_BLOCK);
  Decoded lea = Decode(32, "8D 04 24");
  // Access 0 on lea's memory operand: the address is computed, the memory is not read.
  EXPECT_EQ(lea->Operand2.Access, 0u);
  EXPECT_EQ(lea->Instruction.CategoryCode, SET_GENERAL + KIND_MISC);
  EXPECT_EQ(lea->Operand2.Size, 32u);
  Decoded lds = Decode(32, "C5 00");
  EXPECT_EQ(lds->Instruction.CategoryCode, SET_GENERAL + KIND_SEGREG);
  // 48 bits are the 16-bit selector and the 32-bit offset of a far pointer in 32-bit code.
  EXPECT_EQ(lds->Operand2.Size, 48u);
  Decoded xlat = Decode(64, "D7");
  // xlatb in 64-bit code reports its base register as 64 bits; the 67 prefix below shrinks it to
  // 32.
  EXPECT_EQ(xlat->Operand2.Size, 64u);
  EXPECT_EQ(xlat->Operand2.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT3);
  EXPECT_EQ(xlat->Operand1.Size, 8u);
  EXPECT_EQ(Decode(64, "67 D7")->Operand2.Size, 32u);
  Decoded arpl = Decode(32, "63 C8");
  // Opcode 63 is arpl outside 64-bit code (system category, ZF modified) and movsxd inside it
  // (transfer, no flag effect).
  EXPECT_EQ(arpl->Instruction.CategoryCode, SET_SYSTEM);
  EXPECT_EQ(arpl->Instruction.Flags.ZF, FX_MODIFIED);
  EXPECT_EQ(arpl->Operand1.Size, 16u);
  Decoded movsxd = Decode(64, "63 C8");
  EXPECT_EQ(movsxd->Instruction.CategoryCode, SET_GENERAL + KIND_TRANSFER);
  EXPECT_EQ(movsxd->Instruction.Flags.ZF, 0);
  Decoded bound = Decode(32, "62 08");
  EXPECT_EQ(bound->Operand1.Access, ACCESS_READ);
  EXPECT_EQ(bound->Instruction.CategoryCode, SET_GENERAL + KIND_CONTROL);
  // imul 69 carries a 32-bit immediate, reported both as ImmediateValue and as a constant third
  // operand.
  Decoded imul = Decode(32, "69 C0 10 00 00 00");
  EXPECT_EQ(imul->Instruction.ImmediateValue, 0x10u);
  EXPECT_EQ(imul->Operand3.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(imul->Operand3.Size, 32u);
  EXPECT_EQ(Decode(32, "F0 89 00")->Prefixes.Lock, PFX_IGNORED);  // moves never take lock
}

}  // namespace
