/*
 * x86dec: an x86 instruction decoder (16-, 32- and 64-bit code).
 *
 * One call of DecodeInstruction decodes one instruction into a caller-owned DecodeRecord. The caller
 * sets the five inputs (CodeAddress, RuntimeAddress, BufferLimit, Architecture, FormatOptions), calls
 * DecodeInstruction and reads Text, Instruction, Operand1..Operand3 and Prefixes. The decoder keeps no
 * state between calls and writes nothing but the record, so any number of threads may decode at once,
 * each with its own record.
 *
 * This header is plain C (C99 or later) as well as C++. Every structure is packed; the static
 * assertions at the end pin the layout.
 */
#ifndef X86DEC_H
#define X86DEC_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(X86DEC_BUILDING_SHARED)
#define X86DEC_API __declspec(dllexport)
#else
#define X86DEC_API
#endif
#else
#define X86DEC_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Results of DecodeInstruction ------------------------------------------------------------- */
#define DECODE_OUT_OF_BLOCK 0    /* a needed byte lies beyond BufferLimit; Text is left untouched */
#define DECODE_UNKNOWN_OPCODE -1 /* the opcode is undefined; Text and MnemonicText begin "??? " */

/* ---- FormatOptions (low 32 bits; each byte is compared as a whole) ------------------------------ */
#define TAB_ON 0x1u               /* byte 0: pad prefixes + mnemonic to 11 characters */
#define SYNTAX_INTEL 0x000u       /* byte 1: "byte ptr " keywords, st(0) */
#define SYNTAX_INTEL_SHORT 0x100u /* byte 1: "b " keywords; also any unlisted value */
#define SYNTAX_INTEL_BARE 0x200u  /* byte 1: "byte " keywords, segment inside brackets, st0 */
#define SYNTAX_ATT 0x400u         /* byte 1: AT&T text */
#define NUMBER_SUFFIX_H 0x0u      /* byte 2: numbers as digits + "h" (any value but 1) */
#define NUMBER_PREFIX_0X 0x10000u /* byte 2: numbers as "0x" + digits */
#define SEGMENTS_SHOWN 0x1000000u /* byte 3: any nonzero value shows the segment of memory operands */

/* ---- FormatOptions, high 32 bits: modes (keep every other high bit zero) ------------------------ */
/* The decoder reads the high half of FormatOptions as single bits. Without them every result is what the
 * decoder has always given; callers that set nothing there keep exactly that behaviour. */
/* DECODE_MODERN: decode as a current Intel processor does (VEX, EVEX and the newer legacy-encoded
 * instructions; see PrefixInfo.Reserved). TEXT_NONE: fill every field but leave Text and the operand
 * texts empty. */
#define DECODE_MODERN 0x100000000ull
#define TEXT_NONE 0x200000000ull
/* DECODE_AMD (read with DECODE_MODERN; alone it changes nothing): where AMD and Intel processors decode the
 * same bytes differently, decode as an AMD processor does: a 66 prefix gives a near jmp, call or jcc of
 * 64-bit code a 16-bit offset; 66 0F 78/79 and F2 0F 78/79 are SSE4A's extrq and insertq, F3/F2 0F 2B
 * movntss/movntsd. The AMD-only encodings that Intel processors reject (XOP, TBM, LWP, 3DNow!, SSE4A's
 * others, the SVM and SEV-SNP instructions) decode under DECODE_MODERN with or without it. */
#define DECODE_AMD 0x400000000ull

/* ---- Instruction sets: high half of CategoryCode ----------------------------------------------- */
#define SET_GENERAL 0x10000u
#define SET_X87 0x20000u
#define SET_MMX 0x40000u
#define SET_SSE 0x80000u
#define SET_SSE2 0x100000u
#define SET_SSE3 0x200000u
#define SET_SSSE3 0x400000u
#define SET_SSE41 0x800000u
#define SET_SSE42 0x1000000u
#define SET_SYSTEM 0x2000000u
#define SET_VMX 0x4000000u
#define SET_UNDOCUMENTED 0x8000000u
/* SET_AMD: AMD only: 3DNow!, SSE4A, XOP (TBM and LWP too), SVM, SEV-SNP, clzero, rdpru, ... */
#define SET_AMD 0x10000000u
#define SET_AVX 0x20000000u /* VEX- and EVEX-encoded instructions (DECODE_MODERN), the BMI ones included */
#define SET_AES 0x40000000u
#define SET_CLMUL 0x80000000u

/* ---- Instruction kinds: low half of CategoryCode (0 = no kind) --------------------------------- */
#define KIND_TRANSFER 1u
#define KIND_ARITH 2u
#define KIND_LOGIC 3u
#define KIND_SHIFT 4u
#define KIND_BITBYTE 5u
#define KIND_CONTROL 6u
#define KIND_STRING 7u
#define KIND_IO 8u
#define KIND_FLAGCTL 10u
#define KIND_SEGREG 11u
#define KIND_MISC 12u
#define KIND_COMPARE 13u
#define KIND_LOGEXP 14u
#define KIND_TRIG 15u
#define KIND_LEGACYFPU 16u
#define KIND_LOADCONST 17u
#define KIND_FPUCTL 18u
#define KIND_STATE 19u
#define KIND_CONVERT 20u
#define KIND_SHUFFLE 21u
#define KIND_INT128 23u
#define KIND_SIMDINT 24u
#define KIND_CACHE 25u
#define KIND_SPECIALLOAD 27u
#define KIND_ADDSUB 28u
#define KIND_HORIZONTAL 29u
#define KIND_SYNC 30u
#define KIND_SIGN 32u
#define KIND_BLEND 33u
#define KIND_PTEST 34u
#define KIND_MINMAX 35u
#define KIND_HSEARCH 36u
#define KIND_QWORDEQ 37u
#define KIND_STREAMLOAD 38u
#define KIND_INSERTEXTRACT 39u
#define KIND_DOTPRODUCT 40u
#define KIND_SAD 41u
#define KIND_CRC 42u
#define KIND_ROUNDING 43u
/* Kinds of the vector and newer instructions (DECODE_MODERN). */
#define KIND_FMA 44u    /* fused multiply-add */
#define KIND_GATHER 45u /* gathers (and, with EVEX, scatters) */
#define KIND_CRYPTO 46u /* AES, carry-less multiply, GF(2^8), SHA, SM3, SM4 */
#define KIND_TILE 47u   /* AMX tile configuration, loads, stores and products */
#define KIND_MASK 48u   /* opmask (k-register) instructions */
#define KIND_ATOMIC 49u /* CMPccXADD */

