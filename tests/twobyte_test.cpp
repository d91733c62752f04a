// The general-purpose and system instructions of the two-byte map and its six groups.
#include <cstdio>
#include <string>

#include "guarded_decode.h"

using namespace x86dec_test;

namespace {

// Shorthand for an option bit in the options column of the vectors. With kAtt the expected text
// uses AT&T form: operands in reverse order, a % sign before each register, $ before each
// constant, and a size letter after the mnemonic where the operand size is not plain from a
// register, as in "shldl %cl, %eax, %eax".
constexpr uint64_t kAtt = SYNTAX_ATT;
// With kHex0x numbers are written with a leading 0x instead of a trailing h, so the target
// 00001006h of the jl vector reads 0x00001006.
constexpr uint64_t kHex0x = NUMBER_PREFIX_0X;

// ---- Texts and lengths ------------------------------------------------------------------------------

// Conditional jumps, decoded at RuntimeAddress 0x1000.
const std::vector<Vector> kJumps = {
    {32, 0, "0F 84 00 00 00 00", 6, "je 00001006h"},
    {32, 0, "0F 80 10 00 00 00", 6, "jo 00001016h"},
    {32, 0, "0F 8F F0 FF FF FF", 6, "jg 00000FF6h"},
    {32, 0, "0F 86 00 00 00 00", 6, "jbe 00001006h"},
    {32, 0, "0F 8E 00 00 00 00", 6, "jng 00001006h"},
    {32, 0, "2E 0F 84 00 00 00 00", 7, "je 00001007h"},  // the prefix counts into the target
    {32, 0, "66 0F 84 00 00", 5, "je 1005h"},
    {32, 0, "66 0F 85 00 F0", 5, "jne 0005h"},  // cut to 16 bits
    {16, 0, "0F 84 FA FF", 4, "je 0FFEh"},
    {16, 0, "66 0F 84 00 00 00 00", 7, "je 00001007h"},
    {64, 0, "0F 84 00 00 00 00", 6, "je 00001006h"},
    {64, 0, "48 0F 84 00 00 00 00", 7, "je 00001007h"},
    {64, 0, "66 0F 84 00 00", 5, "je 1005h"},
    {32, kAtt, "0F 84 00 00 00 00", 6, "jel $00001006h"},
    {32, kHex0x, "0F 8C 00 00 00 00", 6, "jl 0x00001006"},
};

const std::vector<Vector> kGeneral = {
    // setcc: the byte destination, any reg field.
    {32, 0, "0F 94 C0", 3, "sete al"},
    {32, 0, "0F 9F 00", 3, "setnle byte ptr [eax]"},
    {32, 0, "0F 92 7D 08", 4, "setb byte ptr [ebp+08h]"},
    {64, 0, "40 0F 94 C6", 4, "sete sil"},
    {64, 0, "41 0F 90 C4", 4, "seto r12L"},
    {32, kAtt, "0F 94 C0", 3, "sete %al"},
    {32, kAtt, "0F 94 00", 3, "seteb (%eax)"},
    // cmovcc
    {32, 0, "0F 44 C1", 3, "cmove eax, ecx"},
    {32, 0, "0F 4F 00", 3, "cmovnle eax, dword ptr [eax]"},
    {32, 0, "66 0F 42 C1", 4, "cmovb ax, cx"},
    {64, 0, "48 0F 47 C1", 4, "cmovnbe rax, rcx"},
    // bswap: register in the opcode
    {32, 0, "0F C8", 2, "bswap eax"},
    {32, 0, "0F CF", 2, "bswap edi"},
    {32, 0, "66 0F C9", 3, "bswap cx"},
    {16, 0, "0F CA", 2, "bswap dx"},
    {64, 0, "0F C8", 2, "bswap eax"},
    {64, 0, "49 0F C8", 3, "bswap r8"},
    {64, 0, "41 0F CB", 3, "bswap r11d"},
    // shld / shrd
    {32, 0, "0F A4 C8 05", 4, "shld eax, ecx, 00000005h"},
    {32, 0, "0F AC 00 FF", 4, "shrd dword ptr [eax], eax, 000000FFh"},
    {32, 0, "0F AD 08", 3, "shrd dword ptr [eax], ecx, cl"},
    {64, 0, "48 0F A5 C8", 4, "shld rax, rcx, cl"},
    {32, kAtt, "0F A5 C0", 3, "shldl %cl, %eax, %eax"},
    {32, kAtt, "0F A4 C8 05", 4, "shldl $00000005h, %ecx, %eax"},
    // multi-byte and hint nops
    {32, 0, "0F 1F 00", 3, "nop dword ptr [eax]"},
    {32, 0, "0F 1F 44 00 00", 5, "nop dword ptr [eax+eax+00h]"},
    {32, 0, "66 0F 1F 44 00 00", 6, "nop word ptr [eax+eax+00h]"},
    {64, 0, "66 2E 0F 1F 84 00 00 00 00 00", 10, "nop word ptr [rax+rax+00000000h]"},
    {64, 0, "48 0F 1F C0", 4, "nop rax"},
    {32, 0, "0F 0D 08", 3, "nop dword ptr [eax]"},
    {32, 0, "0F 19 00", 3, "hint_nop dword ptr [eax]"},
    {64, 0, "F3 0F 1E FA", 4, "hint_nop edx"},  // endbr64
    // push / pop fs, gs in every mode
    {32, 0, "0F A0", 2, "push fs"},
    {32, 0, "0F A1", 2, "pop fs"},
    {32, 0, "0F A8", 2, "push gs"},
    {32, 0, "0F A9", 2, "pop gs"},
    {16, 0, "0F A8", 2, "push gs"},
    {64, 0, "0F A0", 2, "push fs"},
    {64, 0, "0F A9", 2, "pop gs"},
    {32, kAtt, "0F A0", 2, "pushw %fs"},
    {32, kAtt, "0F A1", 2, "popw %fs"},
    // ModRM members
    {32, 0, "0F 02 C1", 3, "lar eax, cx"},
    {32, 0, "0F 03 00", 3, "lsl eax, word ptr [eax]"},
    {32, 0, "0F A3 C8", 3, "bt eax, ecx"},
    {32, 0, "0F AB 08", 3, "bts dword ptr [eax], ecx"},
    {32, 0, "0F B3 C8", 3, "btr eax, ecx"},
    {32, 0, "0F BB C8", 3, "btc eax, ecx"},
    {32, 0, "0F AF C1", 3, "imul eax, ecx"},
    {32, 0, "0F B0 08", 3, "cmpxchg byte ptr [eax], cl"},
    {32, 0, "0F B1 C8", 3, "cmpxchg eax, ecx"},
    {32, 0, "0F B2 00", 3, "lss eax, dword ptr [eax]"},
    {32, 0, "66 0F B4 00", 4, "lfs ax, word ptr [eax]"},
    {64, 0, "48 0F B5 00", 4, "lgs rax, qword ptr [rax]"},
    {32, 0, "0F B6 C1", 3, "movzx eax, cl"},
    {32, 0, "0F B6 00", 3, "movzx eax, byte ptr [eax]"},
    {32, 0, "66 0F B6 C4", 4, "movzx ax, ah"},
    {32, 0, "0F B7 00", 3, "movzx eax, word ptr [eax]"},
    {64, 0, "48 0F BE C1", 4, "movsx rax, cl"},
    {32, 0, "0F BF C1", 3, "movsx eax, cx"},
    {32, 0, "0F B8 C1", 3, "popcnt eax, ecx"},
    {32, 0, "F3 0F B8 C1", 4, "popcnt eax, ecx"},
    {32, 0, "0F BC C1", 3, "bsf eax, ecx"},
    {32, 0, "0F BD 00", 3, "bsr eax, dword ptr [eax]"},
    {32, 0, "0F C0 C8", 3, "xadd al, cl"},
    {32, 0, "0F C1 08", 3, "xadd dword ptr [eax], ecx"},
    // lock: shown where the instruction accepts it and writes memory
    {32, 0, "F0 0F C1 08", 4, "lock xadd dword ptr [eax], ecx"},
    {32, 0, "F0 0F B0 08", 4, "lock cmpxchg byte ptr [eax], cl"},
    {32, 0, "F0 0F B1 C8", 4, "cmpxchg eax, ecx"},
    {32, 0, "F0 0F AB 08", 4, "lock bts dword ptr [eax], ecx"},
    {32, 0, "F0 0F B3 08", 4, "lock btr dword ptr [eax], ecx"},
    {32, 0, "F0 0F BB 08", 4, "lock btc dword ptr [eax], ecx"},
    {32, 0, "F0 0F A3 08", 4, "bt dword ptr [eax], ecx"},
    {32, 0, "F0 0F AF 00", 4, "imul eax, dword ptr [eax]"},
    // undefined slots of the map
    {32, 0, "0F 0A", -1, "??? "},
    {32, 0, "0F 26", -1, "??? "},
    {32, 0, "0F A6", -1, "??? "},
    {64, 0, "0F FF", -1, "??? "},
};

const std::vector<Vector> kSystem = {
    {32, 0, "0F 20 C0", 3, "mov eax, cr0"},
    {32, 0, "0F 22 D8", 3, "mov cr3, eax"},
    {32, 0, "0F 21 F8", 3, "mov eax, dr7"},
    {32, 0, "0F 23 C1", 3, "mov dr0, ecx"},
    {64, 0, "44 0F 20 C0", 4, "mov eax, cr8"},
    {64, 0, "48 0F 20 D8", 4, "mov rax, cr3"},
    {64, 0, "0F 22 D8", 3, "mov cr3, eax"},  // without REX.W the operand size stays 32
    {64, 0, "4C 0F 23 F9", 4, "mov dr15, rcx"},
    {32, kAtt, "0F 21 F8", 3, "movl %db7, %eax"},
    {32, kAtt, "0F 23 C1", 3, "movl %ecx, %db0"},
    {32, 0, "0F 20 00", -1, "??? eax"},  // memory forms are rejected after the decode
    {32, 0, "0F 23 48 10", -1, "??? eax+10h"},
    // without explicit operands
    {64, 0, "0F 05", 2, "syscall "},
    {64, 0, "0F 07", 2, "sysret "},
    {32, 0, "0F 05", -1, "??? "},
    {16, 0, "0F 07", -1, "??? "},
    {32, 0, "0F 06", 2, "clts "},
    {32, 0, "0F 08", 2, "invd "},
    {32, 0, "0F 09", 2, "wbinvd "},
    {32, 0, "0F 0B", 2, "ud2 "},
    {32, 0, "0F B9", 2, "ud2 "},
    {32, 0, "0F 0E", 2, "femms "},
    {32, 0, "0F 30", 2, "wrmsr "},
    {32, 0, "0F 31", 2, "rdtsc "},
    {32, 0, "0F 32", 2, "rdmsr "},
    {32, 0, "0F 33", 2, "rdpmc "},
    {32, 0, "0F 34", 2, "sysenter "},
    {64, 0, "0F 35", 2, "sysexit "},
    {32, 0, "0F A2", 2, "cpuid "},
    {16, 0, "0F AA", 2, "rsm "},
    // VMCS fields: 64-bit operands in 64-bit mode
    {32, 0, "0F 78 C1", 3, "vmread ecx, eax"},
    {32, 0, "0F 79 00", 3, "vmwrite eax, dword ptr [eax]"},
    {64, 0, "0F 78 C1", 3, "vmread rcx, rax"},
    {64, 0, "0F 79 00", 3, "vmwrite rax, qword ptr [rax]"},
};

const std::vector<Vector> kGroups = {
    // 0F 00
    {32, 0, "0F 00 C0", 3, "sldt ax"},
    {32, 0, "0F 00 00", 3, "sldt word ptr [eax]"},
    {64, 0, "48 0F 00 C0", 4, "sldt rax"},
    {64, 0, "48 0F 00 00", 4, "sldt word ptr [rax]"},
    {64, 0, "48 0F 00 C8", 4, "str rax"},
    {32, 0, "0F 00 C8", 3, "str ax"},
    {32, 0, "0F 00 10", 3, "lldt word ptr [eax]"},
    {64, 0, "48 0F 00 D8", 4, "ltr ax"},
    {32, 0, "0F 00 20", 3, "verr word ptr [eax]"},
    {32, 0, "0F 00 E8", 3, "verw ax"},
    {32, 0, "0F 00 30", -1, "??? "},
    {32, 0, "0F 00 F8", -1, "??? "},
    // 0F 01, memory forms and smsw / lmsw
    {32, 0, "0F 01 00", 3, "sgdt fword ptr [eax]"},
    {32, 0, "0F 01 08", 3, "sidt fword ptr [eax]"},
    {32, 0, "0F 01 10", 3, "lgdt fword ptr [eax]"},
    {32, 0, "0F 01 18", 3, "lidt fword ptr [eax]"},
    {32, 0, "0F 01 20", 3, "smsw word ptr [eax]"},
    {32, 0, "0F 01 E0", 3, "smsw eax"},
    {32, 0, "66 0F 01 E0", 4, "smsw ax"},
    {32, 0, "0F 01 30", 3, "lmsw word ptr [eax]"},
    {32, 0, "0F 01 F0", 3, "lmsw eax"},
    {32, 0, "0F 01 38", 3, "invlpg byte ptr [eax]"},
    {32, 0, "0F 01 28", -1, "??? "},
    {32, 0, "0F 01 E8", -1, "??? "},
    // 0F 01, register forms
    {32, 0, "0F 01 C1", 3, "vmcall "},
    {32, 0, "0F 01 C2", 3, "vmlaunch "},
    {32, 0, "0F 01 C3", 3, "vmresume "},
    {32, 0, "0F 01 C4", 3, "vmxoff "},
    {32, 0, "0F 01 C8", 3, "monitor "},
    {32, 0, "0F 01 C9", 3, "mwait "},
    {32, 0, "0F 01 D0", 3, "xgetbv "},
    {32, 0, "0F 01 D1", 3, "xsetbv "},
    {32, 0, "0F 01 D8", 3, "vmrun "},
    {32, 0, "0F 01 D9", 3, "vmmcall "},
    {32, 0, "0F 01 DA", 3, "vmload "},
    {32, 0, "0F 01 DB", 3, "vmsave "},
    {32, 0, "0F 01 DC", 3, "stgi "},
    {32, 0, "0F 01 DD", 3, "clgi "},
    {32, 0, "0F 01 DE", 3, "skinit "},
    {32, 0, "0F 01 DF", 3, "invlpga "},
    {64, 0, "0F 01 F8", 3, "swapgs "},
    {32, 0, "0F 01 F8", -1, "??? "},
    {16, 0, "0F 01 F8", -1, "??? "},
    {16, 0, "0F 01 F9", 3, "rdtscp "},
    {32, 0, "0F 01 F9", 3, "rdtscp "},
    {64, 0, "0F 01 F9", 3, "rdtscp "},
    {32, 0, "0F 01 C0", -1, "??? "},
    {32, 0, "0F 01 C5", -1, "??? "},
    {32, 0, "0F 01 C7", -1, "??? "},
    {32, 0, "0F 01 CA", -1, "??? "},
    {32, 0, "0F 01 CF", -1, "??? "},
    {32, 0, "0F 01 D2", -1, "??? "},
    {32, 0, "0F 01 D7", -1, "??? "},
    {64, 0, "0F 01 FA", -1, "??? "},
    {64, 0, "0F 01 FF", -1, "??? "},
    // 0F 18
    {32, 0, "0F 18 00", 3, "prefetchNTA byte ptr [eax]"},
    {32, 0, "0F 18 08", 3, "prefetchT0 byte ptr [eax]"},
    {32, 0, "0F 18 10", 3, "prefetchT1 byte ptr [eax]"},
    {32, 0, "0F 18 58 10", 4, "prefetchT2 byte ptr [eax+10h]"},
    {32, 0, "0F 18 C0", -1, "??? eax"},
    {32, 0, "0F 18 20", -1, "??? "},
    {32, 0, "0F 18 38", -1, "??? "},
    // 0F AE (codes 5 / 105 have the blank keyword)
    {32, 0, "0F AE 00", 3, "fxsave  [eax]"},
    {32, 0, "0F AE 08", 3, "fxrstor  [eax]"},
    {32, 0, "0F AE 10", 3, "ldmxcsr dword ptr [eax]"},
    {32, 0, "0F AE 18", 3, "stmxcsr dword ptr [eax]"},
    {32, 0, "0F AE 20", 3, "xsave  [eax]"},
    {32, 0, "0F AE 28", 3, "xrstor  [eax]"},
    {32, 0, "0F AE 38", 3, "clflush byte ptr [eax]"},
    {32, 0, "66 0F AE 38", 4, "clflush byte ptr [eax]"},
    {32, 0, "0F AE E8", 3, "lfence "},
    {32, 0, "0F AE EF", 3, "lfence "},
    {32, 0, "0F AE F0", 3, "mfence "},
    {32, 0, "0F AE F8", 3, "sfence "},
    {32, 0, "0F AE 30", -1, "??? "},
    {32, 0, "0F AE C0", -1, "??? eax"},
    {32, 0, "0F AE D0", -1, "??? eax"},
    {64, 0, "F3 0F AE C0", -1, "??? eax"},
    // 0F BA
    {32, 0, "0F BA E0 05", 4, "bt eax, 05h"},
    {32, 0, "0F BA 28 05", 4, "bts dword ptr [eax], 05h"},
    {32, 0, "0F BA F0 FF", 4, "btr eax, FFFFFFFFh"},
    {32, 0, "0F BA 38 01", 4, "btc dword ptr [eax], 01h"},
    {32, 0, "66 0F BA E0 05", 5, "bt ax, 0005h"},
    {32, 0, "F0 0F BA 28 05", 5, "lock bts dword ptr [eax], 05h"},
    {32, 0, "F0 0F BA 20 05", 5, "bt dword ptr [eax], 05h"},
    {32, 0, "0F BA C0 05", -1, "??? eax, 05h"},
    {32, 0, "0F BA 18 05", -1, "??? dword ptr [eax], 05h"},
    // 0F C7
    {32, 0, "0F C7 08", 3, "cmpxchg8b qword ptr [eax]"},
    {32, 0, "F0 0F C7 08", 4, "lock cmpxchg8b qword ptr [eax]"},
    {32, 0, "0F C7 C8", 3, "cmpxchg8b eax"},
    {32, 0, "F0 0F C7 C8", 4, "cmpxchg8b eax"},
    {64, 0, "48 0F C7 08", 4, "cmpxchg16b dqword ptr [rax]"},
    {64, 0, "F0 48 0F C7 0C 24", 6, "lock cmpxchg16b dqword ptr [rsp]"},
    {64, 0, "48 0F C7 C8", 4, "cmpxchg16b rax"},
    {32, 0, "66 0F C7 30", 4, "vmclear qword ptr [eax]"},
    {32, 0, "F3 0F C7 30", 4, "vmxon qword ptr [eax]"},
    {32, 0, "0F C7 30", 3, "vmptrld qword ptr [eax]"},
    {32, 0, "0F C7 F0", 3, "vmptrld eax"},
    {32, 0, "0F C7 38", 3, "vmptrst qword ptr [eax]"},
    {16, 0, "0F C7 30", 3, "vmclear qword ptr [bx+si]"},
    {16, 0, "66 0F C7 30", 4, "vmptrld qword ptr [bx+si]"},
    {32, 0, "0F C7 00", -1, "??? qword ptr [eax]"},
    {32, 0, "0F C7 10", -1, "??? qword ptr [eax]"},
    {32, 0, "0F C7 28", -1, "??? qword ptr [eax]"},
};

// The jumps decode at RuntimeAddress 0x1000, so each target is 0x1000 plus the length plus the
// signed displacement. For 0F 8F F0 FF FF FF that is 0x1000 + 6 - 0x10 = 0xFF6, shown as
// 00000FF6h. A 66 prefix makes the displacement 16 bits and the text four digits.
TEST(TwoByte, ConditionalJumps) { CheckVectors(kJumps, 0x1000); }
// The general, system and group tables pass no runtime address, since none of their texts depends
// on where the code sits.
TEST(TwoByte, GeneralPurpose) { CheckVectors(kGeneral); }
TEST(TwoByte, System) { CheckVectors(kSystem); }
TEST(TwoByte, Groups) { CheckVectors(kGroups); }

// ---- Fields ----------------------------------------------------------------------------------------

TEST(TwoByte, ConditionalJumpFields) {
  // The target is 0x1000 + 6 + 0x10 = 0x1016. The jump's single operand is a relative constant the
  // size of its 32-bit displacement field, and it is only read.
  Decoded d = Decode(32, "0F 85 10 00 00 00", 0, 0x1000);
  EXPECT_EQ(d->Instruction.CategoryCode, SET_GENERAL + KIND_CONTROL);
  EXPECT_EQ(d->Instruction.BranchKind, BRANCH_JNE);
  EXPECT_EQ(d->Instruction.TargetAddress, 0x1016u);
  EXPECT_EQ(d->Operand1.Kind, ARG_CONSTANT + ARG_RELATIVE);
  EXPECT_EQ(d->Operand1.Size, 32u);
  EXPECT_EQ(d->Operand1.Access, ACCESS_READ);
  // jne tests ZF. AF has no entry in its flag row, so it reads 0 rather than one of the FX_
  // states.
  EXPECT_EQ(d->Instruction.Flags.ZF, FX_TESTED);
  EXPECT_EQ(d->Instruction.Flags.AF, 0);

  // 16-bit displacement: the target is cut to 16 bits.
  d = Decode(32, "66 0F 84 00 F0", 0, 0x12340000);
  // The target is 0x12340000 + 5 + 0xF000 = 0x1234F005, and keeping its low 16 bits leaves 0xF005.
  // The operand size follows the 66 prefix down to 16.
  EXPECT_EQ(d.result, 5);
  EXPECT_EQ(d->Instruction.TargetAddress, 0xF005u);
  EXPECT_EQ(d->Operand1.Size, 16u);

  // Targets at or above 2^32 take sixteen digits.
  d = Decode(64, "0F 84 10 00 00 00", 0, 0xFFFFFFF0);
  // 0xFFFFFFF0 + 6 + 0x10 = 0x100000006, which crosses 2^32. The text therefore widens to sixteen
  // digits, while the 64-bit rows of kJumps below 2^32 keep eight.
  EXPECT_STREQ(d->Text, "je 0000000100000006h");
  EXPECT_EQ(d->Instruction.TargetAddress, 0x100000006u);

  // Without RuntimeAddress the base is CodeAddress.
  d = Decode(32, "0F 84 00 00 00 00");
  // CodeAddress is the address of the decoded buffer itself and changes from run to run, so the
  // target is checked relative to it.
  EXPECT_EQ(d->Instruction.TargetAddress, d->CodeAddress + 6);
}

TEST(TwoByte, BranchHints) {
  // Before a conditional jump, 2E is read as the not-taken hint: the CS override is marked absent
  // and BranchNotTaken is set instead.
  Decoded d = Decode(32, "2E 0F 84 00 00 00 00");
  EXPECT_EQ(d->Prefixes.CS, PFX_ABSENT);
  EXPECT_EQ(d->Prefixes.BranchNotTaken, 1);
  EXPECT_EQ(d->Prefixes.BranchTaken, 0);
  // 3E is the taken hint in the same way, with DS marked absent.
  d = Decode(32, "3E 0F 84 00 00 00 00");
  EXPECT_EQ(d->Prefixes.DS, PFX_ABSENT);
  EXPECT_EQ(d->Prefixes.BranchTaken, 1);
  // With both hint bytes present both flags are set, and both bytes count in the length: 2 + 6 =
  // 8.
  d = Decode(32, "2E 3E 0F 84 00 00 00 00");
  EXPECT_EQ(d->Prefixes.BranchTaken, 1);
  EXPECT_EQ(d->Prefixes.BranchNotTaken, 1);
  EXPECT_EQ(d.result, 8);
  // Other instructions keep the segment prefix.
  d = Decode(32, "2E 0F 94 00");
  // setcc with a memory operand keeps 2E as a CS override and marks it used; no hint flag is set.
  EXPECT_EQ(d->Prefixes.CS, PFX_USED);
  EXPECT_EQ(d->Prefixes.BranchNotTaken, 0);
}

TEST(TwoByte, SetccDescribesOnlyOperand2) {
  // The byte destination of setcc is described in Operand2 only, with size 8, while Operand1 stays
  // ARG_NONE. The recorded access of that operand and the CF entry are pinned here as the decoder
  // sets them for this form.
  Decoded d = Decode(32, "0F 94 00");
  EXPECT_EQ(d->Instruction.CategoryCode, SET_GENERAL + KIND_BITBYTE);
  EXPECT_EQ(d->Operand1.Kind, ARG_NONE);
  EXPECT_EQ(d->Operand2.Kind, ARG_MEMORY);
  EXPECT_EQ(d->Operand2.Size, 8u);
  EXPECT_EQ(d->Operand2.Access, ACCESS_READ);
  EXPECT_EQ(d->Instruction.Flags.CF, FX_TESTED);
}

TEST(TwoByte, RegisterOperandsAndImmediates) {
  // 49 is REX with W and B. B adds 8 to register 0 taken from the opcode, giving r8 (REG_BIT8),
  // and W sets the size to 64.
  Decoded d = Decode(64, "49 0F C8");
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT8);
  EXPECT_EQ(d->Operand1.Size, 64u);

