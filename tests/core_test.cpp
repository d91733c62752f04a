// The entry, bounds, prefixes, registers, ModRM/SIB decoding, patterns, fix-ups and numbers.
#include <algorithm>

#include "core/decoding.h"
#include "harness.h"

using namespace x86dec_test;

namespace {

// Short names for the AT&T syntax option and the 0x number option used in the option column.
constexpr uint64_t kAtt = SYNTAX_ATT;
constexpr uint64_t k0x = NUMBER_PREFIX_0X;

// Both version strings are compared as exact texts.
TEST(Entry, VersionTexts) {
  EXPECT_STREQ(EngineVersion(), "4.1");
  EXPECT_STREQ(EngineRevision(), "172");
}

// Rows are mode, options, bytes, expected length and text. A run of 66 bytes acts as one, so "66
// 66 66 8B 00" in 32-bit code still gives ax, and in 64-bit code REX.W gives 64 bits whether it
// comes before or after 66.
TEST(Entry, ModesAndOperandSizes) {
  CheckVectors({
      {32, 0, "66 8B 45 F8", 4, "mov ax, word ptr [ebp-08h]"},
      {0, 0, "8B 00", 2, "mov eax, dword ptr [eax]"},        // 0 is 32-bit
      {99, 0, "8B 00", 2, "mov eax, dword ptr [eax]"},       // so is any other value
      {16, 0, "8B 00", 2, "mov ax, word ptr [bx+si]"},       // 16-bit operands and addresses
      {16, 0, "66 8B 00", 3, "mov eax, dword ptr [bx+si]"},  // 66 gives 32 in 16-bit mode
      {16, 0, "67 8B 00", 3, "mov ax, word ptr [eax]"},
      {64, 0, "8B 00", 2, "mov eax, dword ptr [rax]"},  // 64-bit addresses, 32-bit operands
      {64, 0, "48 89 C8", 3, "mov rax, rcx"},
      {64, 0, "66 48 8B 00", 4, "mov rax, qword ptr [rax]"},  // REX.W after 66: 64
      {64, 0, "48 66 8B 00", 4, "mov rax, qword ptr [rax]"},  // 66 keeps a 64 already set
      {64, 0, "67 67 8B 00", 4, "mov eax, dword ptr [eax]"},  // 67 halves once, not twice
      {32, 0, "66 66 66 8B 00", 5, "mov ax, word ptr [eax]"},
      {32, 0, "0F 04", -1, "??? "},
      {32, 0, "0F 38 FF", -1, "??? "},
  });
}

// The fifth argument of Decode is the BufferLimit, and each pair sits one byte short of the
// instruction's length or exactly at it. "05 01 02 03" needs an imm32 after 05, five bytes in all,
// so a limit of 4 is out of block and a limit of 5 decodes.
TEST(Entry, BufferLimit) {
  // The limit covers exactly the bytes of the instruction.
  EXPECT_EQ(Decode(32, "00 C0", 0, 0, 2).result, 2);
  EXPECT_EQ(Decode(32, "00", 0, 0, 1).result, DECODE_OUT_OF_BLOCK);  // ModRM beyond the limit
  EXPECT_EQ(Decode(32, "66", 0, 0, 1).result, DECODE_OUT_OF_BLOCK);  // prefix as the last byte
  EXPECT_EQ(Decode(32, "0F", 0, 0, 1).result, DECODE_OUT_OF_BLOCK);  // escape as the last byte
  EXPECT_EQ(Decode(32, "3C", 0, 0, 1).result, DECODE_OUT_OF_BLOCK);  // immediate beyond the limit
  EXPECT_EQ(Decode(32, "05 01 02 03", 0, 0, 4).result, DECODE_OUT_OF_BLOCK);
  EXPECT_EQ(Decode(32, "05 01 02 03 04", 0, 0, 5).result, 5);
  // 81 C0 needs the ModRM byte plus an imm32, six bytes, so a limit of five is one short.
  EXPECT_EQ(Decode(32, "81 C0 01 02 03", 0, 0, 5).result, DECODE_OUT_OF_BLOCK);
  EXPECT_EQ(Decode(32, "8B 04 8D 00 10 40", 0, 0, 6).result, DECODE_OUT_OF_BLOCK);  // SIB disp32
  EXPECT_EQ(Decode(32, "8B 04 8D 00 10 40 00", 0, 0, 7).result, 7);
  EXPECT_EQ(Decode(32, "8B 44 24", 0, 0, 3).result, DECODE_OUT_OF_BLOCK);        // disp8 after a SIB
  EXPECT_EQ(Decode(16, "8B 06 34", 0, 0, 3).result, DECODE_OUT_OF_BLOCK);        // 16-bit absolute offset
  EXPECT_EQ(Decode(64, "8B 05 10 00 00", 0, 0, 5).result, DECODE_OUT_OF_BLOCK);  // RIP-relative
  // 69 C0 likewise carries a ModRM byte and an imm32: a limit of 5 fails and a limit of 6 decodes.
  EXPECT_EQ(Decode(32, "69 C0 10 00 00 00", 0, 0, 5).result, DECODE_OUT_OF_BLOCK);
  EXPECT_EQ(Decode(32, "69 C0 10 00 00 00", 0, 0, 6).result, 6);
}

// "8B 45" stops before its disp8 under a limit of 2. The result is out of block and Text keeps
// what the caller left there in both text modes, yet Operand1 is already filled from the ModRM reg
// field.
TEST(Entry, OutOfBlockLeavesTextAlone) {
  std::vector<uint8_t> code = Bytes("8B 45");
  for (uint64_t options : {uint64_t{0}, uint64_t{TEXT_NONE}}) {
    DecodeRecord r{};
    std::strcpy(r.Text, "previous");
    // CodeAddress holds the buffer's own address, and the decoder reads the bytes from there.
    r.CodeAddress = reinterpret_cast<uintptr_t>(code.data());
    r.BufferLimit = 2;
    r.FormatOptions = options;
    EXPECT_EQ(DecodeInstruction(&r), DECODE_OUT_OF_BLOCK);
    EXPECT_STREQ(r.Text, "previous");
    // The partial record names the register operand; under TEXT_NONE without its text.
    EXPECT_EQ(r.Operand1.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0);
    EXPECT_STREQ(r.Operand1.Text, options ? "" : "eax");
  }
}

// A record first filled with 0xA5 and a zeroed record get the same inputs. Both must return the
// same value and match byte for byte up to State, so nothing before State may depend on what the
// record held. The samples cover lock, a segment override, RIP-relative, an undefined opcode and
// imul in all three modes.
TEST(Entry, GarbageRecordDecodesLikeAZeroedOne) {
  const char* samples[] = {"F0 01 18", "64 8B 45 08", "48 8B 05 10 00 00 00", "0F 04", "69 C0 10 00 00 00"};
  for (const char* hex : samples) {
    for (uint32_t mode : {16u, 32u, 64u}) {
      std::vector<uint8_t> code = Bytes(hex);
      // BufferLimit is 0 below, which sets no limit, so 16 bytes of 0x90 follow each sample to
      // give the decoder bytes after it to read.
      code.resize(code.size() + 16, 0x90);
      DecodeRecord clean{}, dirty;
      std::memset(&dirty, 0xA5, sizeof dirty);
      for (DecodeRecord* r : {&clean, &dirty}) {
        r->CodeAddress = reinterpret_cast<uintptr_t>(code.data());
        r->RuntimeAddress = 0x401000;
        r->BufferLimit = 0;
        r->Architecture = mode;
        r->FormatOptions = 0;
      }
      EXPECT_EQ(DecodeInstruction(&clean), DecodeInstruction(&dirty)) << hex;
      EXPECT_EQ(0, std::memcmp(&clean, &dirty, offsetof(DecodeRecord, State))) << hex << " mode " << mode;
    }
  }
}

// Six prefixes come before mov. F3 and F2 are only seen, because mov does not use them, while 66
// and 67 both apply in 32-bit code, giving ax and the 16-bit [bx+si] form. Both segment prefixes
// show as used, though the operand takes CS.
TEST(Prefixes, CountsAndStates) {
  Decoded d = Decode(32, "F3 F2 2E 26 66 67 8B 00");
  EXPECT_EQ(d.result, 8);
  EXPECT_EQ(d->Prefixes.Count, 6u);
  EXPECT_EQ(d->Prefixes.Rep, PFX_SEEN);
  EXPECT_EQ(d->Prefixes.Repne, PFX_SEEN);
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_USED);
  EXPECT_EQ(d->Prefixes.AddressSizePrefix, PFX_USED);
  EXPECT_EQ(d->Prefixes.CS, PFX_USED);
  EXPECT_EQ(d->Prefixes.ES, PFX_USED);
  EXPECT_EQ(d->Operand2.Segment, SEG_CS);  // CS is searched before ES
  EXPECT_STREQ(d->Text, "mov ax, word ptr [bx+si]");