/* ---- Operand kinds: high bits of OperandInfo.Kind ---------------------------------------------- */
#define ARG_NONE 0x10000000u     /* no operand */
#define ARG_REGISTER 0x20000000u /* a register: one REGCLASS_* bit and register bits are added */
#define ARG_MEMORY 0x40000000u   /* a memory operand: see OperandInfo.Memory */
#define ARG_CONSTANT 0x80000000u /* an immediate or a target */
#define ARG_RELATIVE 0x4000000u  /* with ARG_CONSTANT: relative target; with ARG_MEMORY: RIP-relative */
#define ARG_ABSOLUTE 0x8000000u  /* with ARG_CONSTANT: an immediate or absolute value */

/* ---- Register classes (in OperandInfo.Kind and InstructionInfo.ImplicitRegs) ------------------- */
#define REGCLASS_MMX 0x10000u /* bit n: mm n */
/* REGCLASS_GENERAL: bit n is rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8..r15, any size; REG_HIGH16 + bit n
 * is r16+n (APX). */
#define REGCLASS_GENERAL 0x20000u
#define REGCLASS_X87 0x40000u         /* bit n: st(n) */
#define REGCLASS_SSE 0x80000u         /* bit n: xmm n */
#define REGCLASS_CR 0x100000u         /* bit n: cr n */
#define REGCLASS_DR 0x200000u         /* bit n: dr n */
#define REGCLASS_SPECIAL 0x400000u    /* bit 0: flags; bit 1: SSE control/status; bits 8-15: k0..k7 */
#define REGCLASS_DESCRIPTOR 0x800000u /* bit 0 GDTR, 1 LDTR, 2 IDTR, 3 TR */
#define REGCLASS_SEGMENT 0x1000000u   /* bit 0 es, 1 cs, 2 ss, 3 ds, 4 fs, 5 gs */

#define REG_BIT0 0x1u
#define REG_BIT1 0x2u
#define REG_BIT2 0x4u
#define REG_BIT3 0x8u
#define REG_BIT4 0x10u
#define REG_BIT5 0x20u
#define REG_BIT6 0x40u
#define REG_BIT7 0x80u
#define REG_BIT8 0x100u
#define REG_BIT9 0x200u
#define REG_BIT10 0x400u
#define REG_BIT11 0x800u
#define REG_BIT12 0x1000u
#define REG_BIT13 0x2000u
#define REG_BIT14 0x4000u
#define REG_BIT15 0x8000u
/* With a register class: the register bits name registers 16..31 of the class (xmm16..xmm31 as
 * REGCLASS_SSE + REG_HIGH16 + REG_BIT0..REG_BIT15). */
#define REG_HIGH16 0x2000000u
/* REGCLASS_SPECIAL register bits beyond the flags and the SSE control/status register: the opmask
 * registers k0..k7 are REG_BIT8..REG_BIT15; with REG_HIGH16, REG_BIT0..REG_BIT7 are the tile registers
 * tmm0..tmm7. */
#define REG_K0 REG_BIT8
#define REG_TMM0 (REG_HIGH16 | REG_BIT0)

/* ---- Access modes (OperandInfo.Access; 0 = neither read nor written) --------------------------- */
#define ACCESS_READ 1u
#define ACCESS_WRITE 2u

/* ---- Segment codes (OperandInfo.Segment) ------------------------------------------------------- */
#define SEG_UNKNOWN 0u
#define SEG_ES 1u
#define SEG_DS 2u
#define SEG_FS 3u
#define SEG_GS 4u
#define SEG_CS 5u
#define SEG_SS 6u

/* ---- Branch kinds (InstructionInfo.BranchKind; a condition's opposite is its negation) ---------- */
#define BRANCH_NONE 0
#define BRANCH_JO 1
#define BRANCH_JNO (-1)
#define BRANCH_JC 2
#define BRANCH_JNC (-2)
#define BRANCH_JE 3
#define BRANCH_JNE (-3)
#define BRANCH_JA 4
#define BRANCH_JNA (-4)
#define BRANCH_JS 5
#define BRANCH_JNS (-5)
#define BRANCH_JP 6
#define BRANCH_JNP (-6)
#define BRANCH_JL 7
#define BRANCH_JNL (-7)
#define BRANCH_JG 8
#define BRANCH_JNG (-8)
#define BRANCH_JECXZ 10
#define BRANCH_JMP 11
#define BRANCH_CALL 12
#define BRANCH_RET 13

/* ---- Prefix states (each 8-bit state of PrefixInfo) -------------------------------------------- */
#define PFX_ABSENT 0u    /* not seen (or turned into a branch hint) */
#define PFX_USED 1u      /* seen and applies; only lock, rep and repne in this state appear in Text */
#define PFX_SEEN 2u      /* F2 or F3 seen but not taken up */
#define PFX_IGNORED 4u   /* F0 not accepted, or a segment prefix overridden by an rsp/rbp base */
#define PFX_MANDATORY 8u /* 66, F2 or F3 taken as part of an SSE opcode */

/* ---- Flag effect codes (FlagEffects fields; 0 = not affected) ---------------------------------- */
#define FX_TESTED 0x1u
#define FX_MODIFIED 0x2u
#define FX_RESET 0x4u
#define FX_SET 0x8u
#define FX_UNDEFINED 0x10u
#define FX_RESTORED 0x20u

/* ---- PrefixInfo.Reserved: the vector prefix (VEX, EVEX) under DECODE_MODERN --------------------- */
/* 0 for every legacy-encoded instruction and whenever DECODE_MODERN is clear. Fields:
 *   bits 0-1    encoding: ENCODING_LEGACY, ENCODING_VEX, ENCODING_EVEX, ENCODING_XOP (AMD's 8F prefix)
 *   bits 2-3    vector length: 0 = 128 bits, 1 = 256, 2 = 512 (VEX.L, EVEX.L'L; with embedded rounding
 *               the length is 512)
 *   bit  4      the W bit
 *   bits 5-9    the register number that vvvv names (EVEX.V' adds 16); 0 when vvvv names no operand
 *   bit  10     vvvv names an operand
 *   bits 11-13  opmask register k0..k7 (EVEX.aaa; 0 = no masking)
 *   bit  14     zeroing-masking (EVEX.z)
 *   bit  15     embedded broadcast of the memory operand
 *   bits 16-18  ROUNDING_*: embedded rounding or suppress-all-exceptions of a register form
 *   bits 19-21  broadcast: log2 of N in {1toN} (0 = no broadcast)
 *   bits 22-25  opcode map: 1 = 0F, 2 = 0F 38, 3 = 0F 3A, 4 = map 4 (APX), 5 = map 5, 6 = map 6; XOP: 8, 9,
 *               10 (map 0A)
 *   bits 26-31  the APX fields (APX_* below); bit 31 is 0
 * An instruction with a REX2 prefix has APX_REX2 set (and its map in bits 22-25): see APX_* below. */