  // The shld count is a one-byte immediate (Size 8), but its text is widened to eight digits,
  // matching the 32-bit operand size. ImmediateValue keeps the raw 5.
  d = Decode(32, "0F A4 C8 05");
  EXPECT_STREQ(d->Operand3.Text, "00000005h");
  EXPECT_EQ(d->Operand3.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(d->Operand3.Size, 8u);
  EXPECT_EQ(d->Instruction.ImmediateValue, 5u);
  EXPECT_EQ(d->Instruction.CategoryCode, SET_GENERAL + KIND_SHIFT);
  EXPECT_EQ(d->Instruction.Flags.OF, FX_UNDEFINED);

  // The cl forms take the count from register 1 (REG_BIT1) in Operand3. With no immediate byte,
  // ImmediateValue stays 0.
  d = Decode(32, "0F AD C8");
  EXPECT_EQ(d->Operand3.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT1);
  EXPECT_EQ(d->Instruction.ImmediateValue, 0u);

  // REX.R (44) lifts reg field 0 to control register 8. Without REX.W the general operand stays
  // the 32-bit eax, register 0 (REG_BIT0).
  d = Decode(64, "44 0F 22 C0");  // mov cr8, eax
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_CR + REG_BIT8);
  EXPECT_EQ(d->Operand2.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0);
  EXPECT_EQ(d->Instruction.CategoryCode, SET_SYSTEM);
  EXPECT_EQ(d->Instruction.Flags.OF, FX_UNDEFINED);

