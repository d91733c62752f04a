// InstructionFeatures and FeatureName: the CPU features of a decoded instruction.
//
// The vector forms and the newer legacy-encoded forms carry their features as a column of their rows
// (vector/forms.h, multibyte/modern.h); the decode copies the row's column into the working area
// (core/features.h). Every other legacy instruction needs what its instruction set says (CategoryCode:
// SET_SSE2 -> sse2), except the members listed below by mnemonic, which came with a CPUID flag of their
// own (cmov, cmpxchg8b, rdtsc, ...). Nothing here runs during a decode.
#include <bit>
#include <string_view>

#include "core/features.h"
#include "core/x86dec.h"

namespace x86dec {
namespace {

// FeatureName: number n is kNames[n].
constexpr const char* kNames[] = {
    nullptr,
    "fpu",
    "cmov",
    "cx8",
    "cx16",
    "mmx",
    "sse",
    "sse2",
    "lm",
    "pni",
    "ssse3",
    "sse4_1",
    "sse4_2",
    "popcnt",
    "abm",
    "movbe",
    "lahf_lm",
    "fxsr",
    "tsc",
    "msr",
    "cpuid",
    "sep",
    "syscall",
    "clflush",
    "monitor",
    "rdtscp",
    "xsave",
    "xsaveopt",
    "xsavec",
    "xsaves",
    "avx",
    "avx2",
    "fma",
    "f16c",
    "bmi1",
    "bmi2",
    "adx",
    "aes",
    "pclmulqdq",
    "sha_ni",
    "rdrand",
    "rdseed",
    "3dnowprefetch",
    "prefetchwt1",
    "fsgsbase",
    "rdpid",
    "clflushopt",
    "clwb",
    "invpcid",
    "movdiri",
    "movdir64b",
    "cldemote",
    "waitpkg",
    "serialize",
    "tsxldtrk",
    "rtm",
    "enqcmd",
    "ptwrite",
    "pku",
    "smap",
    "ibt",
    "shstk",
    "uintr",
    "hreset",
    "wbnoinvd",
    "pconfig",
    "sgx",
    "vmx",
    "smx",
    "svm",
    "avx512f",
    "avx512vl",
    "avx512bw",
    "avx512dq",
    "avx512cd",
    "avx512_vnni",
    "avx512_fp16",
    "avx512_bf16",
    "avx512vbmi",
    "avx512_vbmi2",
    "avx512ifma",
    "avx512_bitalg",
    "avx512_vpopcntdq",
    "avx512_vp2intersect",
    "avx512er",
    "avx512pf",
    "avx512_4fmaps",
    "avx512_4vnniw",
    "vaes",
    "vpclmulqdq",
    "gfni",
    "avx_vnni",
    "avx_ifma",
    "avx_vnni_int8",
    "avx_vnni_int16",
    "avx_ne_convert",
    "cmpccxadd",
    "sha512",
    "sm3",
    "sm4",
    "amx_tile",
    "amx_int8",
    "amx_bf16",
    "amx_fp16",
    "amx_complex",
    "xop",
    "fma4",
    "tbm",
    "3dnow",
    "3dnowext",
    "sse4a",
    "clzero",
    "mwaitx",
    "rdpru",
    "lwp",
    "apx_f",
    "invlpgb",
    "mcommit",
    "sev_snp",
};
static_assert(sizeof kNames / sizeof kNames[0] == FEATURE_COUNT);

// The instruction sets of CategoryCode and what each needs.
struct SetFeature {
  uint32_t set;
  uint32_t feature;
};
constexpr SetFeature kSetFeatures[] = {
    {SET_X87, FEATURE_FPU},      {SET_MMX, FEATURE_MMX},         {SET_SSE, FEATURE_SSE},
    {SET_SSE2, FEATURE_SSE2},    {SET_SSE3, FEATURE_PNI},        {SET_SSSE3, FEATURE_SSSE3},
    {SET_SSE41, FEATURE_SSE4_1}, {SET_SSE42, FEATURE_SSE4_2},    {SET_VMX, FEATURE_VMX},
    {SET_AES, FEATURE_AES},      {SET_CLMUL, FEATURE_PCLMULQDQ},
};

// Legacy instructions whose feature is not their set's. A mnemonic ending in '*' names every mnemonic it
// begins ("cmov*": cmovo .. cmovnle). `feature` and `also` replace what the set says. kOnly64: needed only in
// 64-bit code (lahf and sahf came back to 64-bit code with lahf_lm).
enum LegacyRule : uint8_t { kReplace = 0, kOnly64 = 1 };
struct LegacyFeature {
  std::string_view mnemonic;
  uint8_t feature;
  uint8_t also = 0;
  uint8_t rule = kReplace;
};
// clang-format off
constexpr LegacyFeature kLegacyFeatures[] = {
    {"cmov*", FEATURE_CMOV},
    {"fcmov*", FEATURE_FPU, FEATURE_CMOV},   {"fcomi", FEATURE_FPU, FEATURE_CMOV},
    {"fcomip", FEATURE_FPU, FEATURE_CMOV},   {"fucomi", FEATURE_FPU, FEATURE_CMOV},
    {"fucomip", FEATURE_FPU, FEATURE_CMOV},  {"fisttp", FEATURE_FPU, FEATURE_PNI},
    {"cmpxchg8b", FEATURE_CX8},              {"cmpxchg16b", FEATURE_CX16},
    {"popcnt", FEATURE_POPCNT},              {"lzcnt", FEATURE_ABM},            {"tzcnt", FEATURE_BMI1},
    {"movbe", FEATURE_MOVBE},                {"adcx", FEATURE_ADX},             {"adox", FEATURE_ADX},
    {"rdrand", FEATURE_RDRAND},              {"rdseed", FEATURE_RDSEED},
    {"cpuid", FEATURE_CPUID},                {"rdtsc", FEATURE_TSC},            {"rdtscp", FEATURE_RDTSCP},
    {"rdmsr", FEATURE_MSR},                  {"wrmsr", FEATURE_MSR},
    {"syscall", FEATURE_SYSCALL},            {"sysret", FEATURE_SYSCALL},
    {"sysenter", FEATURE_SEP},               {"sysexit", FEATURE_SEP},
    {"fxsave*", FEATURE_FXSR},               {"fxrstor*", FEATURE_FXSR},
    {"xsaveopt*", FEATURE_XSAVEOPT},         {"xsavec*", FEATURE_XSAVEC},
    {"xsaves*", FEATURE_XSAVES},             {"xrstors*", FEATURE_XSAVES},
    {"xsave*", FEATURE_XSAVE},               {"xrstor*", FEATURE_XSAVE},
    {"xgetbv", FEATURE_XSAVE},               {"xsetbv", FEATURE_XSAVE},
    {"clflush", FEATURE_CLFLUSH},            {"clflushopt", FEATURE_CLFLUSHOPT}, {"clwb", FEATURE_CLWB},
    {"lahf", FEATURE_LAHF_LM, 0, kOnly64},   {"sahf", FEATURE_LAHF_LM, 0, kOnly64},
    {"prefetchw", FEATURE_3DNOWPREFETCH},    {"prefetch", FEATURE_3DNOWPREFETCH},
    {"prefetchwt1", FEATURE_PREFETCHWT1},    {"prefetchnta", FEATURE_SSE},      {"prefetcht*", FEATURE_SSE},
    {"monitor", FEATURE_MONITOR},            {"mwait", FEATURE_MONITOR},
    {"monitorx", FEATURE_MWAITX},            {"mwaitx", FEATURE_MWAITX},
    {"rdfsbase", FEATURE_FSGSBASE},          {"rdgsbase", FEATURE_FSGSBASE},
    {"wrfsbase", FEATURE_FSGSBASE},          {"wrgsbase", FEATURE_FSGSBASE},
    {"rdpid", FEATURE_RDPID},                {"invpcid", FEATURE_INVPCID},
    {"xbegin", FEATURE_RTM},                 {"xend", FEATURE_RTM},             {"xabort", FEATURE_RTM},
    {"xtest", FEATURE_RTM},                  {"serialize", FEATURE_SERIALIZE},
    {"xsusldtrk", FEATURE_TSXLDTRK},         {"xresldtrk", FEATURE_TSXLDTRK},
    {"tpause", FEATURE_WAITPKG},             {"umonitor", FEATURE_WAITPKG},     {"umwait", FEATURE_WAITPKG},
    {"clac", FEATURE_SMAP},                  {"stac", FEATURE_SMAP},
    {"rdpkru", FEATURE_PKU},                 {"wrpkru", FEATURE_PKU},
    {"wbnoinvd", FEATURE_WBNOINVD},          {"ptwrite", FEATURE_PTWRITE},      {"pconfig", FEATURE_PCONFIG},
    {"encls", FEATURE_SGX},                  {"enclu", FEATURE_SGX},            {"enclv", FEATURE_SGX},
    {"getsec", FEATURE_SMX},
    {"vmrun", FEATURE_SVM},                  {"vmmcall", FEATURE_SVM},          {"vmload", FEATURE_SVM},
    {"vmsave", FEATURE_SVM},                 {"stgi", FEATURE_SVM},             {"clgi", FEATURE_SVM},
    {"skinit", FEATURE_SVM},                 {"invlpga", FEATURE_SVM},
    {"endbr64", FEATURE_IBT},                {"endbr32", FEATURE_IBT},
    {"incssp*", FEATURE_SHSTK},              {"rdssp*", FEATURE_SHSTK},         {"saveprevssp", FEATURE_SHSTK},
    {"rstorssp", FEATURE_SHSTK},             {"setssbsy", FEATURE_SHSTK},       {"clrssbsy", FEATURE_SHSTK},
    {"wrss*", FEATURE_SHSTK},                {"wruss*", FEATURE_SHSTK},
    {"uiret", FEATURE_UINTR},                {"testui", FEATURE_UINTR},         {"clui", FEATURE_UINTR},
    {"stui", FEATURE_UINTR},                 {"senduipi", FEATURE_UINTR},
    {"movnti", FEATURE_SSE2},                {"lfence", FEATURE_SSE2},          {"mfence", FEATURE_SSE2},
    {"sfence", FEATURE_SSE},                 {"ldmxcsr", FEATURE_SSE},          {"stmxcsr", FEATURE_SSE},
    // Instructions of every processor, whatever their set: wait checks for pending x87 exceptions, and
    // pause runs as a nop on processors before it.
    {"wait", 0},                             {"pause", 0},
    {"femms", FEATURE_3DNOW},                {"clzero", FEATURE_CLZERO},        {"rdpru", FEATURE_RDPRU},
    {"invlpgb", FEATURE_INVLPGB},            {"tlbsync", FEATURE_INVLPGB},      {"mcommit", FEATURE_MCOMMIT},
    {"pvalidate", FEATURE_SEV_SNP},          {"rmpadjust", FEATURE_SEV_SNP},    {"rmpupdate", FEATURE_SEV_SNP},
    {"psmash", FEATURE_SEV_SNP},
    // 3DNow!: the extensions of the later processors, then every other suffix (pf*, pi2fd, pavgusb, pmulhrw).
    {"pfnacc", FEATURE_3DNOWEXT},            {"pfpnacc", FEATURE_3DNOWEXT},     {"pswapd", FEATURE_3DNOWEXT},
    {"pi2fw", FEATURE_3DNOWEXT},             {"pf2iw", FEATURE_3DNOWEXT},
    {"pf*", FEATURE_3DNOW},                  {"pi2fd", FEATURE_3DNOW},          {"pavgusb", FEATURE_3DNOW},
    {"pmulhrw", FEATURE_3DNOW},
    // SSE forms of rows that share their set with the SSE2 ones, and the SSSE3 members with an MMX form.
    {"movaps", FEATURE_SSE},                 {"movntps", FEATURE_SSE},          {"mulps", FEATURE_SSE},
    {"mulss", FEATURE_SSE},                  {"unpckhps", FEATURE_SSE},         {"unpcklps", FEATURE_SSE},
    {"cvtpi2ps", FEATURE_SSE},               {"cvtps2pi", FEATURE_SSE},         {"cvttps2pi", FEATURE_SSE},
    {"cvtsi2ss", FEATURE_SSE},               {"cvtss2si", FEATURE_SSE},         {"cvttss2si", FEATURE_SSE},
    {"pshufw", FEATURE_SSE},                 {"pmuludq", FEATURE_SSE2},
    {"pabsb", FEATURE_SSSE3},                {"pabsw", FEATURE_SSSE3},          {"pabsd", FEATURE_SSSE3},
    {"palignr", FEATURE_SSSE3},
    {"extrq", FEATURE_SSE4A},                {"insertq", FEATURE_SSE4A},
    {"movntss", FEATURE_SSE4A},              {"movntsd", FEATURE_SSE4A},
};
// clang-format on

// The mnemonic of the record without its blank.
std::string_view MnemonicOf(const DecodeRecord* r) {
  const char* text = r->Instruction.MnemonicText;
  size_t n = 0;
  while (n < sizeof r->Instruction.MnemonicText && text[n] != 0 && text[n] != ' ') ++n;
  return {text, n};
}

const LegacyFeature* LegacyFeatureOf(std::string_view mnemonic) {
  for (const LegacyFeature& f : kLegacyFeatures) {
    const std::string_view name = f.mnemonic;
    if (name.back() == '*' ? mnemonic.substr(0, name.size() - 1) == name.substr(0, name.size() - 1)
                           : mnemonic == name) {
      return &f;
    }
  }
  return nullptr;
}

bool HasXmmRegister(const DecodeRecord* r) {
  for (const OperandInfo* op : {&r->Operand1, &r->Operand2, &r->Operand3}) {
    if ((op->Kind & ARG_REGISTER) && (op->Kind & REGCLASS_SSE)) return true;
  }
  return false;
}

struct Adder {
  FeatureSet* set;
  uint64_t mine[4] = {};  // the features of this instruction, counted once each

