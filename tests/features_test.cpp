// CPU features of decoded instructions (InstructionFeatures, FeatureName): one vector per feature over the
// legacy, VEX and EVEX spaces, the forms whose features depend on the vector length, the prefix or the
// operands, and what a record without an instruction gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/x86dec.h"
#include "harness.h"

namespace {

using x86dec_test::Decode;
using x86dec_test::Decoded;

// Option bits that nearly every row uses; the legacy rows in kDependent pass 0 instead, to show
// that those forms need the same features without it.
constexpr uint64_t kModern = DECODE_MODERN;

// One row of a feature table: the decode mode, the decoder option bits, the instruction bytes as
// hex pairs separated by blanks, and the expected names. The names must come in the order Names
// produces, which is plain std::string order, so "3dnowprefetch" comes before "lm" and "avx512f"
// before "avx512vl", and the whole string is compared at once.
struct FeatureVector {
  uint32_t mode;
  uint64_t options;
  const char* hex;
  const char* features;  // the names, sorted, separated by blanks
};

// The names of a set, sorted and separated by blanks.
std::string Names(const FeatureSet& set) {
  // Bit n of the set lives in word n/64 at position n%64. For example, feature 70 is word 1, bit
  // 6. The loop covers all 256 positions of the four words, so a bit outside the named range still
  // shows up.
  std::vector<std::string> names;
  for (uint32_t n = 0; n < 256; ++n) {
    // Shift binds tighter than bitwise and, so this reads as (word >> shift) & 1. A set bit with
    // no name becomes "?", so it shows as a mismatch and is never built from a null pointer.
    if (set.Bits[n / 64] >> (n % 64) & 1) names.emplace_back(FeatureName(n) ? FeatureName(n) : "?");
  }
  // Sorting makes the string independent of how the features are numbered.
  std::sort(names.begin(), names.end());
  std::string out;
  // The names are joined by single blanks with none leading or trailing, so an empty set gives the
  // empty string that rows with no features expect.
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

// Collects one instruction's features into a fresh set and returns them as sorted names. If count
// is given, it receives InstructionFeatures' own return value so the caller can compare it with
// the number of names.
std::string FeaturesOf(const Decoded& d, uint32_t* count = nullptr) {
  // Zeroed first because InstructionFeatures adds to whatever the set already holds, as
  // AddToTheSetAndCountWithoutOne shows; a dirty set would leak bits into the result.
  FeatureSet set{};
  const uint32_t n = InstructionFeatures(&d.record, &set);
  if (count != nullptr) *count = n;
  return Names(set);
}

// Checks every row, as decoded with its options and with TEXT_NONE added; a failing row names its bytes.
void CheckFeatures(const std::vector<FeatureVector>& rows) {
  for (const FeatureVector& v : rows) {
    // Each row is decoded twice, as given and with TEXT_NONE added, so the features must not
    // depend on whether text is produced.
    for (const uint64_t extra : {uint64_t{0}, uint64_t{TEXT_NONE}}) {
      const Decoded d = Decode(v.mode, v.hex, v.options | extra);
      // ASSERT returns from CheckFeatures, so a row that fails to decode also skips the rows after
      // it rather than reading features from a record with no instruction.
      ASSERT_GT(d.result, 0) << "mode " << v.mode << " bytes " << v.hex;
      uint32_t count = 0;
      const std::string got = FeaturesOf(d, &count);
      EXPECT_EQ(got, v.features) << "mode " << v.mode << " bytes " << v.hex << " ("
                                 << d->Instruction.MnemonicText << ") options " << std::hex
                                 << (v.options | extra);
      // Expected count: zero for an empty string, otherwise blanks plus one. For example, "avx512f
      // avx512vl lm" has two blanks, so 3. The returned count must therefore equal the number of
      // distinct features, with no duplicates counted.
      const size_t names =
          v.features[0] == 0 ? 0 : std::count(v.features, v.features + strlen(v.features), ' ') + 1;
      EXPECT_EQ(count, names) << "bytes " << v.hex;
    }
  }
}

// One vector per feature (iced-x86 and the manuals agree on each but where noted), 64-bit code.
const std::vector<FeatureVector> kOnePerFeature = {
    {64, kModern, "DD 00", "fpu lm"},                                      // fld
    {64, kModern, "0F 44 C1", "cmov lm"},                                  // cmove
    {64, kModern, "0F C7 0E", "cx8 lm"},                                   // cmpxchg8b
    {64, kModern, "48 0F C7 0E", "cx16 lm"},                               // cmpxchg16b
    {64, kModern, "0F FC C1", "lm mmx"},                                   // paddb
    {64, kModern, "0F 58 C1", "lm sse"},                                   // addps
    {64, kModern, "66 0F 58 C1", "lm sse2"},                               // addpd
    {64, kModern, "F2 0F 7C C1", "lm pni"},                                // haddps
    {64, kModern, "66 0F 38 00 C1", "lm ssse3"},                           // pshufb
    {64, kModern, "66 0F 38 40 C1", "lm sse4_1"},                          // pmulld
    {64, kModern, "F2 0F 38 F0 C0", "lm sse4_2"},                          // crc32
    {64, kModern, "F3 0F B8 C1", "lm popcnt"},                             // popcnt
    {64, kModern, "F3 0F BD C1", "abm lm"},                                // lzcnt
    {64, kModern, "0F 38 F0 06", "lm movbe"},                              // movbe
    {64, kModern, "9F", "lahf_lm lm"},                                     // lahf
    {64, kModern, "0F AE 00", "fxsr lm"},                                  // fxsave
    {64, kModern, "0F 31", "lm tsc"},                                      // rdtsc
    {64, kModern, "0F 32", "lm msr"},                                      // rdmsr
    {64, kModern, "0F A2", "cpuid lm"},                                    // cpuid
    {64, kModern, "0F 34", "lm sep"},                                      // sysenter
    {64, kModern, "0F 05", "lm syscall"},                                  // syscall
    {64, kModern, "0F AE 38", "clflush lm"},                               // clflush
    {64, kModern, "0F 01 C8", "lm monitor"},                               // monitor
    {64, kModern, "0F 01 F9", "lm rdtscp"},                                // rdtscp
    {64, kModern, "0F AE 20", "lm xsave"},                                 // xsave
    {64, kModern, "0F AE 30", "lm xsaveopt"},                              // xsaveopt
    {64, kModern, "0F C7 20", "lm xsavec"},                                // xsavec
    {64, kModern, "0F C7 28", "lm xsaves"},                                // xsaves
    {64, kModern, "C5 FC 58 C1", "avx lm"},                                // vaddps
    {64, kModern, "C5 FD FE C1", "avx2 lm"},                               // vpaddd
    {64, kModern, "C4 E2 F1 A8 C2", "fma lm"},                             // vfmadd213pd
    {64, kModern, "C4 E2 79 13 C1", "f16c lm"},                            // vcvtph2ps
    {64, kModern, "C4 E2 70 F2 C1", "bmi1 lm"},                            // andn
    {64, kModern, "C4 E2 73 F6 C1", "bmi2 lm"},                            // mulx
    {64, kModern, "66 0F 38 F6 C1", "adx lm"},                             // adcx
    {64, kModern, "66 0F 38 DC C1", "aes lm"},                             // aesenc
    {64, kModern, "66 0F 3A 44 C1 00", "lm pclmulqdq"},                    // pclmullqlqdq
    {64, kModern, "0F 38 C8 C1", "lm sha_ni"},                             // sha1nexte
    {64, kModern, "0F C7 F0", "lm rdrand"},                                // rdrand
    {64, kModern, "0F C7 F8", "lm rdseed"},                                // rdseed
    {64, kModern, "0F 0D 08", "3dnowprefetch lm"},                         // prefetchw
    {64, kModern, "0F 0D 10", "lm prefetchwt1"},                           // prefetchwt1
    {64, kModern, "F3 48 0F AE C0", "fsgsbase lm"},                        // rdfsbase
    {64, kModern, "F3 0F C7 F8", "lm rdpid"},                              // rdpid
    {64, kModern, "66 0F AE 38", "clflushopt lm"},                         // clflushopt
    {64, kModern, "66 0F AE 30", "clwb lm"},                               // clwb
    {64, kModern, "66 0F 38 82 00", "invpcid lm"},                         // invpcid
    {64, kModern, "0F 38 F9 00", "lm movdiri"},                            // movdiri
    {64, kModern, "66 0F 38 F8 00", "lm movdir64b"},                       // movdir64b
    {64, kModern, "0F 1C 00", "cldemote lm"},                              // cldemote
    {64, kModern, "66 0F AE F1", "lm waitpkg"},                            // tpause
    {64, kModern, "0F 01 E8", "lm serialize"},                             // serialize
    {64, kModern, "F2 0F 01 E8", "lm tsxldtrk"},                           // xsusldtrk
    {64, kModern, "0F 01 D6", "lm rtm"},                                   // xtest
    {64, kModern, "F2 0F 38 F8 00", "enqcmd lm"},                          // enqcmd
    {64, kModern, "F3 0F AE 20", "lm ptwrite"},                            // ptwrite
    {64, kModern, "0F 01 EE", "lm pku"},                                   // rdpkru
    {64, kModern, "0F 01 CB", "lm smap"},                                  // stac
    {64, kModern, "F3 0F 1E FA", "ibt lm"},                                // endbr64
    {64, kModern, "F3 0F 1E C8", "lm shstk"},                              // rdsspd
    {64, kModern, "F3 0F 01 EC", "lm uintr"},                              // uiret
    {64, kModern, "F3 0F 3A F0 C0 01", "hreset lm"},                       // hreset
    {64, kModern, "F3 0F 09", "lm wbnoinvd"},                              // wbnoinvd
    {64, kModern, "0F 01 C5", "lm pconfig"},                               // pconfig
    {64, kModern, "0F 01 CF", "lm sgx"},                                   // encls
    {64, kModern, "0F 01 C1", "lm vmx"},                                   // vmcall
    {64, kModern, "0F 37", "lm smx"},                                      // getsec
    {64, kModern, "0F 01 D8", "lm svm"},                                   // vmrun
    {64, kModern, "62 F1 7C 48 58 C1", "avx512f lm"},                      // vaddps
    {64, kModern, "62 F1 7C 28 58 C1", "avx512f avx512vl lm"},             // vaddps
    {64, kModern, "62 F1 7D 48 FC C1", "avx512bw lm"},                     // vpaddb
    {64, kModern, "62 F1 7C 48 54 C1", "avx512dq lm"},                     // vandps
    {64, kModern, "62 F2 7D 48 C4 C1", "avx512cd lm"},                     // vpconflictd
    {64, kModern, "62 F2 7D 48 50 C1", "avx512_vnni lm"},                  // vpdpbusd
    {64, kModern, "62 F5 7C 48 58 C1", "avx512_fp16 lm"},                  // vaddph
    {64, kModern, "62 F2 7E 48 52 C1", "avx512_bf16 avx512f lm"},          // vdpbf16ps
    {64, kModern, "62 F2 7D 48 8D C1", "avx512vbmi lm"},                   // vpermb
    {64, kModern, "62 F2 FD 48 70 C1", "avx512_vbmi2 lm"},                 // vpshldvw
    {64, kModern, "62 F2 FD 48 B4 C1", "avx512ifma lm"},                   // vpmadd52luq
    {64, kModern, "62 F2 7D 48 54 C1", "avx512_bitalg lm"},                // vpopcntb
    {64, kModern, "62 F2 7D 48 55 C1", "avx512_vpopcntdq lm"},             // vpopcntd
    {64, kModern, "62 F2 7F 48 68 C1", "avx512_vp2intersect avx512f lm"},  // vp2intersectd
    {64, kModern, "62 F2 7D 48 C8 C1", "avx512er lm"},                     // vexp2ps
    {64, kModern, "62 F2 7D 49 C6 0C 00", "avx512pf lm"},                  // vgatherpf0dps
    {64, kModern, "62 F2 7F 48 9A 00", "avx512_4fmaps lm"},                // v4fmaddps
    {64, kModern, "62 F2 7F 48 52 00", "avx512_4vnniw lm"},                // vp4dpwssd
    {64, kModern, "C4 E2 7D DC C1", "lm vaes"},                            // vaesenc
    {64, kModern, "C4 E3 7D 44 C1 00", "lm vpclmulqdq"},                   // vpclmullqlqdq
    {64, kModern, "66 0F 38 CF C1", "gfni lm"},                            // gf2p8mulb
    {64, kModern, "C4 E2 71 50 C2", "avx_vnni lm"},                        // vpdpbusd
    {64, kModern, "C4 E2 F1 B4 C2", "avx_ifma lm"},                        // vpmadd52luq
    {64, kModern, "C4 E2 73 50 C2", "avx_vnni_int8 lm"},                   // vpdpbssd
    {64, kModern, "C4 E2 72 D2 C2", "avx_vnni_int16 lm"},                  // vpdpwsud
    {64, kModern, "C4 E2 7A B1 00", "avx_ne_convert lm"},                  // vbcstnebf162ps
    {64, kModern, "C4 E2 71 E0 00", "cmpccxadd lm"},                       // cmpoxadd
    {64, kModern, "C4 E2 7F CB C1", "avx lm sha512"},                      // vsha512rnds2
    {64, kModern, "C4 E2 70 DA C1", "avx lm sm3"},                         // vsm3msg1
    {64, kModern, "C4 E2 72 DA C1", "avx lm sm4"},                         // vsm4key4
    {64, kModern, "C4 E2 78 49 00", "amx_tile lm"},                        // ldtilecfg
    {64, kModern, "C4 E2 6B 5E C1", "amx_int8 lm"},                        // tdpbssd
    {64, kModern, "C4 E2 6A 5C C1", "amx_bf16 lm"},                        // tdpbf16ps
    {64, kModern, "C4 E2 6B 5C C1", "amx_fp16 lm"},                        // tdpfp16ps
    {64, kModern, "C4 E2 69 6C C1", "amx_complex lm"},                     // tcmmimfp16ps
    {64, kModern, "C4 E3 F1 69 C2 20", "fma4 lm"},                         // vfmaddpd
    {64, kModern, "C4 E3 71 48 C3 42", "lm xop"},                          // vpermil2ps
    {64, kModern, "0F 0E", "3dnow lm"},                                    // femms
    {64, kModern, "0F 0F C1 BB", "3dnowext lm"},                           // pswapd
    {64, kModern, "8F E8 70 A3 C2 30", "lm xop"},                          // vpperm
    {64, kModern, "8F EA 78 10 C1 04 08 00 00", "lm tbm"},                 // bextr
    {64, kModern, "8F E9 78 12 C1", "lm lwp"},                             // llwpcb
    {64, kModern | DECODE_AMD, "66 0F 79 C1", "lm sse4a"},                 // extrq
    {64, kModern, "0F 01 FC", "clzero lm"},                                // clzero
    {64, kModern, "0F 01 FA", "lm mwaitx"},                                // monitorx
    {64, kModern, "0F 01 FD", "lm rdpru"},                                 // rdpru
    {64, kModern, "0F 01 FE", "invlpgb lm"},                               // invlpgb
    {64, kModern, "F3 0F 01 FA", "lm mcommit"},                            // mcommit
    {64, kModern, "F2 0F 01 FF", "lm sev_snp"},                            // pvalidate
    {64, kModern, "D5 18 01 C8", "apx_f lm"},                              // add r16, rcx
    {64, kModern, "62 F4 7C 18 01 C8", "apx_f lm"},                        // add eax, eax, ecx
    {64, kModern, "62 F1 7D 28 FC C1", "avx512bw avx512vl lm"},            // vpaddb
    {64, kModern, "62 F1 7D 08 FC C1", "avx512bw avx512vl lm"},            // vpaddb
    {64, kModern, "C4 E2 71 50 C2", "avx_vnni lm"},                        // vpdpbusd
    {64, kModern, "62 F2 75 08 50 C2", "avx512_vnni avx512vl lm"},         // vpdpbusd
    {64, kModern, "C4 E2 61 DC C1", "aes avx lm"},                         // vaesenc
    {64, kModern, "C4 E2 65 DC C1", "lm vaes"},                            // vaesenc
    {64, kModern, "62 F2 65 08 DC C1", "avx512vl lm vaes"},                // vaesenc
    {64, kModern, "62 F2 65 48 DC C1", "avx512f lm vaes"},                 // vaesenc
    {64, kModern, "C4 E2 79 18 C1", "avx2 lm"},                            // vbroadcastss
    {64, kModern, "C4 E2 79 18 00", "avx lm"},                             // vbroadcastss
    {64, kModern, "C4 E2 7D 18 00", "avx lm"},                             // vbroadcastss
    {64, kModern, "62 F1 7E 08 58 C1", "avx512f lm"},                      // vaddss
    {64, kModern, "62 F1 7E 18 58 C1", "avx512f lm"},                      // vaddss
    {64, kModern, "62 F1 7C 18 58 C1", "avx512f lm"},                      // vaddps
    {64, kModern, "C5 F8 90 C1", "avx512f lm"},                            // kmovw
    {64, kModern, "C5 F9 90 C1", "avx512dq lm"},                           // kmovb
    {64, kModern, "C4 E1 F9 90 C1", "avx512bw lm"},                        // kmovd
    {64, kModern, "62 F1 FF 08 12 C1", "avx512f avx512vl lm"},             // vmovddup
    {64, kModern, "62 F1 FF 28 12 C1", "avx512f avx512vl lm"},             // vmovddup
    {64, kModern, "66 0F FC C1", "lm sse2"},                               // paddb
    {64, kModern, "66 0F C4 C0 00", "lm sse2"},                            // pinsrw
    {64, kModern, "0F 70 C1 01", "lm sse"},                                // pshufw
    {64, kModern, "66 0F 72 E0 05", "lm sse2"},                            // psrad
    {64, kModern, "0F 72 E0 05", "lm mmx"},                                // psrad
    {64, kModern, "0F 28 C1", "lm sse"},                                   // movaps
    {64, kModern, "66 0F 28 C1", "lm sse2"},                               // movapd
    {64, kModern, "DA C1", "cmov fpu lm"},                                 // fcmovb
    {64, kModern, "DF 08", "fpu lm pni"},                                  // fisttp
    {64, kModern, "0F 01 D0", "lm xsave"},                                 // xgetbv
    {64, kModern, "C4 E3 F9 CE C1 01", "avx gfni lm"},                     // vgf2p8affineqb
    {64, kModern, "62 F3 FD 08 CE C1 01", "avx512vl gfni lm"},             // vgf2p8affineqb
    {64, kModern, "C4 E3 61 44 01 00", "avx lm pclmulqdq"},                // vpclmullqlqdq
    {64, kModern, "0F 38 C8 C1", "lm sha_ni"},                             // sha1nexte
    {64, kModern, "66 0F 3A 0F C1 01", "lm ssse3"},                        // palignr
};

// Every row is 64-bit code, so every expected set includes lm. Some mnemonics appear more than
// once because their features change with the encoding, the vector length or the operands.
TEST(Features, OneVectorPerFeature) { CheckFeatures(kOnePerFeature); }

// Every feature the decoder can meet has a vector above.
TEST(Features, EveryDecodedFeatureHasAVector) {
  // The set of every name that appears in at least one row of kOnePerFeature.
  std::set<std::string> covered;
  for (const FeatureVector& v : kOnePerFeature) {
    std::string names = v.features;
    // Splits on single blanks. The last name runs to the end of the string, and at then jumps past
    // the end, which stops the loop.
    for (size_t at = 0; at < names.size();) {
      size_t end = names.find(' ', at);
      if (end == std::string::npos) end = names.size();
      covered.insert(names.substr(at, end - at));
      at = end + 1;
    }
  }
  // Left empty, so each named feature must appear in some row; a feature the decoder can never
  // report would be listed here to exempt it.
  const std::set<std::string> notDecoded = {};
  // The loop starts at 1 because FeatureName(0) is null, as the Names test checks; every index
  // from 1 to FEATURE_COUNT-1 has a name, so converting it to std::string is sound.
  for (uint32_t n = 1; n < FEATURE_COUNT; ++n) {
    const std::string name = FeatureName(n);
    EXPECT_TRUE(covered.count(name) != 0 || notDecoded.count(name) != 0) << name << " has no vector";
  }
}

// What depends on more than the row: the vector length, the encoding, the operands, the prefix, the mode.
const std::vector<FeatureVector> kDependent = {
    // The legacy forms decoded without DECODE_MODERN need what they need under it.
    {64, 0, "0F 44 C1", "cmov lm"},
    {64, 0, "F3 0F B8 C1", "lm popcnt"},
    {64, 0, "66 0F FC C1", "lm sse2"},
    {64, 0, "0F FC C1", "lm mmx"},
    {64, 0, "F2 0F 38 F0 C0", "lm sse4_2"},
    {64, 0, "66 0F 3A 44 C1 00", "lm pclmulqdq"},
    // Code of other modes: no lm; lahf and sahf need lahf_lm only in 64-bit code.
    {32, 0, "0F 58 C1", "sse"},
    {32, 0, "9F", ""},
    {16, 0, "0F 44 C1", "cmov"},
    {32, 0, "89 D8", ""},
    {64, 0, "89 D8", "lm"},
    {32, kModern, "C4 E2 7D 58 C1", "avx2"},
    {32, kModern, "62 F1 7D 28 FC C1", "avx512bw avx512vl"},
    // Instructions of every processor.
    {64, 0, "9B", "lm"},
    {64, 0, "F3 90", "lm"},
    {64, 0, "0F 0B", "lm"},
};

// Unlike kOnePerFeature, these rows include 32- and 16-bit code, where lm never appears, and lahf
// in 32-bit code gives an empty set and a count of 0.
TEST(Features, DependOnLengthEncodingOperandsPrefixAndMode) { CheckFeatures(kDependent); }

// A failed or empty decode must neither add a feature nor clear one. The set is seeded with bits 0
// and 2 to catch both, and it is shared across every call below.
TEST(Features, NoInstructionNoFeatures) {
  FeatureSet set{};
  set.Bits[0] = 0x5;  // bits already set stay set
  // Undefined opcodes, one of them rejected only after its row was found (a gather with repeated
  // registers), and an instruction cut off by the limit.
  for (const char* hex : {"0F 04", "C4 E2 79 92 04 00", "FF FF"}) {
    // Each of these stops at DECODE_UNKNOWN_OPCODE, and the features call on the resulting record
    // must still return 0.
    const Decoded d = Decode(64, hex, kModern);
    EXPECT_EQ(d.result, DECODE_UNKNOWN_OPCODE) << hex;
    EXPECT_EQ(InstructionFeatures(&d.record, &set), 0u) << hex;
  }
  // The fifth argument is the byte limit. Five bytes are allowed, but this EVEX form needs a
  // sixth, so the decode ends with DECODE_OUT_OF_BLOCK.
  const Decoded cut = Decode(64, "62 F1 7C 48 58", kModern, 0, 5);
  EXPECT_EQ(cut.result, DECODE_OUT_OF_BLOCK);
  EXPECT_EQ(InstructionFeatures(&cut.record, &set), 0u);
  // The same for a legacy form: the limit of 2 leaves out the ModRM byte.
  const Decoded cutLegacy = Decode(64, "0F 44", 0, 0, 2);
  EXPECT_EQ(cutLegacy.result, DECODE_OUT_OF_BLOCK);
  EXPECT_EQ(InstructionFeatures(&cutLegacy.record, &set), 0u);
  // After five failed records, word 0 still holds only the seed bits and the other three words are
  // still zero.
  EXPECT_EQ(set.Bits[0], 0x5u);
  EXPECT_EQ(set.Bits[1] | set.Bits[2] | set.Bits[3], 0u);
  // A zeroed record that never went through the decoder, and a null record pointer, both give 0
  // and leave the set untouched.
  DecodeRecord empty{};
  EXPECT_EQ(InstructionFeatures(&empty, &set), 0u);
  EXPECT_EQ(InstructionFeatures(nullptr, &set), 0u);
  EXPECT_EQ(set.Bits[0], 0x5u);
}

// The return value counts only the instruction just examined, not the whole set: cmove returns 2
// even though the set then holds 4 names. A null set pointer is accepted and still yields the
// count.
TEST(Features, AddToTheSetAndCountWithoutOne) {
  FeatureSet set{};
  const Decoded a = Decode(64, "62 F1 7D 28 FC C1", kModern);  // vpaddb ymm (EVEX)
  const Decoded b = Decode(64, "0F 44 C1", kModern);           // cmove
  EXPECT_EQ(InstructionFeatures(&a.record, &set), 3u);
  EXPECT_EQ(InstructionFeatures(&b.record, &set), 2u);
  EXPECT_EQ(Names(set), "avx512bw avx512vl cmov lm");
  EXPECT_EQ(InstructionFeatures(&a.record, nullptr), 3u);
}

// The records of a sweep are those of single decodes: the same features.
TEST(Features, SweepRecords) {
  // Five instructions back to back, 3+4+6+4+1 = 18 bytes, ending with a one-byte instruction that
  // needs only lm.
  const std::vector<uint8_t> code =
      x86dec_test::Bytes("0F 44 C1 C5 FD FE C1 62 F1 7C 48 58 C1 F3 0F B8 C1 90");
  DecodeRecord records[8];
  int32_t results[8];
  size_t consumed = 0;
  // The capacity of 8 exceeds the five instructions present, so the sweep stops at the end of the
  // buffer and returns 5.
  const size_t n = DecodeSweep(code.data(), code.size(), 0x1000, 64, DECODE_MODERN, records, results, nullptr,
                               8, &consumed);
  ASSERT_EQ(n, 5u);
  const char* expected[] = {"cmov lm", "avx2 lm", "avx512f lm", "lm popcnt", "lm"};
  for (size_t i = 0; i < n; ++i) {
    // A fresh set for each record, so each expectation holds that record's features alone.
    FeatureSet set{};
    InstructionFeatures(&records[i], &set);
    EXPECT_EQ(Names(set), expected[i]) << i;
  }
}

// Indices 0, FEATURE_COUNT and the largest uint32 have no name. Every valid index has a unique,
// non-empty name made only of lowercase letters, digits and underscores, so no name holds a blank
// and the blank-joined strings above can be split back into names.
TEST(Features, Names) {
  EXPECT_EQ(FeatureName(0), nullptr);
  EXPECT_EQ(FeatureName(FEATURE_COUNT), nullptr);
  EXPECT_EQ(FeatureName(0xFFFFFFFFu), nullptr);
  std::set<std::string> seen;
  for (uint32_t n = 1; n < FEATURE_COUNT; ++n) {
    ASSERT_NE(FeatureName(n), nullptr) << n;
    const std::string name = FeatureName(n);
    EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    EXPECT_FALSE(name.empty());
    for (const char c : name)
      EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << name;
  }
  // The flags as /proc/cpuinfo spells them.
  EXPECT_STREQ(FeatureName(FEATURE_PNI), "pni");
  // Spot checks of individual indices against their exact spellings.
  EXPECT_STREQ(FeatureName(FEATURE_ABM), "abm");
  EXPECT_STREQ(FeatureName(FEATURE_SHA_NI), "sha_ni");
  EXPECT_STREQ(FeatureName(FEATURE_3DNOWPREFETCH), "3dnowprefetch");
  EXPECT_STREQ(FeatureName(FEATURE_AVX512_VNNI), "avx512_vnni");
  EXPECT_STREQ(FeatureName(FEATURE_AVX512VBMI), "avx512vbmi");
  EXPECT_STREQ(FeatureName(FEATURE_LM), "lm");
}

}  // namespace