  // A plain REX byte sets Rex.State to 1 and splits into the W, R, X and B bits; 48 sets only W.
  Decoded rex = Decode(64, "48 89 C8");
  EXPECT_EQ(rex->Prefixes.Count, 1u);
  EXPECT_EQ(rex->Prefixes.Rex.W, 1);
  EXPECT_EQ(rex->Prefixes.Rex.State, 1);
  EXPECT_EQ(rex->Prefixes.Rex.B, 0);

  Decoded lock = Decode(32, "F0 8B 00");  // mov does not accept lock
  EXPECT_EQ(lock->Prefixes.Lock, PFX_IGNORED);
  EXPECT_STREQ(lock->Text, "mov eax, dword ptr [eax]");
  // OpcodeValue joins the escape bytes with the opcode, as in 0x0F38FF, even for undefined slots,
  // and it leaves out a 66 prefix: "66 0F 04" gives 0x0F04.
  EXPECT_EQ(Decode(32, "0F 38 FF")->Instruction.OpcodeValue, 0x0F38FFu);
  EXPECT_EQ(Decode(32, "0F 3A FF")->Instruction.OpcodeValue, 0x0F3AFFu);
  EXPECT_EQ(Decode(32, "66 0F 04")->Instruction.OpcodeValue, 0x0F04u);
}