  // F8 has reg field 7, so the register read by 0F 21 is dr7 (REG_BIT7), placed in Operand2 as the
  // source.
  d = Decode(32, "0F 21 F8");
  EXPECT_EQ(d->Operand2.Kind, ARG_REGISTER + REGCLASS_DR + REG_BIT7);
}

TEST(TwoByte, NopsNeitherReadNorWrite) {
  // 0F 0D, 0F 19 and 0F 1E take a memory ModRM like 0F 1F. Each one must leave the memory operand
  // with no access bits, give it the 32-bit operand size, and share the misc category.
  for (const char* hex : {"0F 1F 00", "0F 0D 00", "0F 19 00", "0F 1E 00"}) {
    Decoded d = Decode(32, hex);
    EXPECT_EQ(d->Operand2.Access, 0u) << hex;
    EXPECT_EQ(d->Operand2.Size, 32u) << hex;
    EXPECT_EQ(d->Instruction.CategoryCode, SET_GENERAL + KIND_MISC) << hex;
  }
}

TEST(TwoByte, SegmentPushAndPopAlikeInEveryMode) {
  // The same bytes must give the same record in 16-, 32- and 64-bit mode. push writes a 16-bit
  // stack slot based on register 4, which has no text of its own; fs is the printed operand in
  // Operand2, and register 4 is also listed as implicit.
  for (uint32_t mode : {16u, 32u, 64u}) {
    Decoded push = Decode(mode, "0F A0");
    EXPECT_EQ(push.result, 2);
    EXPECT_EQ(push->Operand1.Kind, ARG_MEMORY);
    EXPECT_EQ(push->Operand1.Size, 16u);
    EXPECT_EQ(push->Operand1.Memory.Base, REG_BIT4);
    EXPECT_STREQ(push->Operand1.Text, "");
    EXPECT_STREQ(push->Operand2.Text, "fs");
    EXPECT_EQ(push->Operand2.Kind, ARG_REGISTER + REGCLASS_SEGMENT + REG_BIT4);
    EXPECT_EQ(push->Instruction.ImplicitRegs, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT4);

    // pop mirrors push: gs (segment register 5) is the destination in Operand1, and the 16-bit
    // stack slot is the source in Operand2.
    Decoded pop = Decode(mode, "0F A9");
    EXPECT_STREQ(pop->Operand1.Text, "gs");
    EXPECT_EQ(pop->Operand1.Kind, ARG_REGISTER + REGCLASS_SEGMENT + REG_BIT5);
    EXPECT_EQ(pop->Operand2.Kind, ARG_MEMORY);
    EXPECT_EQ(pop->Operand2.Size, 16u);
    EXPECT_EQ(pop->Instruction.CategoryCode, SET_GENERAL + KIND_TRANSFER);
  }
}