#define ENCODING_LEGACY 0u
#define ENCODING_VEX 1u
#define ENCODING_EVEX 2u
#define ENCODING_XOP 3u /* XOP fields as VEX's: length, W, vvvv, map */
#define ROUNDING_NONE 0u
#define ROUNDING_RN_SAE 1u /* {rn-sae} */
#define ROUNDING_RD_SAE 2u /* {rd-sae} */
#define ROUNDING_RU_SAE 3u /* {ru-sae} */
#define ROUNDING_RZ_SAE 4u /* {rz-sae} */
#define ROUNDING_SAE 5u    /* {sae} */
/* Each field of PrefixInfo.Reserved as its shift and its width mask (after the shift); VECTOR_FIELD reads
 * one: VECTOR_FIELD(reserved, MASK) is the opmask register. */
#define VECTOR_ENCODING_SHIFT 0
#define VECTOR_ENCODING_MASK 3u
#define VECTOR_LENGTH_SHIFT 2
#define VECTOR_LENGTH_MASK 3u
#define VECTOR_W_SHIFT 4
#define VECTOR_W_MASK 1u
#define VECTOR_VVVV_SHIFT 5
#define VECTOR_VVVV_MASK 31u
#define VECTOR_VVVV_USED_SHIFT 10
#define VECTOR_VVVV_USED_MASK 1u
#define VECTOR_MASK_SHIFT 11
#define VECTOR_MASK_MASK 7u
#define VECTOR_ZEROING_SHIFT 14
#define VECTOR_ZEROING_MASK 1u
#define VECTOR_BROADCAST_SHIFT 15
#define VECTOR_BROADCAST_MASK 1u
#define VECTOR_ROUNDING_SHIFT 16
#define VECTOR_ROUNDING_MASK 7u
#define VECTOR_BROADCAST_LOG2_SHIFT 19
#define VECTOR_BROADCAST_LOG2_MASK 7u
#define VECTOR_MAP_SHIFT 22
#define VECTOR_MAP_MASK 15u
#define VECTOR_FIELD(reserved, name) (((uint32_t)(reserved) >> VECTOR_##name##_SHIFT) & VECTOR_##name##_MASK)
#define VECTOR_ENCODING(reserved) VECTOR_FIELD(reserved, ENCODING)
#define VECTOR_LENGTH(reserved) (128u << VECTOR_FIELD(reserved, LENGTH))
#define VECTOR_W(reserved) VECTOR_FIELD(reserved, W)
#define VECTOR_VVVV(reserved) VECTOR_FIELD(reserved, VVVV)
#define VECTOR_VVVV_USED(reserved) VECTOR_FIELD(reserved, VVVV_USED)
#define VECTOR_MASK(reserved) VECTOR_FIELD(reserved, MASK)
#define VECTOR_ZEROING(reserved) VECTOR_FIELD(reserved, ZEROING)
#define VECTOR_BROADCAST(reserved) VECTOR_FIELD(reserved, BROADCAST)
#define VECTOR_ROUNDING(reserved) VECTOR_FIELD(reserved, ROUNDING)
#define VECTOR_BROADCAST_LOG2(reserved) VECTOR_FIELD(reserved, BROADCAST_LOG2)
#define VECTOR_MAP(reserved) VECTOR_FIELD(reserved, MAP)

/* ---- APX under DECODE_MODERN, 64-bit code: REX2 (D5) and the EVEX map 4 ------------------------------
 * A REX2 prefix (D5 and a payload byte: M0 R4 X4 B4 W R3 X3 B3) extends the register numbers to five bits
 * (r16..r31). It shows in two places:
 *   Prefixes.Rex: State is REX_STATE_REX2 (2) instead of 1; W is REX2.W; R, X and B hold the register
 *     number's bit 3 in bit 0 and its bit 4 in bit 1 (R = R3 + 2 * R4), so that a number is the field
 *     + 8 * R as with REX. The EVEX map 4 forms put their R4/R3, X4/X3, B4/B3 (EVEX.R', R, X, B4, B) there
 *     the same way, with State 0.
 *   PrefixInfo.Reserved: APX_REX2 (bit 26) set, the encoding ENCODING_LEGACY and the map field 0 (REX2.M0
 *     clear: the one-byte map) or 1 (the 0F map). The EVEX map 4 forms have ENCODING_EVEX and the map 4.
 * The fields of both (read by APX_FIELD):
 *   bit  26     APX_REX2: a REX2 prefix
 *   bit  27     APX_ND: a new data destination (EVEX.ND): Operand1 is the register vvvv names, three
 *               operands
 *   bit  28     APX_NF: the status flags are not written (EVEX.NF; the text begins "{nf} ")
 *   bit  29     APX_ZU: the destination is zero-extended to 64 bits (setzucc, imulzu; EVEX.ND)
 *   bit  30     APX_PPX: the balanced push/pop hint (REX2.W on push / pop: pushp, popp; EVEX.W on
 *               push2p / pop2p)
 *   bits 11-14  APX_SCC: the source condition of ccmp / ctest (0 o, 1 no, 2 b, ... 15 g, as in jcc; the
 *               values 10 and 11 are t and f); map 4 uses no opmask
 *   bits 16-19  APX_DFV: the default flags of ccmp / ctest (APX_DFV_OF | _SF | _ZF | _CF); map 4 uses no
 *               rounding or broadcast
 * The ccmp / ctest forms write the flags as the flag row says; an NF form's FlagEffects are all zero. */
#define REX_STATE_REX 1u
#define REX_STATE_REX2 2u
#define APX_REX2_SHIFT 26
#define APX_REX2_MASK 1u
#define APX_ND_SHIFT 27
#define APX_ND_MASK 1u
#define APX_NF_SHIFT 28
#define APX_NF_MASK 1u
#define APX_ZU_SHIFT 29
#define APX_ZU_MASK 1u
#define APX_PPX_SHIFT 30
#define APX_PPX_MASK 1u
#define APX_SCC_SHIFT 11
#define APX_SCC_MASK 15u
#define APX_DFV_SHIFT 16
#define APX_DFV_MASK 15u
#define APX_DFV_CF 1u
#define APX_DFV_ZF 2u
#define APX_DFV_SF 4u
#define APX_DFV_OF 8u
#define APX_FIELD(reserved, name) (((uint32_t)(reserved) >> APX_##name##_SHIFT) & APX_##name##_MASK)

/* ---- DecodeLength: InstructionLayout.Flags ------------------------------------------------------- */
#define LAYOUT_RELATIVE_BRANCH 1u /* the first immediate is a branch offset from the next instruction */
#define LAYOUT_RIP_RELATIVE 2u    /* the displacement is relative to the next instruction */