// Outside 64-bit code, 40-47 are inc and 48-4F are dec on the register in the low three bits: 4F
// is dec edi (register 7), 43 in 16-bit code is inc bx, and 66 narrows 48 to dec ax.
TEST(Prefixes, IncDecOutside64BitMode) {
  CheckVectors({
      {32, 0, "40", 1, "inc eax"},
      {32, 0, "4F", 1, "dec edi"},
      {32, 0, "66 48", 2, "dec ax"},
      {16, 0, "43", 1, "inc bx"},
      {32, 0, "F0 40", 2, "inc eax"},
  });
  // inc on ecx is an arithmetic instruction that modifies OF but leaves CF at 0.
  Decoded d = Decode(32, "41");
  EXPECT_EQ(d->Instruction.CategoryCode, SET_GENERAL + KIND_ARITH);
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT1);
  EXPECT_EQ(d->Operand1.Size, 32u);
  EXPECT_EQ(d->Instruction.Flags.OF, FX_MODIFIED);
  EXPECT_EQ(d->Instruction.Flags.CF, 0);
  EXPECT_EQ(Decode(32, "F0 40")->Prefixes.Lock, PFX_IGNORED);  // a register: lock not shown
  // In "66 48" the one counted prefix is 66; the 48 is the opcode here, not a REX byte.
  EXPECT_EQ(Decode(32, "66 48")->Prefixes.Count, 1u);
}

// One million 66 bytes precede add eax, eax with no BufferLimit. The decode must return 1000002,
// count every prefix, and still narrow the operands only as far as ax.
TEST(Prefixes, LongChainsDoNotNest) {
  std::vector<uint8_t> code(1000000, 0x66);
  code.push_back(0x01);
  code.push_back(0xC0);
  DecodeRecord r{};
  r.CodeAddress = reinterpret_cast<uintptr_t>(code.data());
  r.Architecture = 32;
  EXPECT_EQ(DecodeInstruction(&r), 1000002);
  EXPECT_STREQ(r.Text, "add ax, ax");
  EXPECT_EQ(r.Prefixes.Count, 1000000u);
}