TEST(TwoByte, ImplicitOperands) {
  // syscall lists registers 1 and 11 (rcx and r11) at 64 bits in Operand1. sysret lists the same
  // two in Operand2 and leaves Operand1 empty.
  Decoded d = Decode(64, "0F 05");
  EXPECT_EQ(d->Instruction.CategoryCode, SET_SYSTEM + KIND_CONTROL);
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT1 + REG_BIT11);
  EXPECT_EQ(d->Operand1.Size, 64u);
  d = Decode(64, "0F 07");
  EXPECT_EQ(d->Instruction.CategoryCode, SET_SYSTEM);
  EXPECT_EQ(d->Operand1.Kind, ARG_NONE);
  EXPECT_EQ(d->Operand2.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT1 + REG_BIT11);

  // rdmsr lists registers 0 and 2 (eax, edx) in Operand1 and register 1 (ecx) in Operand2 at 32
  // bits. wrmsr has no destination operand and lists all three in Operand2.
  d = Decode(32, "0F 32");
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0 + REG_BIT2);
  EXPECT_EQ(d->Operand2.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT1);
  EXPECT_EQ(d->Operand2.Size, 32u);
  d = Decode(32, "0F 30");
  EXPECT_EQ(d->Operand1.Kind, ARG_NONE);
  EXPECT_EQ(d->Operand2.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0 + REG_BIT1 + REG_BIT2);
  // clts names control register 0 with size 1, a single bit rather than the whole register.
  d = Decode(32, "0F 06");
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_CR + REG_BIT0);
  EXPECT_EQ(d->Operand1.Size, 1u);
  // cpuid's Operand1 covers the low four general register bits, 0 to 3, in one mask.
  d = Decode(32, "0F A2");
  EXPECT_EQ(d->Instruction.CategoryCode, SET_GENERAL + KIND_MISC);
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_GENERAL + 0xFu);
  d = Decode(32, "0F AA");
  EXPECT_EQ(d->Instruction.Flags.RF, FX_MODIFIED);
  d = Decode(32, "0F 0E");
  EXPECT_EQ(d->Instruction.CategoryCode, SET_AMD);
}

