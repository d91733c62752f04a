// AMD's extensions under DECODE_MODERN (XOP, TBM, LWP, 3DNow!, the SVM, SEV-SNP and cache instructions of
// 0F 01) and AMD's processor rules under DECODE_AMD (66 on near branches of 64-bit code, SSE4A where Intel
// decodes the bytes otherwise, prefetch names): the generated vectors of the whole XOP and 3DNow! spaces
// (tests/vectors), the record of each family, the texts of the four syntaxes, the rejections, and the
// default and Intel-mode decoders left as they were.
#include <cstring>

#include "harness.h"
#include "invariants.h"
#include "layout_check.h"

using namespace x86dec_test;

namespace {

constexpr uint64_t M = DECODE_MODERN;
constexpr uint64_t A = DECODE_MODERN | DECODE_AMD;

// ---- The generated vectors (tests/vectors) ------------------------------------------------------------
TEST(Xop, VectorsOf64BitCode) { CheckVectorFile("xop64.txt"); }
TEST(Xop, VectorsOf32BitCode) { CheckVectorFile("xop32.txt"); }
TEST(ThreeDNow, VectorsOfEverySuffix) { CheckVectorFile("3dnow.txt"); }

// Every vector of the files, at every limit, with and without DECODE_AMD: the properties every decode
// keeps (DecodeLength agrees with DecodeInstruction, the record is sound), and each layout confirmed by
// patching its displacement and immediate.
TEST(Amd, VectorsKeepTheInvariants) {
  int failures = 0;
  for (const char* name : {"xop64.txt", "xop32.txt", "3dnow.txt"}) {
    std::ifstream in(std::string(X86DEC_VECTORS_DIR) + "/" + name);
    ASSERT_TRUE(in) << name;
    std::string line;
    while (std::getline(in, line) && failures < 10) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      uint32_t mode = 0;
      std::string hex;
      fields >> mode >> hex;
      std::vector<uint8_t> code = Bytes(hex.c_str());
      code.resize(code.size() + 16, 0x90);
      for (const uint64_t options : {M, A}) {
        for (uint32_t limit = 0; limit <= code.size() - 16; ++limit) {
          x86dec_check::Input input;
          input.code = code.data();
          input.mode = mode;
          input.options = options;
          input.limit = limit;
          std::string e = x86dec_check::CheckDecode(input);
          if (e.empty() && limit == 0) {
            InstructionLayout l;
            const int32_t length = DecodeLength(code.data(), 0, mode, options, &l);
            e = x86dec_check::ConfirmByPatching(code.data(), length, mode, 0x401000, l, options);
          }
          if (!e.empty()) {
            ++failures;
            ADD_FAILURE() << name << ": " << line << " limit " << limit << ": " << e;
          }
        }
      }
    }
  }
}