// Without REX, ModRM register 4 in a byte form is ah, whose kind names register 0 with Position 1
// for the high byte. Any REX byte, even 40, turns the same field into spl, which is register 4 at
// Position 0.
TEST(Registers, ByteRegistersAndRex) {
  Decoded ah = Decode(32, "88 E0");
  EXPECT_STREQ(ah->Operand2.Text, "ah");
  EXPECT_EQ(ah->Operand2.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0);
  EXPECT_EQ(ah->Operand2.Position, 1u);
  EXPECT_STREQ(ah->Operand1.Text, "al");
  EXPECT_EQ(ah->Operand1.Position, 0u);

  Decoded spl = Decode(64, "40 88 E0");
  EXPECT_STREQ(spl->Operand2.Text, "spl");
  EXPECT_EQ(spl->Operand2.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT4);
  EXPECT_EQ(spl->Operand2.Position, 0u);

  // REX.R and REX.B add 8 to the reg and r/m fields. In "41 88 E4" the r/m field 4 becomes r12L,
  // while the reg field 4, without REX.R, stays spl.
  CheckVectors({
      {64, 0, "45 88 C0", 3, "mov r8L, r8L"},
      {64, 0, "41 88 E4", 3, "mov r12L, spl"},
      {64, 0, "4D 89 C8", 3, "mov r8, r9"},
      {64, 0, "44 89 C8", 3, "mov eax, r9d"},
      {64, 0, "66 45 89 C8", 4, "mov r8w, r9w"},
      {32, 0, "8C D8", 2, "mov ax, ds"},
      {32, 0, "8E F8", 2, "mov seg?, ax"},
      {32, 0, "8C 18", 2, "mov word ptr [eax], ds"},
  });
  // The reg field 3 of "8C D8" names ds, a 16-bit register of REGCLASS_SEGMENT; a reg field of 7,
  // as in "8E F8", names no segment register and prints as seg?.
  Decoded seg = Decode(32, "8C D8");
  EXPECT_EQ(seg->Operand2.Kind, ARG_REGISTER + REGCLASS_SEGMENT + REG_BIT3);
  EXPECT_EQ(seg->Operand2.Size, 16u);
}

// Rows cover mod 0, 1 and 2, the disp32-only form and SIB forms in Intel, AT&T and 0x text. A
// disp8 of 80 prints as -80h, and 67 switches to a 16-bit address such as [bp-02h].
TEST(ModRm, AddressForms32) {
  CheckVectors({
      {32, 0, "8B 00", 2, "mov eax, dword ptr [eax]"},
      {32, 0, "8B 45 F8", 3, "mov eax, dword ptr [ebp-08h]"},
      {32, kAtt, "8B 45 F8", 3, "movl -08h(%ebp), %eax"},
      {32, 0, "8B 40 00", 3, "mov eax, dword ptr [eax+00h]"},
      {32, 0, "8B 40 80", 3, "mov eax, dword ptr [eax-80h]"},
      {32, 0, "8B 80 10 00 00 00", 6, "mov eax, dword ptr [eax+00000010h]"},
      {32, 0, "8B 80 F0 FF FF FF", 6, "mov eax, dword ptr [eax-00000010h]"},
      {32, kAtt, "8B 80 F0 FF FF FF", 6, "movl -00000010h(%eax), %eax"},
      {32, 0, "8B 05 00 10 40 00", 6, "mov eax, dword ptr [00401000h]"},
      {32, kAtt, "8B 05 00 10 40 00", 6, "movl 00401000h, %eax"},
      {32, 0, "8B 04 8D 00 10 40 00", 7, "mov eax, dword ptr [00401000h+ecx*4]"},
      {32, kAtt, "8B 04 8D 00 10 40 00", 7, "movl 00401000h(,%ecx,4), %eax"},
      {32, 0, "8B 04 24", 3, "mov eax, dword ptr [esp]"},
      {32, kAtt, "8B 04 24", 3, "movl (%esp), %eax"},
      {32, 0, "8B 44 88 12", 4, "mov eax, dword ptr [eax+ecx*4+12h]"},
      {32, kAtt, "8B 44 88 12", 4, "movl 12h(%eax,%ecx,4), %eax"},
      {32, kAtt, "8B 44 48 EE", 4, "movl -12h(%eax,%ecx,2), %eax"},
      {32, 0, "8B 84 C8 00 01 00 00", 7, "mov eax, dword ptr [eax+ecx*8+00000100h]"},
      {32, 0, "8B 44 24 08", 4, "mov eax, dword ptr [esp+08h]"},
      {32, 0, "8B 04 25 78 56 34 12", 7, "mov eax, dword ptr [12345678h]"},  // no base, no index
      {32, kAtt, "8B 04 25 78 56 34 12", 7, "movl 12345678h, %eax"},
      {32, 0, "8B 45 F8", 3, "mov eax, dword ptr [ebp-08h]"},
      {32, k0x, "8B 45 F8", 3, "mov eax, dword ptr [ebp-0x08]"},
      {32, 0, "67 8B 46 FE", 4, "mov eax, dword ptr [bp-02h]"},
  });
  // SIB 8D is scale field 2, index 1 and base 5. With mod 0, base 5 means no base and a disp32, so
  // Base is 0, Scale is 4 and the displacement is 0x401000.
  Decoded sib = Decode(32, "8B 04 8D 00 10 40 00");
  EXPECT_EQ(sib->Operand2.Memory.Index, REG_BIT1);
  EXPECT_EQ(sib->Operand2.Memory.Scale, 4u);
  EXPECT_EQ(sib->Operand2.Memory.Base, 0u);
  EXPECT_EQ(sib->Operand2.Memory.Displacement, 0x401000);
  // SIB 24 has index 4, which means no index, and base 4, which is esp.
  Decoded esp = Decode(32, "8B 04 24");
  EXPECT_EQ(esp->Operand2.Memory.Base, REG_BIT4);
  EXPECT_EQ(esp->Operand2.Memory.Scale, 1u);  // scale field 0 gives 1 even without an index
  EXPECT_EQ(esp->Operand2.Memory.Index, 0u);
  EXPECT_EQ(Decode(32, "8B 04 64")->Operand2.Memory.Scale, 0u);  // a larger scale without index: 0
  Decoded disp = Decode(32, "8B 45 F8");
  // The disp8 F8 is stored signed as -8 next to the ebp base, REG_BIT5.
  EXPECT_EQ(disp->Operand2.Memory.Displacement, -8);
  EXPECT_EQ(disp->Operand2.Memory.Base, REG_BIT5);
}