// For each member the table checks three values: its category, its ZF entry and the access of
// Operand1.
TEST(TwoByte, MemberCategoriesAndFlags) {
  struct Row {
    const char* hex;
    uint32_t category;
    uint8_t zf;  // ZF of the member's flag row
    uint32_t access1;
  };
  // A zf of 0 means the member's flag row has no ZF entry. Across the rows, lar and bsf write ZF
  // and their destination, bt and btc (register forms) leave ZF undefined and only read Operand1,
  // cmovcc tests ZF, and the rows with no ZF entry (lss, vmread) still write Operand1.
  const Row rows[] = {
      {"0F 02 C1", SET_SYSTEM, FX_MODIFIED, ACCESS_WRITE},
      {"0F A3 C8", SET_GENERAL + KIND_BITBYTE, FX_UNDEFINED, ACCESS_READ},
      {"0F BB C8", SET_GENERAL + KIND_BITBYTE, FX_UNDEFINED, ACCESS_READ},
      {"0F BC C1", SET_GENERAL + KIND_BITBYTE, FX_MODIFIED, ACCESS_WRITE},
      {"0F AF C1", SET_GENERAL + KIND_ARITH, FX_UNDEFINED, ACCESS_WRITE},
      {"0F B1 C8", SET_GENERAL + KIND_TRANSFER, FX_MODIFIED, ACCESS_WRITE},
      {"0F B2 00", SET_GENERAL + KIND_SEGREG, 0, ACCESS_WRITE},
      {"0F B8 C1", SET_SSE42 + KIND_TRANSFER, FX_MODIFIED, ACCESS_WRITE},
      {"0F C1 C8", SET_GENERAL + KIND_TRANSFER, FX_MODIFIED, ACCESS_WRITE},
      {"0F 78 C1", SET_VMX, 0, ACCESS_WRITE},
      {"0F 44 C1", SET_GENERAL + KIND_TRANSFER, FX_TESTED, ACCESS_WRITE},
  };
  for (const Row& row : rows) {
    Decoded d = Decode(32, row.hex);
    EXPECT_EQ(d->Instruction.CategoryCode, row.category) << row.hex;
    EXPECT_EQ(d->Instruction.Flags.ZF, row.zf) << row.hex;
    EXPECT_EQ(d->Operand1.Access, row.access1) << row.hex;
  }
  // popcnt leaves an F3 prefix as it found it.
  EXPECT_EQ(Decode(32, "F3 0F B8 C1")->Prefixes.Rep, PFX_SEEN);
}