// ---- Texts ------------------------------------------------------------------------------------------------
TEST(Amd, TextsOfTheFourSyntaxes) {
  CheckVectors({
      // XOP: is4 operands in both orders (W), counts from vvvv or r/m (W), vpcom's predicate as immediate.
      {64, M, "8F E8 78 A2 40 10 30", 7, "vpcmov xmm0, xmm0, dqword ptr [rax+10h], xmm3"},
      {64, M | SYNTAX_ATT, "8F E8 78 A2 40 10 30", 7, "vpcmov %xmm3, 10h(%rax), %xmm0, %xmm0"},
      {64, M, "8F E8 F4 A2 40 10 30", 7, "vpcmov ymm0, ymm1, ymm3, ymmword ptr [rax+10h]"},
      {64, M | SYNTAX_INTEL_SHORT, "8F E8 F4 A2 40 10 30", 7, "vpcmov ymm0, ymm1, ymm3, y [rax+10h]"},
      {64, M | SYNTAX_INTEL_BARE, "8F E8 F4 A2 40 10 30", 7, "vpcmov ymm0, ymm1, ymm3, ymmword [rax+10h]"},
      {64, M, "8F E9 F8 90 4C 24 08", 7, "vprotb xmm1, xmm0, dqword ptr [rsp+08h]"},
      {64, M | SYNTAX_ATT, "8F E9 F8 90 4C 24 08", 7, "vprotb 08h(%rsp), %xmm0, %xmm1"},
      {64, M, "8F E9 78 90 4C 24 08", 7, "vprotb xmm1, dqword ptr [rsp+08h], xmm0"},
      {64, M, "8F E8 78 C0 C1 05", 6, "vprotb xmm0, xmm1, 05h"},
      {64, M, "8F E8 78 CC C1 05", 6, "vpcomb xmm0, xmm0, xmm1, 05h"},
      {64, M | SYNTAX_ATT | NUMBER_PREFIX_0X, "8F E8 78 CC C1 05", 6, "vpcomb $0x05, %xmm1, %xmm0, %xmm0"},
      // R and B set (stored inverted): xmm9 and r12; the is4 register xmm10 (bit 7 of the immediate counts).
      {64, M, "8F 48 60 8E 4C 24 08 A0", 8, "vpmacssdd xmm9, xmm3, dqword ptr [r12+08h], xmm10"},
      {32, M, "8F 48 60 8E 4C 24 08 A0", 8, "vpmacssdd xmm1, xmm3, dqword ptr [esp+08h], xmm2"},
      {64, M, "8F E9 7C 80 C1", 5, "vfrczps ymm0, ymm1"},
      {64, M, "8F E9 78 82 01", 5, "vfrczss xmm0, dword ptr [rcx]"},
      {64, M, "8F E9 78 C1 C1", 5, "vphaddbw xmm0, xmm1"},
      // TBM and LWP: general registers, W1 64-bit ones in 64-bit code, a 32-bit immediate in map 0A.
      {64, M, "8F EA F8 10 C1 01 02 03 04", 9, "bextr rax, rcx, 04030201h"},
      {64, M | SYNTAX_ATT | NUMBER_PREFIX_0X, "8F EA F8 10 C1 01 02 03 04", 9,
       "bextrq $0x04030201, %rcx, %rax"},
      {32, M, "8F EA F8 10 C1 01 02 03 04", 9, "bextr eax, ecx, 04030201h"},
      {64, M, "8F E9 F8 01 C9", 5, "blcfill rax, rcx"},
      {64, M, "8F E9 70 02 31", 5, "blci ecx, dword ptr [rcx]"},
      {64, M, "8F E9 78 12 C1", 5, "llwpcb ecx"},
      {64, M, "8F E9 F8 12 C9", 5, "slwpcb rcx"},
      {64, M, "8F EA 50 12 01 10 00 00 00", 9, "lwpins ebp, dword ptr [rcx], 00000010h"},
      {64, M, "8F EA D0 12 C9 10 00 00 00", 9, "lwpval rbp, ecx, 00000010h"},
      // 3DNow!: the suffix after the displacement.
      {64, M, "0F 0F 40 10 9E", 5, "pfadd mm0, qword ptr [rax+10h]"},
      {64, M | SYNTAX_ATT, "0F 0F 40 10 9E", 5, "pfaddq 10h(%rax), %mm0"},
      {32, M, "0F 0F 04 25 00 00 00 00 BF", 9, "pavgusb mm0, qword ptr [00000000h]"},
      {16, M, "0F 0F C1 BB", 4, "pswapd mm0, mm1"},
      // AMD's 0F 01 members.
      {64, M, "0F 01 FA", 3, "monitorx "},
      {64, M, "0F 01 FB", 3, "mwaitx "},
      {64, M, "0F 01 FC", 3, "clzero "},
      {64, M, "0F 01 FD", 3, "rdpru "},
      {64, M, "0F 01 FE", 3, "invlpgb "},
      {64, M, "0F 01 FF", 3, "tlbsync "},
      {64, M, "F3 0F 01 FA", 4, "mcommit "},
      {64, M, "F2 0F 01 FF", 4, "pvalidate "},
      {32, M, "F2 0F 01 FF", 4, "pvalidate "},
      {64, M, "F3 0F 01 FE", 4, "rmpadjust "},
      {64, M, "F2 0F 01 FE", 4, "rmpupdate "},
      {64, M, "F3 0F 01 FF", 4, "psmash "},
      {64, M, "0F 01 D8", 3, "vmrun "},
      // DECODE_AMD: SSE4A where Intel decodes the bytes otherwise.
      {64, A, "66 0F 78 C1 04 02", 6, "extrq xmm1, 04h, 02h"},
      {64, A | SYNTAX_ATT, "66 0F 78 C1 04 02", 6, "extrq $02h, $04h, %xmm1"},
      {64, A, "66 0F 79 C1", 4, "extrq xmm0, xmm1"},
      {64, A, "F2 0F 78 C1 04 02", 6, "insertq xmm0, xmm1, 04h, 02h"},
      {64, A | SYNTAX_ATT | NUMBER_PREFIX_0X, "F2 0F 78 C1 04 02", 6, "insertq $0x02, $0x04, %xmm1, %xmm0"},
      {64, A, "F2 0F 79 C1", 4, "insertq xmm0, xmm1"},
      {64, A, "F3 0F 2B 00", 4, "movntss dword ptr [rax], xmm0"},
      {64, A, "F2 0F 2B 00", 4, "movntsd qword ptr [rax], xmm0"},
      {64, A, "0F 2B 00", 3, "movntps dqword ptr [rax], xmm0"},
      {64, A, "0F 78 C1", 3, "vmread rcx, rax"},
      {64, A, "0F 0D 10", 3, "prefetch byte ptr [rax]"},
      {64, A, "0F 0D 08", 3, "prefetchw byte ptr [rax]"},
  });
}

