// The record of legacy-encoded instructions under DECODE_MODERN, read as the processor manuals read it:
// operand access, flag effects, memory and stack-slot sizes, register widths and ImplicitRegs. The default
// decoder keeps its own readings (checked at the end).
#include <string>

#include "harness.h"

using namespace x86dec_test;

namespace {

constexpr int kAny = -1;  // a field the row does not check
constexpr uint64_t kRuntime = 0x1000;

struct Reading {
  uint32_t mode;
  const char* hex;
  const char* text;  // Intel text, nullptr: not checked
  const char*
      flags;  // OF SF ZF AF PF CF TF IF DF NT RF: T M R S U P, X tested and modified; nullptr: not checked
  // Each of the three entries lines up with Operand1..3 by index, which is how OperandOf reads
  // them in CheckReadings.
  int access[3];     // ACCESS_* of Operand1..3, kAny: not checked
  int size[3];       // Size of Operand1..3, kAny: not checked
  // This is int64_t so that it can hold both kAny (-1) and an unsigned register mask. It is cast
  // to uint32_t only when it is compared.
  int64_t implicit;  // ImplicitRegs, kAny: not checked
};

// These are shorthand access values for the rows. RW is both bits together, the reading for a
// destination that is also a source.
constexpr int R = ACCESS_READ, W = ACCESS_WRITE, RW = ACCESS_READ | ACCESS_WRITE;
// This builds an expected ImplicitRegs value by ORing the general-register class into a mask of
// REG_BIT* flags. For example, Gpr(REG_BIT0 | REG_BIT2) expects two general registers.
constexpr int64_t Gpr(uint32_t bits) { return REGCLASS_GENERAL | bits; }

// This maps one letter of a Reading.flags string to its FX_* value. 'X' is the combined
// tested-and-modified reading, and any other character, including '-', gives 0.
uint8_t Effect(char c) {
  switch (c) {
    case 'T':
      return FX_TESTED;
    case 'M':
      return FX_MODIFIED;
    case 'R':
      return FX_RESET;
    case 'S':
      return FX_SET;
    case 'U':
      return FX_UNDEFINED;
    case 'P':
      return FX_RESTORED;
    case 'X':
      return FX_TESTED | FX_MODIFIED;
    default:
      return 0;
  }
}

// This renders a FlagEffects as the same eleven-letter string the rows use, in the order OF SF ZF
// AF PF CF TF IF DF NT RF, so one string comparison checks every flag. A value with no letter
// prints as '?', which makes the mismatch visible in the failure message.
std::string Letters(const FlagEffects& f) {
  const uint8_t v[11] = {f.OF, f.SF, f.ZF, f.AF, f.PF, f.CF, f.TF, f.IF, f.DF, f.NT, f.RF};
  std::string s;
  for (uint8_t e : v) {
    char c = '?';
    // A field of 0 matches '-' through Effect's default case. If two letters mapped to the same
    // value, the later one in this string would win.
    for (char l : std::string("-TMRSUPX"))
      if (Effect(l) == e) c = l;
    s += c;
  }
  return s;
}

// Index 0 and 1 pick Operand1 and Operand2. Any other index falls through to Operand3.
const OperandInfo& OperandOf(const DecodeRecord& r, int i) {
  return i == 0 ? r.Operand1 : i == 1 ? r.Operand2 : r.Operand3;
}

// Each row is decoded once with DECODE_MODERN at kRuntime, and only the fields the row does not
// mark kAny or nullptr are compared. The same bytes are then decoded again with TEXT_NONE, and
// everything but the text must come out identical.
void CheckReadings(const std::vector<Reading>& rows) {
  for (const Reading& row : rows) {
    const Decoded d = Decode(row.mode, row.hex, DECODE_MODERN, kRuntime);
    // The failure tag carries the mode, the bytes and the decoded text, so a failing row can be
    // identified without knowing its index.
    const std::string where =
        std::string("mode ") + std::to_string(row.mode) + " bytes " + row.hex + " \"" + d->Text + "\"";
    // ASSERT stops the whole test at the first row that does not decode to a positive length. The
    // rows after it are then not checked.
    ASSERT_GT(d.result, 0) << where;
    if (row.text) {
      EXPECT_STREQ(d->Text, row.text) << where;
    }
    if (row.flags) {
      EXPECT_EQ(Letters(d->Instruction.Flags), row.flags) << where;
    }
    for (int i = 0; i < 3; ++i) {
      // The casts below are needed because the row holds signed ints so it can carry kAny, while
      // the record fields are unsigned.
      if (row.access[i] != kAny) {
        EXPECT_EQ(OperandOf(d.record, i).Access, uint32_t(row.access[i])) << where << " op" << i + 1;
      }
      if (row.size[i] != kAny) {
        EXPECT_EQ(OperandOf(d.record, i).Size, uint32_t(row.size[i])) << where << " op" << i + 1;
      }
    }
    if (row.implicit != kAny) {
      EXPECT_EQ(d->Instruction.ImplicitRegs, uint32_t(row.implicit)) << where;
    }

    // Without a text the fields are the same.
    const Decoded bare = Decode(row.mode, row.hex, DECODE_MODERN | TEXT_NONE, kRuntime);
    // Turning the text off must not change the length.
    EXPECT_EQ(bare.result, d.result) << where;
    // memcmp compares the raw bytes of the whole Instruction record, any padding included, so both
    // decodes must fill it identically.
    EXPECT_EQ(0, std::memcmp(&bare->Instruction, &d->Instruction, sizeof d->Instruction)) << where;
    for (int i = 0; i < 3; ++i) {
      // The operands are compared field by field rather than as raw bytes.
      EXPECT_EQ(OperandOf(bare.record, i).Kind, OperandOf(d.record, i).Kind) << where;
      EXPECT_EQ(OperandOf(bare.record, i).Size, OperandOf(d.record, i).Size) << where;
      EXPECT_EQ(OperandOf(bare.record, i).Access, OperandOf(d.record, i).Access) << where;
    }
  }
}

// This is a two-letter alias of kAny that keeps the rows aligned.
constexpr int A_ = kAny;

// A destination that the instruction also reads is RW, one it only overwrites is W, and a compare
// reads both operands. For example, "31 C0" (xor eax, eax) reads "RMMUMR": OF and CF reset, AF
// undefined, and SF, ZF and PF modified.
TEST(ModernReadings, AccessOfDestinationsThatAreSources) {
  CheckReadings({
      {64, "48 83 C4 10", "add rsp, 10h", "MMMMMM-----", {RW, R, A_}, {64, A_, A_}, A_},
      {64, "31 C0", "xor eax, eax", "RMMUMR-----", {RW, R, A_}, {A_, A_, A_}, A_},
      {64, "83 38 00", nullptr, "MMMMMM-----", {R, R, A_}, {A_, A_, A_}, A_},  // cmp reads only
      {64, "F7 D8", "neg eax", nullptr, {RW, A_, A_}, {A_, A_, A_}, A_},
      {64, "FF 05 00 00 00 00", nullptr, nullptr, {RW, A_, A_}, {32, A_, A_}, A_},  // inc memory
      {64, "48 0F AF D0", "imul rdx, rax", nullptr, {RW, R, A_}, {A_, A_, A_}, A_},
      {64, "48 6B C9 10", nullptr, nullptr, {W, R, A_}, {A_, A_, A_}, A_},  // imul r, r/m, imm: written only
      {64, "87 05 00 00 00 00", nullptr, nullptr, {RW, RW, A_}, {32, 32, A_}, A_},               // xchg
      {64, "F0 0F C1 4F 10", nullptr, nullptr, {RW, RW, A_}, {A_, A_, A_}, A_},                  // xadd
      {64, "F0 0F B1 11", nullptr, nullptr, {RW, R, A_}, {A_, A_, A_}, Gpr(REG_BIT0)},           // cmpxchg
      {64, "0F C7 08", nullptr, nullptr, {RW, RW, A_}, {A_, 64, A_}, Gpr(REG_BIT0 | REG_BIT2)},  // cmpxchg8b
      {64, "0F CA", "bswap edx", nullptr, {RW, A_, A_}, {A_, A_, A_}, A_},
      {64, "0F 94 C0", "sete al", "--T--------", {A_, W, A_}, {A_, 8, A_}, A_},  // setcc: Operand2
      {64, "66 0F FE C1", "paddd xmm0, xmm1", nullptr, {RW, R, A_}, {A_, A_, A_}, A_},
      {64, "66 0F EF C0", "pxor xmm0, xmm0", nullptr, {RW, R, A_}, {A_, A_, A_}, A_},
      {64, "66 0F 3A 0F DA 0F", nullptr, nullptr, {RW, R, R}, {A_, A_, A_}, A_},  // palignr
      {64, "F2 41 0F 2A CE", "cvtsi2sd xmm1, r14d", nullptr, {RW, R, A_}, {A_, A_, A_}, A_},
      {64, "F3 0F 10 C1", "movss xmm0, xmm1", nullptr, {RW, R, A_}, {A_, A_, A_}, A_},  // merges
      {64, "F3 0F 10 00", nullptr, nullptr, {W, R, A_}, {A_, A_, A_}, A_},              // zero-extends a load
      {64, "66 0F 6F C1", "movdqa xmm0, xmm1", nullptr, {W, R, A_}, {A_, A_, A_}, A_},
      {64, "66 0F 70 C1 1B", nullptr, nullptr, {W, R, R}, {A_, A_, A_}, A_},  // pshufd writes only
      {64, "0F F7 C1", nullptr, nullptr, {R, R, A_}, {A_, A_, A_}, A_},       // maskmovq
      {64, "0F 01 20", nullptr, nullptr, {R, W, A_}, {A_, A_, A_}, A_},       // smsw: cr0 read
      {64, "0F 01 30", nullptr, nullptr, {R, W, A_}, {A_, A_, A_}, A_},       // lmsw: cr0 written
      // x87
      {64, "D9 C9", "fxch st(1)", nullptr, {RW, RW, A_}, {A_, A_, A_}, A_},
      {64, "DE C1", "faddp st(1), st(0)", nullptr, {RW, R, A_}, {A_, A_, A_}, A_},
      {64, "D8 0D 00 00 00 00", nullptr, nullptr, {A_, A_, A_}, {A_, 32, A_}, A_},
      {64, "D9 E1", nullptr, nullptr, {RW, A_, A_}, {80, A_, A_}, A_},  // fabs
      {64, "D9 F3", nullptr, nullptr, {R, A_, A_}, {80, A_, A_}, A_},   // fpatan reads st(0)
      {64, "D9 E4", nullptr, nullptr, {A_, A_, A_}, {A_, A_, A_}, A_},  // ftst: no row, no change
  });
}

// A condition marks only the flags it tests. Take "77 00" (above): it tests ZF and CF, so it reads
// "--T--T-----". "7F 00" (greater) reads "TTT" for OF, SF and ZF.
TEST(ModernReadings, FlagsTheManualsName) {
  // For shifts the count is masked to the operand width before the flags are chosen. In "C1 E0
  // 21", 33 & 31 = 1, a one-bit shift, so OF is modified. With REX.W the mask is 63 and 33 bits
  // stay, so OF is undefined. In "C1 E0 20", 32 & 31 = 0, so no flag changes.
  CheckReadings({
      // The flags a condition tests, whatever the form.
      {64, "70 00", nullptr, "T----------", {A_, A_, A_}, {A_, A_, A_}, A_},
      {64, "0F 82 00 00 00 00", nullptr, "-----T-----", {A_, A_, A_}, {A_, A_, A_}, A_},
      {64, "74 1E", nullptr, "--T--------", {A_, A_, A_}, {A_, A_, A_}, A_},
      {64, "77 00", nullptr, "--T--T-----", {A_, A_, A_}, {A_, A_, A_}, A_},
      {64, "0F 98 C0", nullptr, "-T---------", {A_, A_, A_}, {A_, A_, A_}, A_},
      {64, "48 0F 4B C1", nullptr, "----T------", {A_, A_, A_}, {A_, A_, A_}, A_},
      {64, "48 0F 4C C1", nullptr, "TT---------", {A_, A_, A_}, {A_, A_, A_}, A_},
      {32, "7F 00", nullptr, "TTT--------", {A_, A_, A_}, {A_, A_, A_}, A_},
      {64, "E1 FE", nullptr, "--T--------", {A_, A_, A_}, {A_, A_, A_}, A_},  // loope: no row, kept
      // Shifts and rotates by the count: more than one bit, one bit, none.
      {64, "48 C1 EE 03", "shr rsi, 03h", "UMMUMM-----", {RW, R, A_}, {A_, A_, A_}, A_},
      {64, "D3 E0", "shl eax, cl", "UMMUMM-----", {RW, R, A_}, {A_, A_, A_}, A_},
      {64, "D1 E8", nullptr, "MMMUMM-----", {RW, A_, A_}, {A_, A_, A_}, A_},
      {64, "D1 F8", nullptr, "RMMUMM-----", {RW, A_, A_}, {A_, A_, A_}, A_},        // sar by 1 clears OF
      {64, "C1 E0 21", nullptr, "MMMUMM-----", {A_, A_, A_}, {A_, A_, A_}, A_},     // 33 & 31 = 1 bit
      {64, "48 C1 E0 21", nullptr, "UMMUMM-----", {A_, A_, A_}, {A_, A_, A_}, A_},  // 33 bits
      {64, "C1 E0 20", nullptr, "-----------", {A_, A_, A_}, {A_, A_, A_}, A_},     // masked to 0
      {64, "D1 C0", nullptr, "M----M-----", {RW, A_, A_}, {A_, A_, A_}, A_},        // rol by 1
      {64, "D3 D0", nullptr, "U----X-----", {RW, A_, A_}, {A_, A_, A_}, A_},        // rcl: through CF
      {64, "D0 D8", nullptr, "M----X-----", {RW, A_, A_}, {A_, A_, A_}, A_},        // rcr by 1
      // CF or AF as an input.
      {64, "19 C0", "sbb eax, eax", "MMMMMX-----", {RW, R, A_}, {A_, A_, A_}, A_},
      {64, "48 83 D0 00", nullptr, "MMMMMX-----", {RW, R, A_}, {A_, A_, A_}, A_},
      {64, "F5", nullptr, "-----X-----", {A_, A_, A_}, {A_, A_, A_}, A_},
      {32, "27", nullptr, "UMMXMX-----", {A_, A_, A_}, {A_, A_, A_}, A_},
      {32, "37", nullptr, "UUUXUM-----", {A_, A_, A_}, {A_, A_, A_}, A_},
      {32, "D6", nullptr, "-----T-----", {A_, A_, A_}, {A_, A_, A_}, A_},
      {64, "66 0F 38 F6 C1", nullptr, "-----X-----", {RW, R, A_}, {A_, A_, A_}, A_},  // adcx
      // Compares that set flags from vector registers.
      {64, "0F 2E 08", "ucomiss xmm1, dword ptr [rax]", "RRMRMM-----", {R, R, A_}, {128, 32, A_}, A_},
      {64, "0F 2F C8", "comiss xmm1, xmm0", "RRMRMM-----", {R, R, A_}, {A_, A_, A_}, A_},
      {64, "66 0F 2E 08", "ucomisd xmm1, qword ptr [rax]", "RRMRMM-----", {R, R, A_}, {A_, 64, A_}, A_},
      {64, "DB E9", nullptr, "RRMRMM-----", {A_, A_, A_}, {A_, A_, A_}, A_},  // fucomi
      {64, "DF F1", nullptr, "RRMRMM-----", {A_, A_, A_}, {A_, A_, A_}, A_},  // fcomip
      {64, "DA C1", nullptr, "-----T-----", {A_, A_, A_}, {A_, A_, A_}, A_},  // fcmovb
      {64, "DB D9", nullptr, "----T------", {A_, A_, A_}, {A_, A_, A_}, A_},  // fcmovnu
      {64, "66 0F 38 17 C1", "ptest xmm0, xmm1", "RRMRRM-----", {R, R, A_}, {A_, A_, A_}, A_},
      {64, "66 0F 3A 63 C1 1A", nullptr, "MMMRRM-----", {R, R, R}, {A_, A_, A_}, Gpr(REG_BIT1)},
      {64, "66 0F 3A 62 C1 1A", nullptr, "MMMRRM-----", {R, R, R}, {A_, A_, A_}, REGCLASS_SSE | REG_BIT0},
      // Bit tests leave ZF alone.
      {64, "4D 0F A3 C3", nullptr, "UU-UUM-----", {R, R, A_}, {A_, A_, A_}, A_},
      {64, "48 0F BA 6D 00 34", nullptr, "UU-UUM-----", {RW, R, A_}, {A_, A_, A_}, A_},
      // System instructions.
      {64, "0F 05", nullptr, "MMMMMMMMMMR", {A_, A_, A_}, {A_, A_, A_}, Gpr(REG_BIT1 | REG_BIT11)},
      {64, "CD 80", "int 80h", "------RM-RR", {R, A_, A_}, {A_, A_, A_}, A_},
      {64, "CC", nullptr, "------RM-RR", {A_, A_, A_}, {A_, A_, A_}, A_},
      {64, "0F 78 00", nullptr, "RRMRRM-----", {A_, A_, A_}, {A_, A_, A_}, A_},  // vmread
      {64, "0F 00 20", nullptr, "--M--------", {R, A_, A_}, {A_, A_, A_}, A_},   // verr
      {64, "9C", nullptr, "TTTTTTTTTT-", {A_, A_, A_}, {A_, A_, A_}, A_},        // pushf
      {64, "9F", nullptr, "-TTTTT-----", {A_, A_, A_}, {A_, A_, A_}, A_},        // lahf
      // String instructions: rcx counts under rep; ZF ends a repe / repne compare.
      {64, "F3 A4", nullptr, "--------T--", {A_, A_, A_}, {A_, A_, A_}, Gpr(REG_BIT1 | REG_BIT6 | REG_BIT7)},
      {64, "A4", nullptr, "--------T--", {A_, A_, A_}, {A_, A_, A_}, Gpr(REG_BIT6 | REG_BIT7)},
      {64, "F3 A6", nullptr, "MMXMMM--T--", {R, R, A_}, {A_, A_, A_}, A_},
      {64, "F2 AE", nullptr, "MMXMMM--T--", {A_, A_, A_}, {A_, A_, A_}, A_},
  });
}

// Stack operands take the stack width, not the operand size. In 64-bit code a near ret stays 64
// bits even with 66, whereas in 32-bit code 66 narrows it to 16. A far ret with REX.W pops two
// 64-bit halves, giving 128.
TEST(ModernReadings, StackSlotsAtTheStackWidth) {
  CheckReadings({
      {64, "C3", "ret ", nullptr, {A_, R, A_}, {A_, 64, A_}, A_},
      {64, "66 C3", nullptr, nullptr, {A_, R, A_}, {A_, 64, A_}, A_},  // Intel keeps near branches at 64
      {32, "C3", "ret ", nullptr, {A_, R, A_}, {A_, 32, A_}, A_},
      {32, "66 C3", nullptr, nullptr, {A_, R, A_}, {A_, 16, A_}, A_},
      {64, "C2 04 00", nullptr, nullptr, {R, R, A_}, {16, 64, A_}, A_},
      {64, "CB", nullptr, nullptr, {A_, R, A_}, {A_, 64, A_}, A_},  // offset and selector, 32 bits each
      {64, "48 CB", nullptr, nullptr, {A_, R, A_}, {A_, 128, A_}, A_},
      {64, "6A 00", nullptr, nullptr, {W, R, A_}, {64, A_, A_}, A_},
      {64, "66 6A 00", nullptr, nullptr, {W, R, A_}, {16, A_, A_}, A_},
      {32, "6A 00", nullptr, nullptr, {W, R, A_}, {32, A_, A_}, A_},
      {64, "68 FF FF FF 7F", nullptr, nullptr, {W, R, A_}, {64, A_, A_}, A_},
      {64, "0F A0", "push fs", nullptr, {W, R, A_}, {64, 16, A_}, A_},
      {32, "1F", "pop ds", nullptr, {A_, A_, A_}, {A_, A_, A_}, A_},
      {64, "E8 00 00 00 00", nullptr, nullptr, {R, W, A_}, {A_, 64, A_}, Gpr(REG_BIT4)},
      {32, "FF D0", "call eax", nullptr, {R, W, A_}, {32, 32, A_}, A_},
      {64, "C9", "leave ", nullptr, {RW, RW, A_}, {64, 64, A_}, Gpr(REG_BIT4 | REG_BIT5)},
      {32, "C9", "leave ", nullptr, {RW, RW, A_}, {32, 32, A_}, Gpr(REG_BIT4 | REG_BIT5)},
  });
}

// These rows pin the sizes of operands whose two sides differ. movsxd reads 32 bits into 64,
// pmovzx and pmovsx read only the part of memory they widen, the x87 environment and state images
// have fixed sizes by prefix, and a mov from a segment register is 16 bits on the segment side
// only.
TEST(ModernReadings, SizesAndRegisterWidths) {
  CheckReadings({
      {64, "48 63 F6", "movsxd rsi, esi", nullptr, {W, R, A_}, {64, 32, A_}, A_},
      {64, "49 63 C5", "movsxd rax, r13d", nullptr, {W, R, A_}, {64, 32, A_}, A_},
      {64, "48 63 04 82", "movsxd rax, dword ptr [rdx+rax*4]", nullptr, {W, R, A_}, {64, 32, A_}, A_},
      {64, "63 F6", "movsxd esi, esi", nullptr, {W, R, A_}, {32, 32, A_}, A_},
      {32, "63 C8", nullptr, nullptr, {A_, A_, A_}, {A_, A_, A_}, A_},  // arpl outside 64-bit code
      {64, "66 0F 38 30 07", "pmovzxbw xmm0, qword ptr [rdi]", nullptr, {W, R, A_}, {128, 64, A_}, A_},
      {64, "66 0F 38 21 07", "pmovsxbd xmm0, dword ptr [rdi]", nullptr, {W, R, A_}, {128, 32, A_}, A_},
      {64, "66 0F 38 32 07", "pmovzxbq xmm0, word ptr [rdi]", nullptr, {W, R, A_}, {128, 16, A_}, A_},
      {64, "66 0F 38 30 C1", "pmovzxbw xmm0, xmm1", nullptr, {W, R, A_}, {128, 128, A_}, A_},
      {64, "D9 21", nullptr, nullptr, {A_, R, A_}, {A_, 224, A_}, A_},  // fldenv
      {64, "66 D9 21", nullptr, nullptr, {A_, R, A_}, {A_, 112, A_}, A_},
      {64, "D9 31", nullptr, nullptr, {W, A_, A_}, {224, A_, A_}, A_},      // fnstenv
      {64, "DD 21", nullptr, nullptr, {A_, R, A_}, {A_, 864, A_}, A_},      // frstor
      {32, "66 DD 31", nullptr, nullptr, {W, A_, A_}, {752, 0, A_}, A_},    // fnsave: no register operand
      {64, "0F AE 00", nullptr, nullptr, {W, A_, A_}, {4096, A_, A_}, A_},  // fxsave
      {64, "DF 20", "fbld tbyte ptr [rax]", nullptr, {A_, R, A_}, {A_, 80, A_}, A_},
      {64, "99", "cdq ", nullptr, {W, R, A_}, {32, 32, A_}, Gpr(REG_BIT2)},
      {64, "48 99", "cqo ", nullptr, {W, R, A_}, {64, 64, A_}, Gpr(REG_BIT2)},
      {64, "48 98", nullptr, nullptr, {A_, A_, A_}, {A_, A_, A_}, Gpr(REG_BIT0)},
      {64, "F6 E1", "mul cl", nullptr, {RW, R, A_}, {8, 8, A_}, A_},
      {64, "F7 F1", "div ecx", nullptr, {RW, R, A_}, {A_, A_, A_}, A_},
      {64, "0F 20 C1", "mov rcx, cr0", nullptr, {W, R, A_}, {64, 64, A_}, A_},
      {32, "0F 20 C1", "mov ecx, cr0", nullptr, {W, R, A_}, {32, 32, A_}, A_},
      {64, "44 0F 22 C0", "mov cr8, rax", nullptr, {W, R, A_}, {64, 64, A_}, A_},
      {64, "8C E8", "mov eax, gs", nullptr, {W, R, A_}, {32, 16, A_}, A_},
      {64, "48 8C E8", "mov rax, gs", nullptr, {W, R, A_}, {64, 16, A_}, A_},
      {64, "66 8C E8", "mov ax, gs", nullptr, {W, R, A_}, {16, 16, A_}, A_},
      {64, "8C 28", "mov word ptr [rax], gs", nullptr, {W, R, A_}, {16, 16, A_}, A_},
      {64, "41 90", "xchg eax, r8d", nullptr, {RW, RW, A_}, {32, 32, A_}, A_},
      {64, "66 41 90", "xchg ax, r8w", nullptr, {RW, RW, A_}, {16, 16, A_}, A_},
      {64, "49 90", "xchg rax, r8", nullptr, {RW, RW, A_}, {64, 64, A_}, A_},
      {64, "F3 0F 12 00", "movsldup xmm0, dqword ptr [rax]", nullptr, {W, R, A_}, {128, 128, A_}, A_},
      {64, "0F 60 00", "punpcklbw mm0, dword ptr [rax]", nullptr, {RW, R, A_}, {64, 32, A_}, A_},
      {64, "66 0F 60 00", "punpcklbw xmm0, dqword ptr [rax]", nullptr, {RW, R, A_}, {128, 128, A_}, A_},
      {64, "0F 01 D0", nullptr, nullptr, {A_, A_, A_}, {A_, A_, A_}, Gpr(REG_BIT0 | REG_BIT2)},  // xgetbv
      {64, "0F A2", nullptr, nullptr, {RW, A_, A_}, {A_, A_, A_}, Gpr(0xF)},                     // cpuid
      {64, "C7 F8 00 00 00 00", nullptr, nullptr, {A_, A_, A_}, {A_, A_, A_}, Gpr(REG_BIT0)},    // xbegin
  });
}

// The AT&T suffix follows the sizes the readings give.
TEST(ModernReadings, AttTexts) {
  // Each row is mode, options, bytes, expected length and text, and the last argument is the
  // runtime address. The call target $00001005h is 0x1000 + 5 + 0.
  CheckVectors(
      {
          {64, DECODE_MODERN | SYNTAX_ATT, "48 63 F6", 3, "movsxdq %esi, %rsi"},
          {64, DECODE_MODERN | SYNTAX_ATT, "0F 2E 08", 3, "ucomissl (%rax), %xmm1"},
          {64, DECODE_MODERN | SYNTAX_ATT, "F6 E1", 2, "mulb %cl"},
          {64, DECODE_MODERN | SYNTAX_ATT, "C9", 1, "leaveq "},
          {64, DECODE_MODERN | SYNTAX_ATT, "E8 00 00 00 00", 5, "calll $00001005h"},
      },
      0x1000);
}

// The default decoder keeps its readings.
TEST(ModernReadings, DefaultDecoderUnchanged) {
  // These contrast with the DECODE_MODERN rows. Here je tests "TTT-TT" instead of only ZF, the add
  // destination is write-only, movsxd prints rsi for its source, ret's slot is 32 bits, ucomiss
  // reads a dqword, and call has no Operand2.
  const Decoded je = Decode(64, "74 1E");
  EXPECT_EQ(Letters(je->Instruction.Flags), "TTT-TT-----");
  const Decoded add = Decode(64, "48 83 C4 10");
  EXPECT_EQ(add->Operand1.Access, uint32_t(ACCESS_WRITE));
  const Decoded movsxd = Decode(64, "48 63 F6");
  EXPECT_STREQ(movsxd->Text, "movsxd rsi, rsi");
  const Decoded ret = Decode(64, "C3");
  EXPECT_EQ(ret->Operand2.Size, 32u);
  const Decoded ucomiss = Decode(64, "0F 2E 08");
  EXPECT_STREQ(ucomiss->Text, "ucomiss xmm1, dqword ptr [rax]");
  const Decoded call = Decode(64, "E8 00 00 00 00");
  EXPECT_EQ(call->Operand2.Kind, uint32_t(ARG_NONE));
}

}  // namespace