// In 64-bit code REX.B and REX.X extend the base and index fields. "41 8B 04 24" is base 4 + 8,
// r12, yet "41 8B 04 25" keeps base 5 under mod 0 as no base despite REX.B, and REX.X on index 4
// gives r12.
TEST(ModRm, AddressForms16And64) {
  CheckVectors({
      {16, 0, "8B 46 FE", 3, "mov ax, word ptr [bp-02h]"},
      {16, 0, "8B 00", 2, "mov ax, word ptr [bx+si]"},
      {16, kAtt, "8B 00", 2, "movw (%bx+si), %ax"},
      {16, kAtt, "8B 44 12", 3, "movw 12h(%si), %ax"},
      {16, 0, "8B 06 34 12", 4, "mov ax, word ptr [1234h]"},
      {16, kAtt, "8B 06 34 12", 4, "movw (%1234h), %ax"},
      {16, 0, "8B 86 F0 FF", 4, "mov ax, word ptr [bp-00000010h]"},
      {64, 0, "42 8B 04 A0", 4, "mov eax, dword ptr [rax+r12*4]"},
      {64, 0, "41 8B 04 24", 4, "mov eax, dword ptr [r12]"},
      {64, 0, "41 8B 45 08", 4, "mov eax, dword ptr [r13+08h]"},
      {64, 0, "41 8B 04 25 00 10 00 00", 8, "mov eax, dword ptr [00001000h]"},      // SIB base 5, mod 0
      {64, 0, "43 8B 04 25 00 10 00 00", 8, "mov eax, dword ptr [00001000h+r12]"},  // REX.X: index 12
      {64, 0, "67 41 8B 00", 4, "mov eax, dword ptr [r8d]"},
      {64, kAtt, "4A 8B 44 E5 F0", 5, "movq -10h(%rbp,%r12,8), %rax"},
  });
  // The 16-bit [bx+si] form records neither Base nor Index, and both stay 0.
  Decoded bpsi = Decode(16, "8B 00");
  EXPECT_EQ(bpsi->Operand2.Memory.Base, 0u);
  EXPECT_EQ(bpsi->Operand2.Memory.Index, 0u);
  Decoded abs16 = Decode(16, "8B 06 34 F2");
  EXPECT_EQ(abs16->Operand2.Memory.Displacement, 0xF234);  // zero-extended
  // [bp-02h], by contrast, does record bp as REG_BIT5.
  EXPECT_EQ(Decode(16, "8B 46 FE")->Operand2.Memory.Base, REG_BIT5);
}