/* ---- CPU features (InstructionFeatures, FeatureName) -------------------------------------------- */
/* One number per CPU feature an instruction can need; the names are the flags Linux shows in
 * /proc/cpuinfo (the lower-case CPUID name where Linux shows none). Bit n of a FeatureSet is feature n;
 * 0 names no feature. */
#define FEATURE_FPU 1u                  /* fpu: the x87 floating-point unit */
#define FEATURE_CMOV 2u                 /* cmov: conditional moves (and fcmov with fpu) */
#define FEATURE_CX8 3u                  /* cx8: cmpxchg8b */
#define FEATURE_CX16 4u                 /* cx16: cmpxchg16b */
#define FEATURE_MMX 5u                  /* mmx: MMX */
#define FEATURE_SSE 6u                  /* sse: SSE */
#define FEATURE_SSE2 7u                 /* sse2: SSE2 */
#define FEATURE_LM 8u                   /* lm: long mode: every instruction of 64-bit code */
#define FEATURE_PNI 9u                  /* pni: SSE3 */
#define FEATURE_SSSE3 10u               /* ssse3: SSSE3 */
#define FEATURE_SSE4_1 11u              /* sse4_1: SSE4.1 */
#define FEATURE_SSE4_2 12u              /* sse4_2: SSE4.2 */
#define FEATURE_POPCNT 13u              /* popcnt: popcnt */
#define FEATURE_ABM 14u                 /* abm: lzcnt */
#define FEATURE_MOVBE 15u               /* movbe: movbe */
#define FEATURE_LAHF_LM 16u             /* lahf_lm: lahf and sahf in 64-bit code */
#define FEATURE_FXSR 17u                /* fxsr: fxsave, fxrstor */
#define FEATURE_TSC 18u                 /* tsc: rdtsc */
#define FEATURE_MSR 19u                 /* msr: rdmsr, wrmsr */
#define FEATURE_CPUID 20u               /* cpuid: cpuid */
#define FEATURE_SEP 21u                 /* sep: sysenter, sysexit */
#define FEATURE_SYSCALL 22u             /* syscall: syscall, sysret */
#define FEATURE_CLFLUSH 23u             /* clflush: clflush */
#define FEATURE_MONITOR 24u             /* monitor: monitor, mwait */
#define FEATURE_RDTSCP 25u              /* rdtscp: rdtscp */
#define FEATURE_XSAVE 26u               /* xsave: xsave, xrstor, xgetbv, xsetbv */
#define FEATURE_XSAVEOPT 27u            /* xsaveopt: xsaveopt */
#define FEATURE_XSAVEC 28u              /* xsavec: xsavec */
#define FEATURE_XSAVES 29u              /* xsaves: xsaves, xrstors */
#define FEATURE_AVX 30u                 /* avx: AVX */
#define FEATURE_AVX2 31u                /* avx2: AVX2 */
#define FEATURE_FMA 32u                 /* fma: FMA3 */
#define FEATURE_F16C 33u                /* f16c: half-precision conversions (VEX) */
#define FEATURE_BMI1 34u                /* bmi1: BMI1 (andn, bextr, blsi, blsmsk, blsr, tzcnt) */
#define FEATURE_BMI2 35u                /* bmi2: BMI2 */
#define FEATURE_ADX 36u                 /* adx: adcx, adox */
#define FEATURE_AES 37u                 /* aes: AES-NI */
#define FEATURE_PCLMULQDQ 38u           /* pclmulqdq: carry-less multiply */
#define FEATURE_SHA_NI 39u              /* sha_ni: SHA-1 and SHA-256 */
#define FEATURE_RDRAND 40u              /* rdrand: rdrand */
#define FEATURE_RDSEED 41u              /* rdseed: rdseed */
#define FEATURE_3DNOWPREFETCH 42u       /* 3dnowprefetch: prefetchw */
#define FEATURE_PREFETCHWT1 43u         /* prefetchwt1: prefetchwt1 */
#define FEATURE_FSGSBASE 44u            /* fsgsbase: rdfsbase, wrgsbase ... */
#define FEATURE_RDPID 45u               /* rdpid: rdpid */
#define FEATURE_CLFLUSHOPT 46u          /* clflushopt: clflushopt */
#define FEATURE_CLWB 47u                /* clwb: clwb */
#define FEATURE_INVPCID 48u             /* invpcid: invpcid */
#define FEATURE_MOVDIRI 49u             /* movdiri: movdiri */
#define FEATURE_MOVDIR64B 50u           /* movdir64b: movdir64b */
#define FEATURE_CLDEMOTE 51u            /* cldemote: cldemote */
#define FEATURE_WAITPKG 52u             /* waitpkg: tpause, umonitor, umwait */
#define FEATURE_SERIALIZE 53u           /* serialize: serialize */
#define FEATURE_TSXLDTRK 54u            /* tsxldtrk: xsusldtrk, xresldtrk */
#define FEATURE_RTM 55u                 /* rtm: xbegin, xend, xabort, xtest */
#define FEATURE_ENQCMD 56u              /* enqcmd: enqcmd, enqcmds */
#define FEATURE_PTWRITE 57u             /* ptwrite: ptwrite */
#define FEATURE_PKU 58u                 /* pku: rdpkru, wrpkru */
#define FEATURE_SMAP 59u                /* smap: clac, stac */
#define FEATURE_IBT 60u                 /* ibt: endbr32, endbr64 */
#define FEATURE_SHSTK 61u               /* shstk: the shadow-stack instructions */
#define FEATURE_UINTR 62u               /* uintr: user interrupts */
#define FEATURE_HRESET 63u              /* hreset: hreset */
#define FEATURE_WBNOINVD 64u            /* wbnoinvd: wbnoinvd */
#define FEATURE_PCONFIG 65u             /* pconfig: pconfig */
#define FEATURE_SGX 66u                 /* sgx: encls, enclu, enclv */
#define FEATURE_VMX 67u                 /* vmx: VMX */
#define FEATURE_SMX 68u                 /* smx: getsec */
#define FEATURE_SVM 69u                 /* svm: AMD virtualization */
#define FEATURE_AVX512F 70u             /* avx512f: AVX-512 foundation */
#define FEATURE_AVX512VL 71u            /* avx512vl: AVX-512 at 128 and 256 bits */
#define FEATURE_AVX512BW 72u            /* avx512bw: AVX-512 bytes and words */
#define FEATURE_AVX512DQ 73u            /* avx512dq: AVX-512 doublewords and quadwords */
#define FEATURE_AVX512CD 74u            /* avx512cd: AVX-512 conflict detection */
#define FEATURE_AVX512_VNNI 75u         /* avx512_vnni: AVX-512 VNNI */
#define FEATURE_AVX512_FP16 76u         /* avx512_fp16: AVX-512 half precision */
#define FEATURE_AVX512_BF16 77u         /* avx512_bf16: AVX-512 bfloat16 */
#define FEATURE_AVX512VBMI 78u          /* avx512vbmi: AVX-512 VBMI */
#define FEATURE_AVX512_VBMI2 79u        /* avx512_vbmi2: AVX-512 VBMI2 */
#define FEATURE_AVX512IFMA 80u          /* avx512ifma: AVX-512 IFMA */
#define FEATURE_AVX512_BITALG 81u       /* avx512_bitalg: AVX-512 BITALG */
#define FEATURE_AVX512_VPOPCNTDQ 82u    /* avx512_vpopcntdq: AVX-512 VPOPCNTDQ */
#define FEATURE_AVX512_VP2INTERSECT 83u /* avx512_vp2intersect: vp2intersectd, vp2intersectq */
#define FEATURE_AVX512ER 84u            /* avx512er: Xeon Phi: exponential and reciprocal */
#define FEATURE_AVX512PF 85u            /* avx512pf: Xeon Phi: prefetches */
#define FEATURE_AVX512_4FMAPS 86u       /* avx512_4fmaps: Xeon Phi: 4FMAPS */
#define FEATURE_AVX512_4VNNIW 87u       /* avx512_4vnniw: Xeon Phi: 4VNNIW */
#define FEATURE_VAES 88u                /* vaes: AES over 256 and 512 bits */
#define FEATURE_VPCLMULQDQ 89u          /* vpclmulqdq: carry-less multiply over 256 and 512 bits */
#define FEATURE_GFNI 90u                /* gfni: Galois-field instructions */
#define FEATURE_AVX_VNNI 91u            /* avx_vnni: VEX VNNI */
#define FEATURE_AVX_IFMA 92u            /* avx_ifma: VEX IFMA */
#define FEATURE_AVX_VNNI_INT8 93u       /* avx_vnni_int8: VEX VNNI-INT8 */
#define FEATURE_AVX_VNNI_INT16 94u      /* avx_vnni_int16: VEX VNNI-INT16 */
#define FEATURE_AVX_NE_CONVERT 95u      /* avx_ne_convert: VEX bfloat16 and half conversions */
#define FEATURE_CMPCCXADD 96u           /* cmpccxadd: cmpccxadd */
#define FEATURE_SHA512 97u              /* sha512: vsha512* */
#define FEATURE_SM3 98u                 /* sm3: vsm3* */
#define FEATURE_SM4 99u                 /* sm4: vsm4* */
#define FEATURE_AMX_TILE 100u           /* amx_tile: AMX tiles */
#define FEATURE_AMX_INT8 101u           /* amx_int8: AMX 8-bit products */
#define FEATURE_AMX_BF16 102u           /* amx_bf16: AMX bfloat16 products */
#define FEATURE_AMX_FP16 103u           /* amx_fp16: AMX half products */
#define FEATURE_AMX_COMPLEX 104u        /* amx_complex: AMX complex products */
#define FEATURE_XOP 105u                /* xop: AMD XOP */
#define FEATURE_FMA4 106u               /* fma4: AMD FMA4 */
#define FEATURE_TBM 107u                /* tbm: AMD TBM */
#define FEATURE_3DNOW 108u              /* 3dnow: AMD 3DNow! */
#define FEATURE_3DNOWEXT 109u           /* 3dnowext: AMD 3DNow! extensions */
#define FEATURE_SSE4A 110u              /* sse4a: AMD SSE4A */
#define FEATURE_CLZERO 111u             /* clzero: clzero */
#define FEATURE_MWAITX 112u             /* mwaitx: monitorx, mwaitx */
#define FEATURE_RDPRU 113u              /* rdpru: rdpru */
#define FEATURE_LWP 114u                /* lwp: AMD lightweight profiling */
#define FEATURE_APX_F 115u              /* apx_f: APX (extended general registers) */
#define FEATURE_INVLPGB 116u            /* invlpgb: invlpgb, tlbsync */
#define FEATURE_MCOMMIT 117u            /* mcommit: mcommit */
#define FEATURE_SEV_SNP 118u            /* sev_snp: pvalidate, rmpadjust, rmpupdate, psmash */
#define FEATURE_COUNT 119u              /* one past the highest feature number */