// DECODE_AMD: 66 gives a near branch of 64-bit code a 16-bit offset and a 16-bit target, as the default
// decoder does; DECODE_MODERN alone keeps Intel's reading (66 ignored).
TEST(Amd, NearBranchesOf64BitCode) {
  CheckVectors(
      {
          {64, A, "66 E8 10 00", 4, "call 00001014h"},
          {64, A, "66 E9 10 00", 4, "jmp 1014h"},
          {64, A, "66 0F 84 10 00", 5, "je 1015h"},
          {64, A, "66 EB 10", 3, "jmp 00001013h"},
          {64, A, "E8 10 00 00 00", 5, "call 00401015h"},
          {32, A, "66 E8 10 00", 4, "call 00001014h"},
          {64, M, "66 E8 10 00 00 00", 6, "call 00401016h"},
          {64, M, "66 0F 84 10 00 00 00", 7, "je 00401017h"},
          {64, DECODE_AMD, "66 E8 10 00", 4, "call 00001014h"},  // the default decoder
      },
      0x401000);
}

// vpermil2ps, vpermil2pd (VEX 0F 3A 48, 49 with 66): four registers as FMA4's (W1 puts the r/m operand
// last), the is4 register in bits 7-4 of the immediate and the m2z selector in bits 3-0 as a fifth operand,
// written as objdump, LLVM and Zydis write it; AT&T reverses all five.
TEST(Amd, PermuteTwoSourcesOfAmdsVexForms) {
  CheckVectors({
      {64, M, "C4 E3 71 48 C3 42", 6, "vpermil2ps xmm0, xmm1, xmm3, xmm4, 02h"},
      {64, M | SYNTAX_ATT | NUMBER_PREFIX_0X, "C4 E3 71 48 C3 42", 6,
       "vpermil2ps $0x02, %xmm4, %xmm3, %xmm1, %xmm0"},
      {64, M, "C4 E3 F1 48 C3 4F", 6, "vpermil2ps xmm0, xmm1, xmm4, xmm3, 0Fh"},
      {64, M, "C4 E3 F5 49 04 24 33", 7, "vpermil2pd ymm0, ymm1, ymm3, ymmword ptr [rsp], 03h"},
      {64, M | SYNTAX_ATT, "C4 E3 F5 49 04 24 33", 7, "vpermil2pd $03h, (%rsp), %ymm3, %ymm1, %ymm0"},
      {64, M, "C4 E3 75 49 44 24 08 F1", 8, "vpermil2pd ymm0, ymm1, ymmword ptr [rsp+08h], ymm15, 01h"},
      {64, M | SYNTAX_ATT, "C4 E3 75 49 44 24 08 F1", 8, "vpermil2pd $01h, %ymm15, 08h(%rsp), %ymm1, %ymm0"},
      {64, M | SYNTAX_INTEL_SHORT, "C4 63 31 48 C3 42", 6, "vpermil2ps xmm8, xmm9, xmm3, xmm4, 02h"},
      // Outside 64-bit code bit 7 of the immediate is ignored (xmm7, not xmm15), as are R, X, B.
      {32, M, "C4 E3 71 48 C3 FF", 6, "vpermil2ps xmm0, xmm1, xmm3, xmm7, 0Fh"},
      {32, M, "C4 E3 CD 48 CC C9", 6, "vpermil2ps ymm1, ymm6, ymm4, ymm4, 09h"},
      // 66 only (pp 1); not without DECODE_MODERN.
      {64, M, "C4 E3 70 48 C3 42", -1, "??? "},
      {64, M, "C4 E3 73 49 C3 42", -1, "??? "},
      {64, 0, "C4 E3 71 48 C3 42", -1, "??? "},
  });
  const Decoded d = Decode(64, "C4 E3 F5 49 04 24 33", M);
  ASSERT_EQ(d.result, 7);
  EXPECT_EQ(d->Instruction.OpcodeValue, 0x0F3A49u);
  EXPECT_EQ(d->Instruction.ImmediateValue, 0x33u);  // the whole byte: register and selector
  EXPECT_EQ(d->Instruction.CategoryCode, SET_AVX + KIND_SHUFFLE);
  EXPECT_EQ(VECTOR_MAP(d->Prefixes.Reserved), 3u);
  EXPECT_EQ(VECTOR_LENGTH(d->Prefixes.Reserved), 256u);
  EXPECT_EQ(VECTOR_W(d->Prefixes.Reserved), 1u);
  EXPECT_EQ(d->Operand1.Access, ACCESS_WRITE);
  EXPECT_EQ(d->Operand2.Size, 256u);
}