// RIP-relative targets count from the end of the instruction: "8B 05 10 00 00 00" at 0x1000 ends
// at 0x1006, and adding 0x10 gives 0x1016, while Displacement keeps the raw 0x10.
TEST(ModRm, RipRelative) {
  Decoded d = Decode(64, "8B 05 10 00 00 00", 0, 0x1000);
  EXPECT_EQ(d.result, 6);
  EXPECT_STREQ(d->Text, "mov eax, dword ptr [0000000000001016h]");
  EXPECT_EQ(d->Operand2.Kind, ARG_MEMORY + ARG_RELATIVE);
  EXPECT_EQ(d->Instruction.TargetAddress, 0x1016u);
  EXPECT_EQ(d->Operand2.Memory.Displacement, 0x10);
  // With RuntimeAddress 0 the target is relative to CodeAddress.
  Decoded own = Decode(64, "8B 05 10 00 00 00");
  EXPECT_EQ(own->Instruction.TargetAddress, own->CodeAddress + 0x16);
  // Prefixes and the immediate count into the instruction's end; a 67 prefix keeps RIP addressing.
  EXPECT_EQ(Decode(64, "48 81 05 10 00 00 00 01 00 00 00", 0, 0x1000)->Instruction.TargetAddress, 0x101Bu);
  EXPECT_EQ(Decode(64, "67 80 05 F0 FF FF FF 01", 0, 0x1000)->Instruction.TargetAddress, 0xFF8u);
  EXPECT_STREQ(Decode(64, "8B 05 10 00 00 00", kAtt, 0x1000)->Text, "movl 0000000000001016h, %eax");
}

// The imm8 of the 83 forms is sign-extended to the operand size, so F0 reads FFFFFFF0h in 32-bit
// code and FFF0h under 66, while 80 with F0 on al stays F0h. The imm32 of the REX.W forms of 05
// and 81 is shown sign-extended to 64 bits.
TEST(Patterns, Immediates) {
  CheckVectors({
      {32, 0, "83 C0 F0", 3, "add eax, FFFFFFF0h"},
      {32, 0, "83 C0 10", 3, "add eax, 10h"},
      {32, 0, "83 C0 00", 3, "add eax, 00000000h"},
      {32, 0, "66 83 C0 F0", 4, "add ax, FFF0h"},
      {32, 0, "66 83 C0 12", 4, "add ax, 0012h"},
      {64, 0, "48 83 C0 F0", 4, "add rax, FFFFFFFFFFFFFFF0h"},
      {64, 0, "48 83 C0 7F", 4, "add rax, 7Fh"},
      {32, 0, "66 05 34 12", 4, "add ax, 1234h"},
      {64, 0, "48 05 F0 FF FF FF", 6, "add rax, FFFFFFFFFFFFFFF0h"},
      {32, 0, "80 C0 F0", 3, "add al, F0h"},
      {32, 0, "81 00 78 56 34 12", 6, "add dword ptr [eax], 12345678h"},
      {64, 0, "48 81 00 00 00 00 80", 7, "add qword ptr [rax], FFFFFFFF80000000h"},
      {32, 0, "6B C0 FF", 3, "imul eax, eax, FFh"},
  });
}