  void Add(uint32_t feature) {
    if (feature == 0 || feature >= FEATURE_COUNT) return;
    mine[feature / 64] |= uint64_t{1} << (feature % 64);
  }
  uint32_t Finish() {
    uint32_t n = 0;
    for (size_t i = 0; i < 4; ++i) {
      n += static_cast<uint32_t>(std::popcount(mine[i]));
      if (set != nullptr) set->Bits[i] |= mine[i];
    }
    return n;
  }
};

void AddVector(Adder& out, Needs n, uint32_t reserved) {
  const uint32_t encoding = VECTOR_ENCODING(reserved);
  const uint32_t length = VECTOR_FIELD(reserved, LENGTH);  // 0: 128 bits, 1: 256, 2: 512
  if (n.Empty()) n = Uses(encoding == ENCODING_EVEX ? FEATURE_AVX512F : FEATURE_AVX);
  if (encoding == ENCODING_VEX && length >= 1 && n.wide != 0) {
    out.Add(n.wide);
    return;
  }
  out.Add(n.feature);
  if (encoding == ENCODING_EVEX && (n.rules & Needs::kVectorLengths) && length < 2) {
    out.Add(FEATURE_AVX512VL);
    if (n.also == FEATURE_AVX512F) return;
  }
  out.Add(n.also);
}

void AddLegacy(Adder& out, const DecodeRecord* r) {
  if (const LegacyFeature* f = LegacyFeatureOf(MnemonicOf(r))) {
    if ((f->rule & kOnly64) && r->Architecture != 64) return;
    out.Add(f->feature);
    out.Add(f->also);
    return;
  }
  // An MMX instruction on xmm registers came with SSE2, and so did the 66 forms of the SSE members.
  const uint32_t set = r->Instruction.CategoryCode;
  const bool xmm = HasXmmRegister(r);
  const bool prefix66 = r->Prefixes.OperandSizePrefix != PFX_ABSENT;
  for (const SetFeature& s : kSetFeatures) {
    if (!(set & s.set)) continue;
    if (xmm && (s.set == SET_MMX || (s.set == SET_SSE && prefix66))) {
      out.Add(FEATURE_SSE2);
    } else {
      out.Add(s.feature);
    }
  }
}

}  // namespace
}  // namespace x86dec