// Where the two vendors' processors read the same bytes differently: each case under DECODE_MODERN
// (Intel's reading) and DECODE_MODERN + DECODE_AMD (AMD's); the default decoder keeps its own.
TEST(Amd, VendorReadingsOfLegacyForms) {
  CheckVectors({
      // REX.W on a far pointer: m16:64 on Intel's, ignored on AMD's (m16:32, a 32-bit destination).
      {64, M, "48 FF 18", 3, "call far tbyte ptr [rax]"},
      {64, M | SYNTAX_ATT, "48 FF 18", 3, "lcallq *(%rax)"},
      {64, A, "48 FF 18", 3, "call far fword ptr [rax]"},
      {64, A | SYNTAX_ATT, "48 FF 18", 3, "lcall *(%rax)"},
      {64, M, "48 FF 28", 3, "jmp far tbyte ptr [rax]"},
      {64, A, "48 FF 28", 3, "jmp far fword ptr [rax]"},
      {64, 0, "48 FF 18", 3, "call far fword ptr [rax]"},
      {64, M, "FF 18", 2, "call far fword ptr [rax]"},
      {64, M, "48 0F B2 00", 4, "lss rax, tbyte ptr [rax]"},
      {64, M | SYNTAX_ATT, "48 0F B2 00", 4, "lssq (%rax), %rax"},
      {64, A, "48 0F B2 00", 4, "lss eax, fword ptr [rax]"},
      {64, M, "4C 0F B4 08", 4, "lfs r9, tbyte ptr [rax]"},
      {64, A, "4C 0F B4 08", 4, "lfs r9d, fword ptr [rax]"},
      {64, A, "48 0F B5 00", 4, "lgs eax, fword ptr [rax]"},
      {64, 0, "48 0F B2 00", 4, "lss rax, qword ptr [rax]"},
      // syscall and sysret: 64-bit code only on Intel's, every mode on AMD's.
      {32, M, "0F 05", -1, "??? "},
      {32, A, "0F 05", 2, "syscall "},
      {16, A, "0F 07", 2, "sysret "},
      {32, 0, "0F 05", -1, "??? "},
      {64, A, "0F 05", 2, "syscall "},
      // sysenter and sysexit: undefined in 64-bit code on AMD's.
      {64, A, "0F 34", -1, "??? "},
      {64, A, "48 0F 35", -1, "??? "},
      {32, A, "0F 34", 2, "sysenter "},
      {64, M, "0F 34", 2, "sysenter "},
      {64, 0, "0F 35", 2, "sysexit "},
      // 66 on a near ret or an indirect call / jmp of 64-bit code: ignored on Intel's, 16 bits on AMD's.
      {64, M, "66 FF D0", 3, "call rax"},
      {64, A, "66 FF D0", 3, "call ax"},
      {64, A | SYNTAX_ATT, "66 FF D0", 3, "callw *%ax"},
      {64, M, "66 FF 20", 3, "jmp qword ptr [rax]"},
      {64, A, "66 FF 20", 3, "jmp word ptr [rax]"},
      {64, A, "66 48 FF 10", 4, "call qword ptr [rax]"},  // REX.W wins
      {64, A, "66 C3", 2, "ret "},
      {64, A, "66 C2 08 00", 4, "ret 0008h"},
      {64, 0, "66 FF D0", 3, "call rax"},
  });
}