#if defined(_MSC_VER)
#pragma pack(push, 1)
#define X86DEC_PACKED
#else
#define X86DEC_PACKED __attribute__((packed))
#endif

/* Effect of the instruction on each status flag: one FX_* code per flag. */
typedef struct X86DEC_PACKED FlagEffects {
  uint8_t OF, SF, ZF, AF, PF, CF, TF, IF, DF, NT, RF;
  uint8_t Reserved; /* always 0 */
} FlagEffects;

/* What the instruction is and does. Zero-filled at the start of every decode. */
typedef struct X86DEC_PACKED InstructionInfo {
  uint32_t CategoryCode;   /* SET_* (high half) + KIND_* (low half) */
  uint32_t OpcodeValue;    /* opcode byte; 0x0F00+b; 0x0F3800+b; 0x0F3A00+b (prefixes excluded); the
                              EVEX maps 4, 5 and 6: 0x0400+b, 0x0500+b, 0x0600+b; the XOP maps 8, 9, 0A:
                              0x0800+b, 0x0900+b, 0x0A00+b; 3DNow! (0F 0F, its opcode byte b after the
                              operands): 0x0F0F00+b; REX2.M0: 0x0F00+b */
  char MnemonicText[16];   /* lower-case mnemonic and one blank ("add "), "??? " when undefined; 15 letters
                              fill it without the blank; a longer one: its first 12 letters and "..." */
  int32_t BranchKind;      /* BRANCH_* code, 0 when the instruction does not branch */
  FlagEffects Flags;       /* effect on each status flag */
  uint64_t TargetAddress;  /* target of a branch or of a RIP-relative memory operand */
  uint64_t ImmediateValue; /* the immediate constant, extended as the instruction decides */
  /* REGCLASS_* + register bits of registers changed without being named. push and pop of a general or
   * segment register (50-5F, 06-1F, 0F A0-A9), pop to r/m (8F) and push of an immediate (68, 6A) add
   * ARG_REGISTER to them (the stack pointer: ARG_REGISTER + REGCLASS_GENERAL + REG_BIT4); no other
   * instruction does. */
  uint32_t ImplicitRegs;
} InstructionInfo;

/* Addressing parts of a memory operand. */
typedef struct X86DEC_PACKED MemoryInfo {
  uint32_t Base;        /* register bit of the base register, 0 = none */
  uint32_t Index;       /* register bit of the index register, 0 = none */
  uint32_t Scale;       /* 1, 2, 4 or 8 with an index; 0 without (a SIB scale field 0 gives 1) */
  int64_t Displacement; /* sign-extended displacement (a 16-bit absolute offset is zero-extended) */
} MemoryInfo;