// The lock prefix: kept on a memory destination of an instruction that accepts it, ignored otherwise.
TEST(TwoByte, LockStates) {
  struct Row {
    uint32_t mode;
    const char* hex;
    uint8_t lock;
  };
  // A lock state of PFX_USED needs both a memory destination and an instruction that can lock.
  // Register forms, bt in either encoding, memory that is only read, and vmptrld get PFX_IGNORED.
  // No row lets F0 make the decode fail, which the result > 0 check holds.
  const Row rows[] =
      {
          {32, "F0 0F C7 08", PFX_USED},     // cmpxchg8b: the memory operand is Operand2
          {64, "F0 48 0F C7 08", PFX_USED},  // cmpxchg16b
          {32, "F0 0F C7 C8", PFX_IGNORED},  // register forms
          {64, "F0 48 0F C7 C8", PFX_IGNORED},
          {32, "F0 0F B1 08", PFX_USED},
          {32, "F0 0F C0 C8", PFX_IGNORED},
          {32, "F0 0F BA 38 01", PFX_USED},
          {32, "F0 0F A3 08", PFX_IGNORED},  // bt does not lock, in either form
          {32, "F0 0F BA 20 01", PFX_IGNORED},
          {32, "F0 0F 03 00", PFX_IGNORED},  // a memory Operand2 that is only read
          {32, "F0 0F C7 30", PFX_IGNORED},  // vmptrld
          {32, "F0 0F B6 00", PFX_IGNORED},
      };
  for (const Row& row : rows) {
    Decoded d = Decode(row.mode, row.hex);
    EXPECT_EQ(d->Prefixes.Lock, row.lock) << row.hex;
    EXPECT_GT(d.result, 0) << row.hex;
  }
}

