// FlagEffectTable: the effect of each instruction on the status flags, one row per instruction family.
// Letters per flag (OF SF ZF AF PF CF TF IF DF NT RF): T tested, M modified, R reset, S set, U undefined,
// P restored, - not affected. Rows are named by number in the handlers; the numbering is fixed.
#include "core/decoding.h"

namespace x86dec {

namespace {

constexpr uint8_t Effect(char c) {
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
    default:
      return 0;
  }
}

constexpr FlagEffects Row(const char (&f)[12]) {
  return FlagEffects{Effect(f[0]), Effect(f[1]), Effect(f[2]), Effect(f[3]), Effect(f[4]),  Effect(f[5]),
                     Effect(f[6]), Effect(f[7]), Effect(f[8]), Effect(f[9]), Effect(f[10]), 0};
}

}  // namespace

constexpr FlagEffects FlagEffectTable[kFlagRows] = {
    Row("UUUMUM-----"),  //   0 none
    Row("UMMUMU-----"),  //   1 none
    Row("UMMUMU-----"),  //   2 none
    Row("UUUMUM-----"),  //   3 none
    Row("MMMMMM-----"),  //   4 adc
    Row("MMMMMM-----"),  //   5 add
    Row("RMMUMR-----"),  //   6 and
    Row("--M--------"),  //   7 arpl
    Row("-----------"),  //   8 bound
    Row("UUMUUU-----"),  //   9 bsf, bsr
    Row("-----------"),  //  10 bswap
    Row("UUUUUM-----"),  //  11 bt, btc, btr, bts
    Row("-----------"),  //  12 none
    Row("-----------"),  //  13 none
    Row("-----R-----"),  //  14 clc
    Row("--------R--"),  //  15 cld
    Row("-------R---"),  //  16 cli
    Row("-----------"),  //  17 clts
    Row("-----M-----"),  //  18 cmc
    Row("TTT-TT-----"),  //  19 cmovcc (all sixteen)
    Row("MMMMMM-----"),  //  20 cmp
    Row("MMMMMM--T--"),  //  21 cmpsb, cmpsw, cmpsd, cmpsq
    Row("MMMMMM-----"),  //  22 cmpxchg
    Row("--M--------"),  //  23 cmpxchg8b, cmpxchg16b
    Row("RRMRMM-----"),  //  24 none
    Row("RRMRMM-----"),  //  25 none
    Row("-----------"),  //  26 none
    Row("-----------"),  //  27 none
    Row("UMMMMM-----"),  //  28 daa
    Row("UMMMMM-----"),  //  29 das
    Row("MMMMM------"),  //  30 dec
    Row("UUUUUU-----"),  //  31 div
    Row("-----------"),  //  32 none
    Row("-----------"),  //  33 none
    Row("--T-TT-----"),  //  34 none
    Row("--M-MM-----"),  //  35 none
    Row("-----------"),  //  36 none
    Row("UUUUUU-----"),  //  37 idiv
    Row("MUUUUM-----"),  //  38 imul
    Row("-----------"),  //  39 none
    Row("MMMMM------"),  //  40 inc
    Row("--------T--"),  //  41 insb, insw, insd
    Row("------R--R-"),  //  42 int, int1, int3
    Row("T-----R--R-"),  //  43 into
    Row("-----------"),  //  44 none
    Row("-----------"),  //  45 none
    Row("RRMRMM-----"),  //  46 none
    Row("RRMRMM-----"),  //  47 none
    Row("PPPPPPPPPT-"),  //  48 none
    Row("TTT-TT-----"),  //  49 conditional jumps (one- and two-byte forms)
    Row("-----------"),  //  50 jcxz, jecxz, jrcxz
    Row("-----------"),  //  51 jmp with a displacement (short and near forms)
    Row("-----------"),  //  52 none
    Row("--M--------"),  //  53 lar
    Row("-----------"),  //  54 none
    Row("-----------"),  //  55 none
    Row("-----------"),  //  56 none
    Row("-----------"),  //  57 none
    Row("-----------"),  //  58 none
    Row("--------T--"),  //  59 lodsb, lodsw, lodsd, lodsq
    Row("-----------"),  //  60 loop
    Row("--T--------"),  //  61 loope, loopne
    Row("--M--------"),  //  62 lsl
    Row("-----------"),  //  63 none
    Row("-----------"),  //  64 none
    Row("-----------"),  //  65 none
    Row("-----------"),  //  66 none
    Row("UUUUUU-----"),  //  67 mov to and from control and debug registers
    Row("--------T--"),  //  68 movsb, movsw, movsd, movsq
    Row("-----------"),  //  69 movsxd
    Row("MUUUUM-----"),  //  70 mul
    Row("MMMMMM-----"),  //  71 neg
    Row("-----------"),  //  72 none
    Row("-----------"),  //  73 not
    Row("RMMUMR-----"),  //  74 or
    Row("-----------"),  //  75 none
    Row("--------T--"),  //  76 outsb, outsw, outsd
    Row("-----------"),  //  77 none
    Row("PPPPPPPPPP-"),  //  78 popf, popfd, popfq
    Row("-----------"),  //  79 none
    Row("M----M-----"),  //  80 rcl, rcr by 1
    Row("U----M-----"),  //  81 rcl, rcr by cl or an immediate count
    Row("-----------"),  //  82 none
    Row("-----------"),  //  83 none
    Row("-----------"),  //  84 none
    Row("-----------"),  //  85 none
    Row("-----------"),  //  86 none
    Row("M----M-----"),  //  87 rol, ror by 1
    Row("U----M-----"),  //  88 rol, ror by cl or an immediate count
    Row("MMMMMMMMMMM"),  //  89 rsm
    Row("-PPPPP-----"),  //  90 none
    Row("MMM-MM-----"),  //  91 sal, sar, shl, shr by 1
    Row("-MM-MM-----"),  //  92 sal, sar, shl, shr by cl or an immediate count
    Row("MMMMMM-----"),  //  93 sbb
    Row("MMMMMM--T--"),  //  94 scasb, scasw, scasd, scasq
    Row("TTT-TT-----"),  //  95 setcc (all sixteen)
    Row("-----------"),  //  96 none
    Row("UMMUMM-----"),  //  97 shld, shrd
    Row("-----S-----"),  //  98 stc
    Row("--------S--"),  //  99 std
    Row("-------S---"),  // 100 sti
    Row("--------T--"),  // 101 stosb, stosw, stosd, stosq
    Row("-----------"),  // 102 none
    Row("MMMMMM-----"),  // 103 sub
    Row("RMMUMR-----"),  // 104 test
    Row("-----------"),  // 105 none
    Row("--M--------"),  // 106 none
    Row("-----------"),  // 107 none
    Row("-----------"),  // 108 none
    Row("-----------"),  // 109 none
    Row("MMMMMM-----"),  // 110 xadd
    Row("-----------"),  // 111 xchg with a ModRM operand
    Row("-----------"),  // 112 none
    Row("RMMUMR-----"),  // 113 xor
    Row("RRMRRR-----"),  // 114 popcnt
};

}  // namespace x86dec