TEST(Patterns, ImmediateFields) {
  Decoded ax = Decode(32, "66 05 34 12");
  EXPECT_EQ(ax->Instruction.ImmediateValue, 0x1234u);
  EXPECT_EQ(ax->Operand2.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(ax->Operand2.Size, 16u);
  Decoded rax = Decode(64, "48 05 F0 FF FF FF");
  EXPECT_EQ(rax->Instruction.ImmediateValue, 0xFFFFFFF0u);  // zero-extended
  EXPECT_EQ(rax->Operand2.Size, 32u);
  EXPECT_EQ(Decode(32, "04 F0")->Instruction.ImmediateValue, 0xFFFFFFFFFFFFFFF0u);  // AL, Ib sign-extends
  // The stored ImmediateValue of 83 keeps the raw byte 0xF0, even though the text shows it
  // extended.
  EXPECT_EQ(Decode(32, "83 C0 F0")->Instruction.ImmediateValue, 0xF0u);
  // imul keeps its imm8 as 255 in an 8-bit Operand3; it modifies OF and leaves SF undefined.
  Decoded imul = Decode(32, "6B C0 FF");
  EXPECT_EQ(imul->Instruction.ImmediateValue, 255u);
  EXPECT_EQ(imul->Operand3.Size, 8u);
  EXPECT_EQ(imul->Instruction.Flags.OF, FX_MODIFIED);
  EXPECT_EQ(imul->Instruction.Flags.SF, FX_UNDEFINED);
}

// k0x prints the same digits with a 0x prefix and no h suffix.
TEST(Numbers, FormatsAndTargets) {
  CheckVectors({
      {32, k0x, "04 FF", 2, "add al, 0xFF"},
      {32, k0x, "05 78 56 34 12", 5, "add eax, 0x12345678"},
      {64, k0x, "48 05 F0 FF FF FF", 6, "add rax, 0xFFFFFFFFFFFFFFF0"},
      {32, 0x20000, "04 FF", 2, "add al, FFh"},  // any other number byte: suffix
  });
}

// lock is used and printed only with a memory destination of an instruction that takes it. With a
// register destination, or on cmp, it is marked ignored and left out of the text.
TEST(Fixups, LockAndSegments) {
  Decoded reg = Decode(32, "F0 01 C0");
  EXPECT_EQ(reg->Prefixes.Lock, PFX_IGNORED);
  EXPECT_STREQ(reg->Text, "add eax, eax");
  Decoded mem = Decode(32, "F0 01 00");
  EXPECT_EQ(mem->Prefixes.Lock, PFX_USED);
  EXPECT_STREQ(mem->Text, "lock add dword ptr [eax], eax");
  EXPECT_EQ(Decode(32, "F0 39 18")->Prefixes.Lock, PFX_IGNORED);  // cmp does not take lock

  // With no override, an ebp base (mod 1, r/m 5) or an esp SIB base selects SS, and any other base
  // selects DS.
  EXPECT_EQ(Decode(32, "8B 45 08")->Operand2.Segment, SEG_SS);
  EXPECT_EQ(Decode(32, "8B 40 08")->Operand2.Segment, SEG_DS);
  EXPECT_EQ(Decode(32, "8B 44 24 08")->Operand2.Segment, SEG_SS);
  Decoded fs = Decode(32, "64 8B 40 08");
  EXPECT_EQ(fs->Operand2.Segment, SEG_FS);
  EXPECT_EQ(fs->Prefixes.FS, PFX_USED);
  // An FS override also wins on an ebp-based operand, but the prefix is then marked ignored rather
  // than used. 3E on a stack operand behaves the same way, while on a DS operand 3E is marked
  // used.
  Decoded fsStack = Decode(32, "64 8B 45 08");
  EXPECT_EQ(fsStack->Operand2.Segment, SEG_FS);
  EXPECT_EQ(fsStack->Prefixes.FS, PFX_IGNORED);
  Decoded dsStack = Decode(32, "3E 8B 45 08");  // DS overrides a stack-based operand
  EXPECT_EQ(dsStack->Operand2.Segment, SEG_DS);
  EXPECT_EQ(dsStack->Prefixes.DS, PFX_IGNORED);
  Decoded dsData = Decode(32, "3E 8B 40 08");
  EXPECT_EQ(dsData->Operand2.Segment, SEG_DS);
  EXPECT_EQ(dsData->Prefixes.DS, PFX_USED);
  // With two overrides CS is chosen, and both prefixes are marked used.
  Decoded both = Decode(32, "2E 3E 8B 00");
  EXPECT_EQ(both->Operand2.Segment, SEG_CS);
  EXPECT_EQ(both->Prefixes.CS, PFX_USED);
  EXPECT_EQ(both->Prefixes.DS, PFX_USED);
  EXPECT_EQ(Decode(16, "8B 02")->Operand2.Segment, SEG_DS);  // bp+si records no base
  // [bp+00h] in 16-bit code has the bp base and so takes SS.
  EXPECT_EQ(Decode(16, "8B 46 00")->Operand2.Segment, SEG_SS);
  EXPECT_EQ(Decode(32, "89 45 08")->Operand1.Segment, SEG_SS);
  EXPECT_EQ(Decode(32, "89 C0")->Operand1.Segment, SEG_UNKNOWN);  // registers have none
}

// Memory sizes follow the operand size and the byte form, and the destination of 89 has size 32
// both as memory and as a register.
TEST(Fixups, MemorySizes) {
  EXPECT_EQ(Decode(32, "8B 00")->Operand2.Size, 32u);
  EXPECT_EQ(Decode(32, "66 8B 00")->Operand2.Size, 16u);
  EXPECT_EQ(Decode(32, "8A 00")->Operand2.Size, 8u);
  EXPECT_EQ(Decode(32, "C5 00")->Operand2.Size, 48u);  // lds: fword
  EXPECT_EQ(Decode(32, "62 00")->Operand2.Size, 32u);  // bound: dword whatever the operand size
  EXPECT_EQ(Decode(32, "89 00")->Operand1.Size, 32u);
  EXPECT_EQ(Decode(32, "89 C8")->Operand1.Size, 32u);
}

}  // namespace