/* One operand of the instruction. */
typedef struct X86DEC_PACKED OperandInfo {
  char Text[32];     /* operand text without size keyword, segment or brackets; empty if absent */
  uint32_t Kind;     /* ARG_* bits; registers add one REGCLASS_* bit and register bits */
  uint32_t Size;     /* size in bits */
  uint32_t Position; /* 0 = low part of the register; 1 = high byte (ah, ch, dh, bh) */
  uint32_t Access;   /* ACCESS_READ | ACCESS_WRITE, 0 = neither */
  MemoryInfo Memory; /* addressing parts of a memory operand */
  uint32_t Segment;  /* SEG_* code of the segment a memory operand uses */
} OperandInfo;

/* REX prefix bits. */
typedef struct X86DEC_PACKED RexInfo {
  uint8_t W, R, X, B; /* each 0 or 1; with REX2 and EVEX map 4 R, X, B are 0..3 (see APX_* above) */
  uint8_t State;      /* 1 (REX_STATE_REX) once a REX prefix was consumed, 2 (REX_STATE_REX2) a REX2 prefix */
} RexInfo;

/* Prefixes seen and how each was used. Zero-filled at the start of every decode. */
typedef struct X86DEC_PACKED PrefixInfo {
  uint32_t Count;            /* prefix bytes consumed (legacy and REX) */
  uint32_t Reserved;         /* 0; under DECODE_MODERN the VEX/EVEX fields (VECTOR_* above) */
  uint8_t Lock;              /* F0: PFX_* state */
  uint8_t OperandSizePrefix; /* 66 */
  uint8_t AddressSizePrefix; /* 67 */
  uint8_t Repne;             /* F2 */
  uint8_t Rep;               /* F3 */
  uint8_t FS;                /* 64 */
  uint8_t SS;                /* 36 */
  uint8_t GS;                /* 65 */
  uint8_t ES;                /* 26 */
  uint8_t CS;                /* 2E */
  uint8_t DS;                /* 3E */
  uint8_t BranchTaken;       /* 1: a 3E prefix on a conditional jump */
  uint8_t BranchNotTaken;    /* 1: a 2E prefix on a conditional jump */
  RexInfo Rex;               /* the REX prefix applied */
} PrefixInfo;

/* The decoder's working area (40 32-bit words). Reset by every call; callers never read or write it. */
typedef struct X86DEC_PACKED DecoderState {
  uintptr_t Cursor;                    /* address of the byte being decoded */
  uint64_t RuntimeBase;                /* the address targets count from (RuntimeAddress, or CodeAddress) */
  uintptr_t StartAddress;              /* copy of CodeAddress */
  uint64_t EndAddress;                 /* one past the last readable byte, 0 = no limit */
  int32_t SavedOperandSize;            /* OperandSize before a 66 prefix changed it */
  int32_t OperandSize;                 /* 8 (byte patterns), 16, 32 or 64 */
  int32_t MemSizeCode;                 /* 0; 1..8 decorate Operand1; 101..108 decorate Operand2 */
  int32_t AddressSize;                 /* 16, 32 or 64 */
  int32_t ModField, RmField;           /* fields of the last ModRM byte */
  int32_t SibIndex, SibScale, SibBase; /* fields of the SIB byte */
  int32_t RegField;                    /* ModRM reg field + 8 * REX.R */
  int32_t ModRmExtra;                  /* bytes after the ModRM byte (SIB and displacement) */
  int32_t NumberFormat;                /* FormatOptions & 0xFF0000 */
  int32_t SyntaxCode;                  /* FormatOptions & 0xFF00 */
  int32_t ArchMode;                    /* copy of Architecture */
  int32_t ImmediateSize;               /* bits of the immediate, where the handler records it */
  int32_t PrefixBytes;                 /* legacy and REX prefix bytes consumed */
  int32_t RepActive, RepneActive;      /* 1 while an F3 / F2 prefix is in force */
  int32_t SegmentDisplay;              /* FormatOptions & 0xFF000000 */
  int32_t FsOverride;                  /* 1 once a 64 prefix was consumed */
  int32_t ThirdOperand;                /* nonzero when Operand3 is printed */
  int32_t TabOption;                   /* FormatOptions & 0xFF */
  int32_t OpcodeError;                 /* set by an undefined opcode */
  RexInfo Rex;                         /* working REX bits */
  uint8_t OutOfBlock;                  /* set when a read would pass the limit */
  uint8_t PrefixPending;               /* set by a prefix handler: the entry dispatches the next byte */
  uint8_t RipOperand;                  /* 1..3: the RIP-relative operand, resolved once the length is known */
  uint8_t FourthOperand; /* a fourth operand ends Text: 1 the immediate byte, 2/3/4 an xmm/ymm/zmm register in
                            bits 7-4 of the immediate (ImmediateValue) after the third, 5/6/7 one before it,
                            8 the second immediate byte (insertq) */
  uint8_t VsibIndex;     /* the SIB index is a vector register: 1 xmm, 2 ymm, 3 zmm; +4: registers 16-31 */
  uint8_t Disp8Shift;    /* an 8-bit displacement is scaled by 1 << Disp8Shift (EVEX disp8*N) */
  uint32_t ApxFields; /* the APX_* fields of an EVEX map 4 form, added to Reserved once its text is built */
  uint8_t ApxText;    /* the marks of an EVEX map 4 text: 1 "{nf} ", 2 "{evex} ", 4 "{dfv=...} " */
  uint8_t Spare[160 - 2 * sizeof(uintptr_t) - 16 - 23 * 4 - 5 - 3 - 3 - 5];
} DecoderState;

/* The caller-owned record: five inputs, the results, and the decoder's working area. */
typedef struct X86DEC_PACKED DecodeRecord {
  uintptr_t CodeAddress;   /* input: address of the instruction's first byte in the caller's memory */
  uint64_t RuntimeAddress; /* input: address the code runs at (0: CodeAddress); used for targets */
  uint32_t BufferLimit;    /* input: bytes from CodeAddress the decoder may read, 0 = no limit */
  char Text[64];           /* result: the complete instruction text; a longer one is shortened (zeros of
                              numbers, TAB_ON padding, implied size keywords), as a last resort cut to end
                              in "..." */
  uint32_t Architecture;   /* input: 64 = 64-bit, 16 = 16-bit, anything else = 32-bit */
  uint64_t FormatOptions; /* input: TAB_ON | SYNTAX_* | NUMBER_* | SEGMENTS_SHOWN, DECODE_MODERN, TEXT_NONE */
  InstructionInfo Instruction; /* result: what the instruction is and does */
  OperandInfo Operand1;        /* result: first operand (destination in Intel order) */
  OperandInfo Operand2;        /* result: second operand */
  OperandInfo Operand3;        /* result: third operand (an immediate or cl) */
  PrefixInfo Prefixes;         /* result: prefixes seen and how they were used */
  DecoderState State;          /* the decoder's working area */
} DecodeRecord;