TEST(TwoByte, CompareExchangeOperands) {
  // cmpxchg8b lists edx:eax (registers 0 and 2) as a 64-bit Operand1 that is only read, and the
  // 64-bit memory as the written Operand2. ZF is modified while CF has no entry.
  Decoded d = Decode(32, "0F C7 08");
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0 + REG_BIT2);
  EXPECT_EQ(d->Operand1.Size, 64u);
  EXPECT_EQ(d->Operand1.Access, ACCESS_READ);
  EXPECT_EQ(d->Operand2.Kind, ARG_MEMORY);
  EXPECT_EQ(d->Operand2.Size, 64u);
  EXPECT_EQ(d->Operand2.Access, ACCESS_WRITE);
  EXPECT_EQ(d->Instruction.Flags.ZF, FX_MODIFIED);
  EXPECT_EQ(d->Instruction.Flags.CF, 0);

  // REX.W turns it into cmpxchg16b, and both sizes double to 128.
  d = Decode(64, "48 0F C7 08");
  EXPECT_EQ(d->Operand1.Size, 128u);
  EXPECT_EQ(d->Operand2.Size, 128u);

  // vmclear follows the operand size, not the prefix; prefix states stay as recorded.
  d = Decode(32, "66 0F C7 30");
  // The 66 that selects vmclear is still recorded as a used operand-size prefix. Likewise the F3
  // that selects vmxon stays recorded as seen.
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_USED);
  EXPECT_EQ(d->Instruction.CategoryCode, SET_VMX);
  EXPECT_EQ(d->Instruction.Flags.ZF, 0);
  d = Decode(32, "F3 0F C7 30");
  EXPECT_EQ(d->Prefixes.Rep, PFX_SEEN);
}

TEST(TwoByte, FixedGroupOperands) {
  struct Row {
    uint32_t mode;
    const char* hex;
    uint32_t kind1, size1, kind2, size2;
  };
  // kDescriptor is the register class of the descriptor-table and task registers. REG_BIT0 to
  // REG_BIT3 pick among them in the rows below.
  constexpr uint32_t kDescriptor = ARG_REGISTER + REGCLASS_DESCRIPTOR;
  // kState joins the x87, MMX and SSE classes for the 512-bit state that fxsave writes and fxrstor
  // reads. The memory side of those rows has size 0.
  constexpr uint32_t kState = ARG_REGISTER + REGCLASS_X87 + REGCLASS_MMX + REGCLASS_SSE;
  // Each row gives the kind and size of both operands, destination first. In 32-bit mode a
  // descriptor-table memory operand is 48 bits (6 bytes, fword). sldt with REX.W writes a 64-bit
  // register but the descriptor register stays 32, while str and lldt use 16 on both sides.
  const Row rows[] = {
      {32, "0F 00 00", ARG_MEMORY, 16, kDescriptor + REG_BIT1, 32},  // sldt
      {64, "48 0F 00 C0", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, 64, kDescriptor + REG_BIT1, 32},
      {32, "0F 00 08", ARG_MEMORY, 16, kDescriptor + REG_BIT3, 16},  // str
      {32, "0F 00 10", kDescriptor + REG_BIT1, 16, ARG_MEMORY, 16},  // lldt
      {32, "0F 00 D8", kDescriptor + REG_BIT3, 16, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, 16},
      {32, "0F 00 28", ARG_MEMORY, 16, ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT0, 16},  // verw
      {32, "0F 01 00", ARG_MEMORY, 48, kDescriptor + REG_BIT0, 48},                      // sgdt
      {32, "0F 01 18", kDescriptor + REG_BIT2, 48, ARG_MEMORY, 48},                      // lidt
      {32, "0F 01 20", ARG_REGISTER + REGCLASS_CR + REG_BIT0, 16, ARG_MEMORY, 16},       // smsw
      {32, "0F 01 F0", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, 32, ARG_REGISTER + REGCLASS_CR + REG_BIT0,
       16},
      {32, "0F 01 38", ARG_NONE, 0, ARG_MEMORY, 8},  // invlpg
      {32, "0F 18 00", ARG_NONE, 0, ARG_MEMORY, 8},
      {32, "0F AE 00", ARG_MEMORY, 0, kState, 512},  // fxsave
      {32, "0F AE 08", kState, 512, ARG_MEMORY, 0},  // fxrstor
      {32, "0F AE 10", ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT1, 32, ARG_MEMORY, 32},
      {32, "0F AE 38", ARG_NONE, 0, ARG_MEMORY, 8},  // clflush
      {32, "0F AE F0", ARG_NONE, 0, ARG_NONE, 0},    // mfence
  };
  for (const Row& row : rows) {
    Decoded d = Decode(row.mode, row.hex);
    EXPECT_GT(d.result, 0) << row.hex;
    EXPECT_EQ(d->Operand1.Kind, row.kind1) << row.hex;
    EXPECT_EQ(d->Operand1.Size, row.size1) << row.hex;
    EXPECT_EQ(d->Operand2.Kind, row.kind2) << row.hex;
    EXPECT_EQ(d->Operand2.Size, row.size2) << row.hex;
  }
}

TEST(TwoByte, GroupCategories) {
  struct Row {
    uint32_t mode;
    const char* hex;
    uint32_t category;
  };
  // A rejected slot of 0F 00 or 0F 01 keeps the group's SET_SYSTEM category. A rejected register
  // form of 0F 18 or 0F BA reports 0 instead. 0F AE splits its category by member: x87 state, SSE
  // state, and SSE2 cache for the fences and clflush.
  const Row rows[] = {
      {32, "0F 01 28", SET_SYSTEM},  // rejected: the category of the group stays
      {32, "0F 01 C0", SET_SYSTEM},
      {32, "0F 00 30", SET_SYSTEM},
      {32, "0F 01 C8", SET_SSE3 + KIND_SYNC},
      {32, "0F 01 D8", SET_VMX},
      {64, "0F 01 F8", SET_SYSTEM},
      {32, "0F 18 08", SET_SSE + KIND_CACHE},
      {32, "0F 18 C0", 0},
      {32, "0F AE 00", SET_X87 + KIND_STATE},
      {32, "0F AE 18", SET_SSE + KIND_STATE},
      {32, "0F AE E8", SET_SSE2 + KIND_CACHE},
      {32, "0F AE 38", SET_SSE2 + KIND_CACHE},
      {32, "0F BA E0 01", SET_GENERAL + KIND_BITBYTE},
      {32, "0F BA C0 01", 0},
      {32, "0F C7 08", SET_GENERAL + KIND_TRANSFER},
      {32, "0F C7 38", SET_VMX},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Decode(row.mode, row.hex)->Instruction.CategoryCode, row.category) << row.hex;
  }
  // bt with an immediate only reads Operand1, keeps the raw byte 5 as ImmediateValue, and modifies
  // CF.
  Decoded bt = Decode(32, "0F BA E0 05");
  EXPECT_EQ(bt->Operand1.Access, ACCESS_READ);
  EXPECT_EQ(bt->Instruction.ImmediateValue, 5u);
  EXPECT_EQ(bt->Instruction.Flags.CF, FX_MODIFIED);
}