TEST(Amd, VendorReadingsInTheRecord) {
  // The far pointer's size: 80 bits (m16:64), 48 (m16:32).
  EXPECT_EQ(Decode(64, "48 FF 18", M)->Operand1.Size, 80u);
  EXPECT_EQ(Decode(64, "48 FF 18", A)->Operand1.Size, 48u);
  EXPECT_EQ(Decode(64, "48 0F B2 00", M)->Operand2.Size, 80u);
  const Decoded lss = Decode(64, "48 0F B2 00", A);
  EXPECT_EQ(lss->Operand2.Size, 48u);
  EXPECT_EQ(lss->Operand1.Size, 32u);
  // 66 on ret of 64-bit code: ignored by Intel's (the prefix turns PFX_IGNORED); AMD's pop a 16-bit return
  // address (the stack slot's size).
  const Decoded intelRet = Decode(64, "66 C3", M);
  EXPECT_EQ(intelRet->Prefixes.OperandSizePrefix, PFX_IGNORED);
  const Decoded amdRet = Decode(64, "66 C3", A);
  EXPECT_EQ(amdRet->Prefixes.OperandSizePrefix, PFX_USED);
  EXPECT_EQ(amdRet->Operand2.Size, 16u);
  EXPECT_EQ(Decode(64, "66 C3", 0)->Prefixes.OperandSizePrefix, PFX_USED);  // the default decoder
  EXPECT_EQ(Decode(64, "66 FF 10", M)->Prefixes.OperandSizePrefix, PFX_IGNORED);
  const Decoded amdCall = Decode(64, "66 FF 10", A);
  EXPECT_EQ(amdCall->Prefixes.OperandSizePrefix, PFX_USED);
  EXPECT_EQ(amdCall->Operand1.Size, 16u);
  // syscall outside 64-bit code on AMD's keeps the return address in ecx.
  const Decoded syscall = Decode(32, "0F 05", A);
  EXPECT_EQ(syscall->Operand1.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT1);
  EXPECT_EQ(syscall->Operand1.Size, 32u);
}

// The one-byte and 0F maps under both vendors' readings, after the prefixes whose readings differ (66, REX.W,
// both): every decode keeps the invariants (DecodeLength agrees with DecodeInstruction at every limit, the
// record is sound), and the layout is confirmed by patching.
TEST(Amd, BothReadingsOfTheLegacyMapsKeepTheInvariants) {
  int failures = 0;
  const char* const prefixes[] = {"", "66", "48", "66 48", "F3", "F2"};
  for (const uint32_t mode : {16u, 32u, 64u}) {
    for (const char* prefix : prefixes) {
      if (mode != 64 && std::strchr(prefix, '4')) continue;
      for (int twoByte = 0; twoByte < 2; ++twoByte) {
        for (int opcode = 0; opcode < 256 && failures < 10; ++opcode) {
          std::vector<uint8_t> code = Bytes(prefix);
          if (twoByte) code.push_back(0x0F);
          code.push_back(static_cast<uint8_t>(opcode));
          for (const uint8_t tail : {0x18, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0})
            code.push_back(tail);
          const size_t size = code.size();
          code.resize(size + 16, 0x90);
          for (const uint64_t options : {M, A}) {
            for (uint32_t limit = 0; limit <= size; ++limit) {
              x86dec_check::Input input;
              input.code = code.data();
              input.mode = mode;
              input.options = options;
              input.limit = limit;
              std::string e = x86dec_check::CheckDecode(input);
              if (e.empty() && limit == 0) {
                InstructionLayout l;
                const int32_t length = DecodeLength(code.data(), 0, mode, options, &l);
                if (length > 0)
                  e = x86dec_check::ConfirmByPatching(code.data(), length, mode, 0x401000, l, options);
              }
              if (!e.empty()) {
                ++failures;
                ADD_FAILURE() << "mode " << mode << " options " << std::hex << options << " prefix \""
                              << prefix << "\" opcode " << (twoByte ? "0F " : "") << opcode << " limit "
                              << std::dec << limit << ": " << e;
                break;
              }
            }
          }
        }
      }
    }
  }
}