/* Where the parts of an instruction lie, for callers that copy or relocate code (DecodeLength).
 * Offsets count from the instruction's first byte; 0 means the part is absent. */
typedef struct X86DEC_PACKED InstructionLayout {
  uint8_t Length;             /* bytes, prefixes included */
  uint8_t PrefixCount;        /* legacy and REX prefix bytes before the opcode (VEX/EVEX bytes not counted) */
  uint8_t OpcodeOffset;       /* the opcode byte proper: after the 0F / 0F 38 / 0F 3A escapes and after a
                                 VEX/EVEX prefix */
  uint8_t ModRmOffset;        /* the ModRM byte, also where the whole byte is part of the opcode (0F 01 D0) */
  uint8_t DisplacementOffset; /* the displacement; the offset of A0-A3 counts as one */
  uint8_t DisplacementSize;   /* bytes (an EVEX compressed displacement: 1) */
  uint8_t ImmediateOffset;    /* the first immediate, the relative branch offset, or the is4 register byte */
  uint8_t ImmediateSize;      /* bytes */
  uint8_t Immediate2Offset;   /* the second immediate (enter, the selector of a far pointer, extrq/insertq) */
  uint8_t Immediate2Size;     /* bytes */
  uint8_t Flags;              /* LAYOUT_RELATIVE_BRANCH | LAYOUT_RIP_RELATIVE */
  uint8_t Reserved;           /* 0 */
} InstructionLayout;

/* A set of CPU features (InstructionFeatures): bit n (Bits[n / 64], bit n % 64) is FEATURE_* number n. */
typedef struct X86DEC_PACKED FeatureSet {
  uint64_t Bits[4];
} FeatureSet;

#if defined(_MSC_VER)
#pragma pack(pop)
#endif

/* Decodes the instruction at CodeAddress. Returns its length, DECODE_OUT_OF_BLOCK (0) when it needs a
 * byte beyond BufferLimit, or DECODE_UNKNOWN_OPCODE (-1) when the opcode is undefined. */
X86DEC_API int32_t DecodeInstruction(DecodeRecord* record);
/* The length of the instruction at `code` and where its parts lie, without decoding it in full. For the
 * same bytes, limit (0 = none), architecture and options & DECODE_MODERN it returns exactly what
 * DecodeInstruction returns: the length, DECODE_OUT_OF_BLOCK or DECODE_UNKNOWN_OPCODE. `layout` may be
 * NULL; it is all zero on a result of 0 or -1, and for a length above 255. */
X86DEC_API int32_t DecodeLength(const void* code, uint32_t limit, uint32_t architecture, uint64_t options,
                                InstructionLayout* layout);
/* Decodes a linear sweep of the `size` bytes at `code`, up to `capacity` instructions, into the caller's
 * arrays. Instruction i is what DecodeInstruction gives with CodeAddress = code + offset, RuntimeAddress =
 * address + offset, BufferLimit = the bytes left (at most 0xFFFFFFFF), Architecture = architecture and
 * FormatOptions = options, except that runtime addresses are taken as they are: at address 0 targets
 * count from 0, not from the host address of the bytes.
 *   results  (required, `capacity` elements): results[i] is the length of instruction i, or
 *            DECODE_UNKNOWN_OPCODE for an undefined opcode, which covers one byte ("??? ") and the sweep
 *            goes on with the next byte.
 *   records  (NULL, or `capacity` records): records[i] is the record of instruction i.
 *   lines    (NULL, or SWEEP_LINES_SIZE(capacity) bytes): the Text of each instruction in turn, each
 *            followed by a newline, and a terminating NUL after the last.
 * The sweep stops after `capacity` instructions, at the end of the bytes, or before an instruction cut
 * off by the end of the bytes (it gets no result; its record slot may have been written). Returns the
 * number of instructions decoded; `*consumed` (unless NULL) receives the bytes they cover. A count below
 * `capacity` means the sweep is over: then `*consumed` < size means the bytes from there on are a
 * cut-off instruction. With NULL code or results nothing is decoded. Reads nothing outside the `size`
 * bytes and writes nothing outside the arrays; keeps no state, so any number of threads may sweep. */
#define SWEEP_LINE_BYTES 64u /* the longest line: 63 characters of Text and the newline */
#define SWEEP_LINES_SIZE(capacity) ((capacity)*SWEEP_LINE_BYTES + 1u)
X86DEC_API size_t DecodeSweep(const void* code, size_t size, uint64_t address, uint32_t architecture,
                              uint64_t options, DecodeRecord* records, int32_t* results, char* lines,
                              size_t capacity, size_t* consumed);
/* The decoder's version ("4.1") and revision ("172"). */
X86DEC_API const char* EngineVersion(void);
X86DEC_API const char* EngineRevision(void);
/* The CPU features the instruction of a record needs to execute, added to `features` (bits already set stay
 * set): every one of them, e.g. an EVEX vpaddb on ymm registers needs avx512bw and avx512vl, and any
 * instruction of 64-bit code lm. `record` is one DecodeInstruction filled with a result above 0 (with or
 * without DECODE_MODERN and TEXT_NONE); after a result of 0 or -1 nothing is set. Returns the number of
 * features the instruction needs (0 for none, a NULL record or a record that holds no instruction). Reads
 * nothing outside the record. */
X86DEC_API uint32_t InstructionFeatures(const DecodeRecord* record, FeatureSet* features);
/* The name of FEATURE_* number `feature` ("avx512f", "sse4_2"); NULL for a number that names none. */
X86DEC_API const char* FeatureName(uint32_t feature);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- Layout pins -------------------------------------------------------------------------------- */
#if defined(__cplusplus)
#define X86DEC_ASSERT(cond, name) static_assert(cond, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define X86DEC_ASSERT(cond, name) _Static_assert(cond, #name)
#else
#define X86DEC_ASSERT(cond, name) typedef char x86dec_assert_##name[(cond) ? 1 : -1]
#endif

X86DEC_ASSERT(sizeof(FlagEffects) == 12, flag_effects_size);
X86DEC_ASSERT(offsetof(FlagEffects, OF) == 0 && offsetof(FlagEffects, SF) == 1 &&
                  offsetof(FlagEffects, ZF) == 2 && offsetof(FlagEffects, AF) == 3 &&
                  offsetof(FlagEffects, PF) == 4 && offsetof(FlagEffects, CF) == 5 &&
                  offsetof(FlagEffects, TF) == 6 && offsetof(FlagEffects, IF) == 7 &&
                  offsetof(FlagEffects, DF) == 8 && offsetof(FlagEffects, NT) == 9 &&
                  offsetof(FlagEffects, RF) == 10 && offsetof(FlagEffects, Reserved) == 11,
              flag_effects_fields);