// Which slots of each map hold a handler and which reject: the maps are complete.
namespace {

// Lists, in ascending order, each of the 256 slots whose handler is RejectOpcode.
std::vector<int> Rejecting(const x86dec::HandlerMap& map) {
  std::vector<int> out;
  for (int i = 0; i < 256; ++i) {
    if (map[i] == x86dec::RejectOpcode) out.push_back(i);
  }
  return out;
}

// Returns every value from 0 to 255 that is not in defined, turning a list of defined slots into
// the expected list of rejecting slots.
std::vector<int> Except(const std::vector<int>& defined) {
  std::vector<int> out;
  for (int i = 0; i < 256; ++i) {
    if (std::find(defined.begin(), defined.end(), i) == defined.end()) out.push_back(i);
  }
  return out;
}

// Expands inclusive first-last pairs in order; a pair whose first value is above its last adds
// nothing.
std::vector<int> Ranges(std::initializer_list<std::pair<int, int>> ranges) {
  std::vector<int> out;
  for (auto [first, last] : ranges) {
    for (int i = first; i <= last; ++i) out.push_back(i);
  }
  return out;
}

TEST(Maps, EverySlotHasItsHandler) {
  EXPECT_TRUE(Rejecting(x86dec::OpcodeMap1).empty());
  EXPECT_EQ(Rejecting(x86dec::OpcodeMap0F),
            (std::vector<int>{0x04, 0x0A, 0x0C, 0x24, 0x25, 0x26, 0x27, 0x36, 0x39, 0x3B, 0x3C, 0x3D, 0x3E,
                              0x3F, 0x7A, 0x7B, 0xA6, 0xA7}));
  EXPECT_EQ(Rejecting(x86dec::OpcodeMap0F38), Except(Ranges({{0x00, 0x0B},
                                                             {0x10, 0x10},
                                                             {0x14, 0x15},
                                                             {0x17, 0x17},
                                                             {0x1C, 0x1E},
                                                             {0x20, 0x25},
                                                             {0x28, 0x2B},
                                                             {0x30, 0x35},
                                                             {0x37, 0x41},
                                                             {0x80, 0x82},
                                                             {0xC8, 0xCD},
                                                             {0xCF, 0xCF},
                                                             {0xDB, 0xDF},
                                                             {0xF0, 0xF1},
                                                             {0xF5, 0xF6},
                                                             {0xF8, 0xF9}})));
  EXPECT_EQ(Rejecting(x86dec::OpcodeMap0F3A), Except(Ranges({{0x08, 0x0F},
                                                             {0x14, 0x17},
                                                             {0x20, 0x22},
                                                             {0x40, 0x42},
                                                             {0x44, 0x44},
                                                             {0x60, 0x63},
                                                             {0xCC, 0xCC},
                                                             {0xCE, 0xCF},
                                                             {0xDF, 0xDF},
                                                             {0xF0, 0xF0}})));
}

}  // namespace
