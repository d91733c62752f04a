// The legacy-encoded instructions that DECODE_MODERN adds and Intel's rules where it decodes otherwise
// than the default decoder: texts, lengths (DecodeLength agrees), a few records, and the default decoder
// left as it was for the same bytes.
#include "harness.h"

using namespace x86dec_test;

namespace {

// Runs one table of legacy-encoded forms through Decode with DECODE_MODERN at runtime address
// 0x1000 and through DecodeLength. It then checks that cutting each accepted form by one byte
// gives DECODE_OUT_OF_BLOCK. Further tests render some of the same bytes in AT&T and the other
// Intel syntaxes, and decode bytes without DECODE_MODERN to pin the default results. Records are
// read one by one for flags, operand kinds, prefix states and branch targets. The -1 rows mark
// forms DECODE_MODERN rejects, such as 8D C0 or 0F B8 without F3.
constexpr uint64_t M = DECODE_MODERN;

// Decoded at RuntimeAddress 0x1000 (the targets of the branches).
const std::vector<Vector> kModernForms = {
    {64, M, "F3 0F BC C1", 4, "tzcnt eax, ecx"},
    {64, M, "F3 48 0F BD 01", 5, "lzcnt rax, qword ptr [rcx]"},
    {32, M, "66 F3 0F BD C1", 5, "lzcnt ax, cx"},
    {32, M, "F3 0F B8 C1", 4, "popcnt eax, ecx"},
    {32, M, "0F B8 C1", -1, "??? "},
    {64, M, "66 0F 38 F6 C1", 5, "adcx eax, ecx"},
    {64, M, "F3 48 0F 38 F6 01", 6, "adox rax, qword ptr [rcx]"},
    {64, M, "0F 38 F6 08", 4, "wrssd dword ptr [rax], ecx"},
    {64, M, "0F 38 F6 C1", -1, "??? "},
    {64, M, "48 0F 38 F0 01", 5, "movbe rax, qword ptr [rcx]"},
    {32, M, "66 0F 38 F1 08", 5, "movbe word ptr [eax], cx"},
    {32, M, "0F 38 F0 C1", -1, "??? "},
    {32, M, "F2 0F 38 F0 C1", 5, "crc32 eax, cl"},
    {64, M, "0F 38 C8 C1", 4, "sha1nexte xmm0, xmm1"},
    {64, M, "0F 38 CB 01", 4, "sha256rnds2 xmm0, dqword ptr [rcx]"},
    {64, M, "0F 3A CC C1 03", 5, "sha1rnds4 xmm0, xmm1, 03h"},
    {64, M, "66 0F 38 CF C1", 5, "gf2p8mulb xmm0, xmm1"},
    {64, M, "66 0F 3A CF C1 05", 6, "gf2p8affineinvqb xmm0, xmm1, 05h"},
    {64, M, "0F C7 F0", 3, "rdrand eax"},
    {64, M, "66 0F C7 F1", 4, "rdrand cx"},
    {64, M, "48 0F C7 F8", 4, "rdseed rax"},
    {64, M, "F3 0F C7 F9", 4, "rdpid rcx"},
    {32, M, "F3 0F C7 F9", 4, "rdpid ecx"},
    {64, M, "0F C7 21", 3, "xsavec [rcx]"},
    {64, M, "48 0F C7 29", 4, "xsaves64 [rcx]"},
    {64, M, "0F C7 19", 3, "xrstors [rcx]"},
    {32, M, "66 0F C7 30", 4, "vmclear qword ptr [eax]"},
    {64, M, "0F AE 31", 3, "xsaveopt [rcx]"},
    {64, M, "66 0F AE 31", 4, "clwb byte ptr [rcx]"},
    {64, M, "66 0F AE 39", 4, "clflushopt byte ptr [rcx]"},
    {64, M, "F3 48 0F AE C1", 5, "rdfsbase rcx"},
    {32, M, "F3 0F AE C1", -1, "??? "},
    {64, M, "F3 0F AE E8", 4, "incsspd eax"},
    {64, M, "F3 0F AE F1", 4, "umonitor rcx"},
    {64, M, "F2 0F AE F1", 4, "umwait ecx"},
    {64, M, "66 0F AE F1", 4, "tpause ecx"},
    {64, M, "F3 0F AE 21", 4, "ptwrite dword ptr [rcx]"},
    {64, M, "66 0F AE E8", -1, "??? "},
    {64, M, "48 0F AE 01", 4, "fxsave64 [rcx]"},
    {64, M, "F3 0F 1E FA", 4, "endbr64 "},
    {32, M, "F3 0F 1E FB", 4, "endbr32 "},
    {64, M, "F3 48 0F 1E C9", 5, "rdsspq rcx"},
    {64, M, "0F 1E C9", 3, "nop ecx"},
    {64, M, "0F 1C 01", 3, "cldemote byte ptr [rcx]"},
    {64, M, "0F 0D 09", 3, "prefetchw byte ptr [rcx]"},
    {64, M, "0F 18 21", 3, "nop dword ptr [rcx]"},
    {64, M, "0F 01 CA", 3, "clac "},
    {64, M, "0F 01 D6", 3, "xtest "},
    {64, M, "0F 01 E8", 3, "serialize "},
    {64, M, "F3 0F 01 E8", 4, "setssbsy "},
    {64, M, "F2 0F 01 E9", 4, "xresldtrk "},
    {64, M, "0F 01 EE", 3, "rdpkru "},
    {64, M, "F3 0F 01 EE", 4, "clui "},
    {64, M, "66 0F 01 EE", -1, "??? "},
    {64, M, "F3 0F 01 29", 4, "rstorssp qword ptr [rcx]"},
    {64, M, "66 0F 38 F8 01", 5, "movdir64b rax, zmmword ptr [rcx]"},
    {64, M, "67 F2 0F 38 F8 01", 6, "enqcmd eax, zmmword ptr [ecx]"},
    {64, M, "0F 38 F9 01", 4, "movdiri dword ptr [rcx], eax"},
    {64, M, "66 0F 38 82 01", 5, "invpcid rax, dqword ptr [rcx]"},
    {32, M, "66 0F 38 82 01", 5, "invpcid eax, dqword ptr [ecx]"},
    {64, M, "F3 0F 3A F0 C0 01", 6, "hreset 01h"},
    {32, M, "0F 37", 2, "getsec "},
    {64, M, "F3 0F 09", 3, "wbnoinvd "},
    {64, M, "0F FF 01", 3, "ud0 eax, dword ptr [rcx]"},
    {64, M, "0F B9 C1", 3, "ud1 eax, ecx"},
    {64, M, "C7 F8 10 00 00 00", 6, "xbegin 00001016h"},
    {64, M, "66 C7 F8 10 00", 5, "xbegin 1015h"},
    {64, M, "C6 F8 05", 3, "xabort 05h"},
    {64, M, "66 E8 10 00 00 00", 6, "call 00001016h"},
    {64, M, "66 E9 10 00 00 00", 6, "jmp 00001016h"},
    {64, M, "66 74 10", 3, "je 00001013h"},
    {64, M, "66 0F 84 10 00 00 00", 7, "je 00001017h"},
    {32, M, "66 E8 10 00", 4, "call 00001014h"},
    {64, M, "8D C0", -1, "??? "},
    {64, M, "48 66 89 C0", 4, "mov ax, ax"},
    {64, M, "40 66 88 E0", 4, "mov al, ah"},
    {64, M, "48 41 89 C0", 4, "mov r8d, eax"},
    {16, M, "0F 38 DC C1", -1, "??? "},
    {16, M, "66 0F 38 DC C1", 5, "aesenc xmm0, xmm1"},
    {16, M, "0F 58 C1", 3, "addps xmm0, xmm1"},
    {16, M, "66 0F 58 C1", 4, "addpd xmm0, xmm1"},
    {16, M, "66 0F 73 D8 01", 5, "psrldq xmm0, 01h"},
    {16, M, "0F 73 D8 01", -1, "??? "},
    {16, M, "0F 15 C1", 3, "unpckhps xmm0, xmm1"},
    {16, M, "66 0F 15 C1", 4, "unpckhpd xmm0, xmm1"},
};

// Branch targets are the runtime address plus the length plus the displacement. C7 F8 10 00 00 00
// is 6 bytes, so 0x1000 + 6 + 0x10 = 0x1016, while 66 C7 F8 10 00 keeps a 16-bit offset in 5 bytes
// and gives 1015h.
TEST(ModernLegacy, TextsAndLengths) {
  CheckVectors(kModernForms, 0x1000);
  for (const Vector& v : kModernForms) {
    const std::vector<uint8_t> code = Bytes(v.hex);
    // DecodeLength with the same options must return the same value, -1 included for rejected
    // forms.
    EXPECT_EQ(DecodeLength(code.data(), static_cast<uint32_t>(code.size()), v.mode, M, nullptr), v.result)
        << "mode " << v.mode << " bytes " << v.hex;
    // Cut by one byte, a decoded form is out of block.
    if (v.result > 0) {
      const Decoded d = Decode(v.mode, v.hex, M, 0x1000, static_cast<uint32_t>(v.result - 1));
      EXPECT_EQ(d.result, DECODE_OUT_OF_BLOCK) << "bytes " << v.hex;
    }
  }
}

// AT&T appends a size suffix to adcx and movbe and reverses the operands. The bare Intel syntax
// drops ptr, the short one abbreviates the size to q, and NUMBER_PREFIX_0X writes the immediate as
// 0x05.
TEST(ModernLegacy, AttAndOtherSyntaxes) {
  CheckVectors(
      {
          {64, M | SYNTAX_ATT, "66 0F 38 F6 C1", 5, "adcxl %ecx, %eax"},
          {64, M | SYNTAX_ATT, "0F 38 CB 01", 4, "sha256rnds2 (%rcx), %xmm0"},
          {64, M | SYNTAX_ATT, "48 0F C7 29", 4, "xsaves64 (%rcx)"},
          {64, M | SYNTAX_ATT, "66 0F 3A CF C1 05", 6, "gf2p8affineinvqb $05h, %xmm1, %xmm0"},
          {64, M | SYNTAX_ATT, "48 0F 38 F1 01", 5, "movbeq %rax, (%rcx)"},
          {64, M | SYNTAX_INTEL_BARE, "66 0F AE 31", 4, "clwb byte [rcx]"},
          {64, M | SYNTAX_INTEL_SHORT, "F3 0F 01 29", 4, "rstorssp q [rcx]"},
          {64, M | NUMBER_PREFIX_0X, "C6 F8 05", 3, "xabort 0x05"},
      },
      0x1000);
}

// The same bytes without DECODE_MODERN: what the default decoder has always given.
TEST(ModernLegacy, DefaultDecoderUnchanged) {
  // Several of these differ from the modern results: 8D C0 is accepted as lea, and 66 E8 takes a
  // 16-bit displacement (4 bytes, target 1014h). 40 66 88 E0 keeps the REX byte and reads spl, and
  // 0F 38 DC in 16-bit code needs no 66.
  CheckVectors(
      {
          {64, 0, "F3 0F BC C1", 4, "bsf eax, ecx"},
          {32, 0, "0F B8 C1", 3, "popcnt eax, ecx"},
          {64, 0, "0F C7 F0", 3, "vmptrld eax"},
          {64, 0, "0F C7 21", -1, "??? qword ptr [rcx]"},
          {64, 0, "F3 0F 1E FA", 4, "hint_nop edx"},
          {64, 0, "0F 0D 09", 3, "nop dword ptr [rcx]"},
          {64, 0, "0F 01 EE", -1, "??? "},
          {32, 0, "0F 37", -1, "??? "},
          {64, 0, "C7 F8 10 00 00 00", -1, "??? "},
          {64, 0, "66 E8 10 00 00 00", 4, "call 00001014h"},
          {64, 0, "8D C0", 2, "lea eax, eax"},
          {64, 0, "40 66 88 E0", 4, "mov al, spl"},
          {16, 0, "0F 38 DC C1", 4, "aesenc xmm0, xmm1"},
          {16, 0, "0F 15 C1", 3, "unpckhpd xmm0, xmm1"},
      },
      0x1000);
}

TEST(ModernLegacy, Records) {
  {
    // The 66 is part of adcx's opcode, so the prefix is mandatory and Reserved stays 0. ModRM C1
    // gives eax (index 0), read and written, and a 32-bit ecx (index 1).
    const Decoded d = Decode(64, "66 0F 38 F6 C1", M);  // adcx eax, ecx
    EXPECT_EQ(d->Instruction.CategoryCode, SET_GENERAL + KIND_ARITH);
    EXPECT_EQ(d->Instruction.OpcodeValue, 0x0F38F6u);
    EXPECT_EQ(d->Instruction.Flags.CF, FX_TESTED | FX_MODIFIED);  // adcx adds CF in
    // OF stays 0 because adcx records no effect on it.
    EXPECT_EQ(d->Instruction.Flags.OF, 0);
    EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0);
    EXPECT_EQ(d->Operand1.Access, ACCESS_READ | ACCESS_WRITE);
    EXPECT_EQ(d->Operand2.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT1);
    EXPECT_EQ(d->Operand2.Size, 32u);
    EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_MANDATORY);
    EXPECT_EQ(d->Prefixes.Reserved, 0u);
  }
  {
    // Without REX.W or 66 the rdrand destination is 32 bits and only written.
    const Decoded d = Decode(64, "0F C7 F0", M);  // rdrand eax
    EXPECT_EQ(d->Operand1.Access, ACCESS_WRITE);
    EXPECT_EQ(d->Operand1.Size, 32u);
    EXPECT_EQ(d->Instruction.Flags.CF, FX_MODIFIED);
    EXPECT_EQ(d->Instruction.Flags.ZF, FX_RESET);
  }
  {
    // F3 selects tzcnt rather than the default bsf, so Rep is marked mandatory, and the memory
    // base is rcx, register index 1.
    const Decoded d = Decode(64, "F3 0F BC 01", M);  // tzcnt eax, dword ptr [rcx]
    EXPECT_EQ(d->Prefixes.Rep, PFX_MANDATORY);
    EXPECT_EQ(d->Operand2.Kind & ARG_MEMORY, ARG_MEMORY);
    EXPECT_EQ(d->Operand2.Size, 32u);
    EXPECT_EQ(d->Operand2.Memory.Base, REG_BIT1);
  }
  {
    // In 64-bit modern decoding 66 does not shorten the near jump: the 32-bit displacement stays
    // and the target is 0x1000 + 6 + 0x10.
    const Decoded d = Decode(64, "66 E9 10 00 00 00", M, 0x1000);  // the 66 prefix is ignored
    EXPECT_EQ(d->Instruction.TargetAddress, 0x1016u);
    EXPECT_EQ(d->Instruction.BranchKind, BRANCH_JMP);
    EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_IGNORED);
  }
  {
    // F0 FF is -16 as a 16-bit offset, so 0x12340 + 5 - 16 = 0x12335. Only the low 16 bits remain,
    // giving 0x2335.
    const Decoded d = Decode(64, "66 C7 F8 F0 FF", M, 0x12340);  // xbegin keeps its 16-bit offset
    EXPECT_EQ(d.result, 5);
    EXPECT_EQ(d->Instruction.TargetAddress, 0x2335u);
    EXPECT_EQ(d->Operand1.Kind, ARG_CONSTANT + ARG_RELATIVE);
  }
  {
    // 48 is followed by 41, so only 41's bits apply: W is 0 and the move stays 32-bit, and B is 1
    // so rm 0 becomes r8d.
    const Decoded d = Decode(64, "48 41 89 C0", M);  // the last REX byte counts alone
    EXPECT_EQ(d->Prefixes.Rex.W, 0);
    EXPECT_EQ(d->Prefixes.Rex.B, 1);
    EXPECT_EQ(d->Operand1.Size, 32u);
  }
}

}  // namespace