X86DEC_ASSERT(offsetof(InstructionInfo, CategoryCode) == 0 && offsetof(InstructionInfo, OpcodeValue) == 4,
              instruction_info_head);
X86DEC_ASSERT(sizeof(InstructionInfo) == 60, instruction_info_size);
X86DEC_ASSERT(offsetof(InstructionInfo, MnemonicText) == 8, mnemonic_offset);
X86DEC_ASSERT(offsetof(InstructionInfo, BranchKind) == 24, branch_kind_offset);
X86DEC_ASSERT(offsetof(InstructionInfo, Flags) == 28, flags_offset);
X86DEC_ASSERT(offsetof(InstructionInfo, TargetAddress) == 40, target_offset);
X86DEC_ASSERT(offsetof(InstructionInfo, ImmediateValue) == 48, immediate_offset);
X86DEC_ASSERT(offsetof(InstructionInfo, ImplicitRegs) == 56, implicit_regs_offset);
X86DEC_ASSERT(sizeof(MemoryInfo) == 20, memory_info_size);
X86DEC_ASSERT(offsetof(MemoryInfo, Base) == 0 && offsetof(MemoryInfo, Index) == 4 &&
                  offsetof(MemoryInfo, Scale) == 8,
              memory_info_fields);
X86DEC_ASSERT(offsetof(MemoryInfo, Displacement) == 12, displacement_offset);
X86DEC_ASSERT(offsetof(OperandInfo, Text) == 0, operand_text_offset);
X86DEC_ASSERT(sizeof(OperandInfo) == 72, operand_info_size);
X86DEC_ASSERT(offsetof(OperandInfo, Kind) == 32, kind_offset);
X86DEC_ASSERT(offsetof(OperandInfo, Size) == 36, size_offset);
X86DEC_ASSERT(offsetof(OperandInfo, Position) == 40, position_offset);
X86DEC_ASSERT(offsetof(OperandInfo, Access) == 44, access_offset);
X86DEC_ASSERT(offsetof(OperandInfo, Memory) == 48, memory_offset);
X86DEC_ASSERT(offsetof(OperandInfo, Segment) == 68, segment_offset);
X86DEC_ASSERT(sizeof(RexInfo) == 5, rex_info_size);
X86DEC_ASSERT(offsetof(RexInfo, W) == 0 && offsetof(RexInfo, R) == 1 && offsetof(RexInfo, X) == 2 &&
                  offsetof(RexInfo, B) == 3 && offsetof(RexInfo, State) == 4,
              rex_info_fields);
X86DEC_ASSERT(sizeof(PrefixInfo) == 26, prefix_info_size);
X86DEC_ASSERT(offsetof(PrefixInfo, Count) == 0 && offsetof(PrefixInfo, Reserved) == 4, prefix_info_head);
X86DEC_ASSERT(offsetof(PrefixInfo, OperandSizePrefix) == 9 && offsetof(PrefixInfo, AddressSizePrefix) == 10 &&
                  offsetof(PrefixInfo, Repne) == 11 && offsetof(PrefixInfo, Rep) == 12 &&
                  offsetof(PrefixInfo, FS) == 13 && offsetof(PrefixInfo, SS) == 14 &&
                  offsetof(PrefixInfo, GS) == 15 && offsetof(PrefixInfo, ES) == 16 &&
                  offsetof(PrefixInfo, CS) == 17 && offsetof(PrefixInfo, DS) == 18 &&
                  offsetof(PrefixInfo, BranchTaken) == 19,
              prefix_states);
X86DEC_ASSERT(offsetof(PrefixInfo, Lock) == 8, lock_offset);
X86DEC_ASSERT(offsetof(PrefixInfo, BranchNotTaken) == 20, branch_not_taken_offset);
X86DEC_ASSERT(offsetof(PrefixInfo, Rex) == 21, prefix_rex_offset);
X86DEC_ASSERT(sizeof(DecoderState) == 160, working_area_size);
X86DEC_ASSERT(sizeof(InstructionLayout) == 12, instruction_layout_size);
X86DEC_ASSERT(offsetof(InstructionLayout, ModRmOffset) == 3 &&
                  offsetof(InstructionLayout, ImmediateOffset) == 6 &&
                  offsetof(InstructionLayout, Flags) == 10 && offsetof(InstructionLayout, Reserved) == 11,
              instruction_layout_fields);
X86DEC_ASSERT(sizeof(FeatureSet) == 32 && FEATURE_COUNT <= 256, feature_set_size);
X86DEC_ASSERT(sizeof(uintptr_t) == 8 || sizeof(uintptr_t) == 4, pointer_width);
/* Offsets after Text depend on the width of CodeAddress (P = 8 on a 64-bit host, 4 on a 32-bit one). */
#define X86DEC_P ((size_t)sizeof(uintptr_t))
X86DEC_ASSERT(offsetof(DecodeRecord, CodeAddress) == 0, code_address_offset);
X86DEC_ASSERT(offsetof(DecodeRecord, RuntimeAddress) == X86DEC_P, runtime_address_offset);
X86DEC_ASSERT(offsetof(DecodeRecord, BufferLimit) == X86DEC_P + 8, buffer_limit_offset);
X86DEC_ASSERT(offsetof(DecodeRecord, Text) == X86DEC_P + 12, text_offset);
X86DEC_ASSERT(offsetof(DecodeRecord, Architecture) == X86DEC_P + 76, architecture_offset);
X86DEC_ASSERT(offsetof(DecodeRecord, FormatOptions) == X86DEC_P + 80, format_options_offset);
X86DEC_ASSERT(offsetof(DecodeRecord, Instruction) == X86DEC_P + 88, instruction_offset);
X86DEC_ASSERT(offsetof(DecodeRecord, Operand1) == X86DEC_P + 148, operand1_offset);
X86DEC_ASSERT(offsetof(DecodeRecord, Operand2) == X86DEC_P + 220, operand2_offset);
X86DEC_ASSERT(offsetof(DecodeRecord, Operand3) == X86DEC_P + 292, operand3_offset);
X86DEC_ASSERT(offsetof(DecodeRecord, Prefixes) == X86DEC_P + 364, prefixes_offset);
X86DEC_ASSERT(offsetof(DecodeRecord, State) == X86DEC_P + 390, working_area_offset);
X86DEC_ASSERT(sizeof(DecodeRecord) == X86DEC_P + 550, record_size);
#undef X86DEC_P

#endif /* X86DEC_H */