// ---- Rejections -------------------------------------------------------------------------------------------
TEST(Amd, RejectionsFollowAmdsManual) {
  CheckVectors({
      // XOP: no 66, F2, F3, lock or REX before it; maps other than 8, 9, 0A; pp other than 0; L1 where only
      // 128 bits exist; an unused vvvv other than 1111; TBM groups' undefined members.
      {64, M, "66 8F E8 78 A2 C1 30", -1, "??? "},
      {64, M, "F3 8F E8 78 A2 C1 30", -1, "??? "},
      {64, M, "F0 8F E8 78 A2 C1 30", -1, "??? "},
      {64, M, "40 8F E8 78 A2 C1 30", -1, "??? "},
      {64, M, "8F EB 78 A2 C1 30", -1, "??? "},
      {64, M, "8F FF 78 A2 C1 30", -1, "??? "},
      {64, M, "8F E8 79 A2 C1 30", -1, "??? "},
      {64, M, "8F E8 7C A3 C1 30", -1, "??? "},
      {64, M, "8F E9 70 80 C1", -1, "??? "},
      {64, M, "8F E9 78 01 C1", -1, "??? "},
      {64, M, "8F E9 78 02 D1", -1, "??? "},
      {64, M, "8F EA 7C 10 C1 01 02 03 04", -1, "??? "},
      {64, M, "8F E9 78 12 01", -1, "??? "},  // llwpcb takes a register
      {32, M, "8F E9 F8 12 C9", 5, "slwpcb ecx"},
      // 8F /0 stays pop; a map select below 8 with another reg stays undefined.
      {64, M, "8F C0", 2, "pop rax"},
      {64, M, "8F 20", -1, "??? "},
      {32, M, "8F 04 24", 3, "pop dword ptr [esp]"},
      // 3DNow!: an undefined suffix, once the whole instruction is read.
      {64, M, "0F 0F C1 00", -1, "??? "},
      {64, M, "0F 0F C1 86", -1, "??? "},
      // AMD's 0F 01 members: the SEV-SNP table updates in 64-bit code only; no 66.
      {32, M, "F3 0F 01 FE", -1, "??? "},
      {32, M, "F2 0F 01 FE", -1, "??? "},
      {32, M, "F3 0F 01 FF", -1, "??? "},
      {64, M, "66 0F 01 FC", -1, "??? "},
      // SSE4A: register forms only; extrq with immediates has ModRM.reg 0.
      {64, A, "66 0F 78 C9 04 02", -1, "??? "},
      {64, A, "66 0F 78 01 04 02", -1, "??? "},
      {64, A, "F2 0F 79 01", -1, "??? "},
      {64, A, "F3 0F 2B C0", -1, "??? "},
  });
}

// ---- Without the options, nothing changes --------------------------------------------------------------
TEST(Amd, DefaultAndIntelModeDecodersUnchanged) {
  CheckVectors({
      {64, 0, "8F E8 78 A2 C1 30", -1, "??? "},
      {64, 0, "0F 0F C1 9E", -1, "??? "},
      {64, 0, "0F 01 FC", -1, "??? "},
      {64, DECODE_AMD, "8F E8 78 A2 C1 30", -1, "??? "},  // DECODE_AMD alone changes nothing
      // DECODE_MODERN without DECODE_AMD: Intel's readings of the bytes SSE4A and AMD's branches reuse.
      {64, M, "66 0F 78 C1", 4, "vmread rcx, rax"},
      {64, M, "F2 0F 79 C1", 4, "vmwrite rax, rcx"},
      {64, M, "F3 0F 2B 00", 4, "movntps dqword ptr [rax], xmm0"},
      {64, M, "0F 0D 10", 3, "prefetchwt1 byte ptr [rax]"},
  });
}