using namespace x86dec;

extern "C" uint32_t InstructionFeatures(const DecodeRecord* record, FeatureSet* features) {
  if (record == nullptr) return 0;
  const DecoderState& s = record->State;
  // A result of 0 or -1, or a record no decode has filled.
  if (s.OutOfBlock || s.OpcodeError || record->Instruction.MnemonicText[0] == 0) return 0;
  Adder out{features};
  if (record->Architecture == 64) out.Add(FEATURE_LM);
  const Needs needs = LoadNeeds(record);
  const uint32_t reserved = record->Prefixes.Reserved;
  // APX: a REX2 prefix or an EVEX map 4 form (a promoted legacy instruction) needs apx_f, and what the
  // legacy instruction needs.
  const bool map4 = VECTOR_ENCODING(reserved) == ENCODING_EVEX && VECTOR_MAP(reserved) == 4;
  if (map4 || record->Prefixes.Rex.State == REX_STATE_REX2) out.Add(FEATURE_APX_F);
  if (VECTOR_ENCODING(reserved) != ENCODING_LEGACY && !map4) {
    AddVector(out, needs, reserved);
  } else if (!needs.Empty()) {
    out.Add(needs.feature);
    out.Add(needs.also);
  } else {
    AddLegacy(out, record);
  }
  return out.Finish();
}

extern "C" const char* FeatureName(uint32_t feature) {
  return feature < FEATURE_COUNT ? kNames[feature] : nullptr;
}