// ---- Limits ------------------------------------------------------------------------------------------

// Every decodable vector needs all of its bytes: it decodes with BufferLimit equal to its length and is
// out of block with one byte less. With a limit the buffer holds exactly the given bytes.
TEST(TwoByte, EveryVectorNeedsExactlyItsBytes) {
  // Vectors with -1 have no length to cut and are skipped. 0x1000 is passed so the jump vectors
  // decode the same way they do in their table.
  for (const auto* table : {&kJumps, &kGeneral, &kSystem, &kGroups}) {
    for (const Vector& v : *table) {
      if (v.result <= 0) continue;
      const uint32_t length = static_cast<uint32_t>(v.result);
      EXPECT_EQ(Decode(v.mode, v.hex, v.options, 0x1000, length).result, v.result) << v.hex;
      EXPECT_EQ(Decode(v.mode, v.hex, v.options, 0x1000, length - 1).result, 0) << v.hex;
    }
  }
}

// A ModRM byte or immediate beyond the limit is out of block, never an undefined opcode.
TEST(TwoByte, RejectionsNeedTheirModRm) {
  struct Row {
    const char* hex;
    uint32_t limit;  // the byte that decides the rejection lies just past it
  };
  // Each limit ends just before the deciding byte. For 0F 01 28 a limit of 2 stops before ModRM
  // 28, whose reg field 5 is an empty memory slot of 0F 01. For 0F BA C0 05 a limit of 3 stops
  // before its immediate. For "66 0F" a limit of 1 keeps only the prefix.
  const Row rows[] = {{"0F 01 28", 2}, {"0F 01 F8", 2}, {"0F 00 30", 2},    {"0F 18 20", 2}, {"0F AE 30", 2},
                      {"0F C7 00", 2}, {"0F 20 00", 2}, {"0F BA C0 05", 3}, {"0F 05", 1},    {"66 0F", 1}};
  for (const Row& row : rows) EXPECT_EQ(Decode(32, row.hex, 0, 0, row.limit).result, 0) << row.hex;
  // Once the deciding bytes fit, the same bytes give -1. 0F 18 20 needs its ModRM (3 bytes), 0F BA
  // C0 05 needs its immediate as well (4 bytes), and 0F 05 in 32-bit mode needs only its two
  // opcode bytes.
  EXPECT_EQ(Decode(32, "0F 18 20", 0, 0, 3).result, -1);
  EXPECT_EQ(Decode(32, "0F BA C0 05", 0, 0, 4).result, -1);
  EXPECT_EQ(Decode(32, "0F 05", 0, 0, 2).result, -1);
}

// Every two-byte opcode of these families, over a spread of ModRM bytes, prefixes and modes: a decode
// that succeeds without a limit succeeds with exactly that many bytes and is out of block with fewer.
TEST(TwoByte, TruncationSweep) {
  // The opcodes cover each family of the tables. For the cmovcc, jcc, setcc and bswap ranges only
  // the first and last opcode are used: 40/4F, 80/8F, 90/9F and C8/CF.
  const uint8_t opcodes[] = {0x00, 0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0D, 0x0E, 0x18,
                             0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x30, 0x31,
                             0x32, 0x33, 0x34, 0x35, 0x40, 0x4F, 0x78, 0x79, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                             0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
                             0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC,
                             0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC7, 0xC8, 0xCF};
  // The ModRM strings carry the bytes their 32-bit forms need. 0C 24 and 44 24 10 use a SIB, the
  // second with a disp8. 84 88 ... has a SIB and a disp32, 80 ... a disp32, and 46 10 a disp8. C0
  // to F9 are register forms with each reg field, and 28 and 38 reach reg 5 and 7 in memory form.
  const char* modrms[] = {"00",
                          "05",
                          "06",
                          "0C 24",
                          "44 24 10",
                          "84 88 10 20 30 40",
                          "80 10 20 30 40",
                          "46 10",
                          "C0",
                          "C8",
                          "D0",
                          "E0",
                          "E8",
                          "F0",
                          "F8",
                          "F9",
                          "28",
                          "38"};
  // The prefixes are none, the operand-size prefix, F3, lock and REX.W.
  const char* prefixes[] = {"", "66 ", "F3 ", "F0 ", "48 "};
  // The filler bytes make sure any displacement or immediate read past the ModRM string is
  // present. The length checked comes from the decode, not from the string.
  const char* tail = " 11 22 33 44 55 66 77 88";
  int checked = 0;
  for (uint32_t mode : {16u, 32u, 64u}) {
    for (const char* prefix : prefixes) {
      // Only "48 " starts with '4'. Outside 64-bit mode 48 is not a REX prefix, so that
      // combination is skipped.
      if (prefix[0] == '4' && mode != 64) continue;
      for (uint8_t opcode : opcodes) {
        for (const char* modrm : modrms) {
          // "0F XX " is six characters plus the terminating NUL, which fits in 8.
          char hex[8];
          std::snprintf(hex, sizeof hex, "0F %02X ", opcode);
          const std::string bytes = std::string(prefix) + hex + modrm + tail;
          // The first decode has no limit. A rejected or out-of-block result has no length to cut
          // and is skipped.
          const int32_t full = Decode(mode, bytes.c_str()).result;
          if (full <= 0) continue;
          ++checked;
          EXPECT_TRUE(CheckEveryLimit(mode, Bytes(bytes.c_str()), 0, 0, bytes));
        }
      }
    }
  }
  // More than 1000 combinations must have decoded, so the sweep cannot pass by rejecting nearly
  // everything.
  EXPECT_GT(checked, 1000);
}

}  // namespace