// ---- The record -------------------------------------------------------------------------------------------
TEST(Amd, RecordOfAnXopInstruction) {
  // vpcmov ymm0, ymm5, ymm3, [rax]: map 8, W1, L1, vvvv 5.
  const Decoded d = Decode(64, "8F E8 D4 A2 00 30", M);
  ASSERT_EQ(d.result, 6);
  const uint32_t v = d->Prefixes.Reserved;
  EXPECT_EQ(VECTOR_ENCODING(v), ENCODING_XOP);
  EXPECT_EQ(VECTOR_MAP(v), 8u);
  EXPECT_EQ(VECTOR_LENGTH(v), 256u);
  EXPECT_EQ(VECTOR_W(v), 1u);
  EXPECT_EQ(VECTOR_VVVV(v), 5u);
  EXPECT_EQ(VECTOR_VVVV_USED(v), 1u);
  EXPECT_EQ(d->Instruction.OpcodeValue, 0x08A2u);
  EXPECT_EQ(d->Instruction.CategoryCode, SET_AMD + KIND_LOGIC);
  EXPECT_STREQ(d->Text, "vpcmov ymm0, ymm5, ymm3, ymmword ptr [rax]");

  const Decoded t = Decode(64, "8F EA F8 10 C1 01 02 03 04", M);
  EXPECT_EQ(t->Instruction.OpcodeValue, 0x0A10u);
  EXPECT_EQ(t->Instruction.ImmediateValue, 0x04030201u);
  EXPECT_EQ(VECTOR_MAP(t->Prefixes.Reserved), 10u);
  EXPECT_EQ(t->Instruction.Flags.ZF, FX_MODIFIED);
}

TEST(Amd, RecordOf3DNowAndSse4a) {
  const Decoded d = Decode(64, "0F 0F 40 10 B4", M);
  ASSERT_EQ(d.result, 5);
  EXPECT_EQ(d->Instruction.OpcodeValue, 0x0F0FB4u);
  EXPECT_EQ(d->Instruction.CategoryCode, SET_AMD + KIND_ARITH);
  EXPECT_EQ(d->Prefixes.Reserved, 0u);
  EXPECT_EQ(d->Instruction.ImmediateValue, 0u);  // the suffix is the opcode, not a value

  const Decoded e = Decode(64, "F2 0F 78 C1 04 02", A);
  ASSERT_EQ(e.result, 6);
  EXPECT_EQ(e->Instruction.CategoryCode, SET_AMD + KIND_BITBYTE);
  EXPECT_EQ(e->Instruction.ImmediateValue, 0x0204u);  // length, then index
  EXPECT_EQ(e->Prefixes.Repne, PFX_MANDATORY);
}

// ---- Limits and DecodeLength --------------------------------------------------------------------------
TEST(Amd, CutInstructionsAndDecodeLength) {
  struct Case {
    uint32_t mode;
    uint64_t options;
    const char* hex;
    int32_t length;
  };
  const Case cases[] = {
      {64, M, "8F E8 78 A2 40 10 30", 7},
      {32, M, "8F EA F8 10 C1 01 02 03 04", 9},
      {64, M, "0F 0F 04 25 00 00 00 00 BF", 9},
      {64, M, "0F 0F C1 00", -1},
      {64, A, "F2 0F 78 C1 04 02", 6},
      {64, A, "66 0F 78 C9 04 02", -1},
      {64, A, "66 E8 10 00", 4},
      {64, M, "66 E8 10 00 00 00", 6},
      {64, M, "F3 0F 01 FF", 4},
      {32, M, "F3 0F 01 FF", -1},
      {16, M, "8F E9 78 C1 C1", 5},
      {64, M, "8F E9 78 12 01", -1},
      {64, M, "C4 E3 F5 49 44 24 08 33", 8},
      {32, M, "C4 E3 71 48 C3 42", 6},
      {64, M, "C4 E3 71 4A C3 42", 6},  // vblendvps, the neighbour
      {64, A, "0F 34", -1},
      {64, M, "0F 34", 2},
      {32, A, "0F 05", 2},
      {32, M, "0F 05", -1},
      {16, A, "0F 07", 2},
      {32, A, "0F 35", 2},
      {64, A, "66 C2 08 00", 4},
      {64, A, "48 0F B2 00", 4},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> code = Bytes(c.hex);
    for (uint32_t limit = 0; limit <= code.size(); ++limit) {
      const Decoded d = Decode(c.mode, c.hex, c.options, 0, limit);
      const int32_t length = DecodeLength(code.data(), limit, c.mode, c.options, nullptr);
      EXPECT_EQ(length, d.result) << c.hex << " limit " << limit;
      if (limit == 0 || limit == code.size()) {
        EXPECT_EQ(d.result, c.length) << c.hex << " limit " << limit;
      }
    }
  }
}

}  // namespace
