// x86dec-sweep: a differential sweep of the executable sections of an ELF file against GNU objdump.
//
//   x86dec-sweep [--modern] [--amd] [--strict] [--show N] [--texts OUT.tsv] FILE...
//
// --amd decodes with DECODE_MODERN and DECODE_AMD (AMD's processors' readings, as objdump's default).
// Both decode each executable section linearly from its start (an undefined byte moves one byte on, as
// objdump does). For every instruction objdump lists, the sweep checks that the decoder starts an
// instruction at the same address with the same length and, for VEX- and EVEX-encoded instructions and the
// newer legacy-encoded ones (kModernLegacy), the same mnemonic (after the spelling differences listed in
// kAliases). Differences of a kind listed in kExplained are counted apart: they are understood (instructions
// another part of the work decodes, or where objdump departs from the processor). Exit status: 0, or 1 with
// --strict when a difference is not explained; 77 when objdump or a file is missing (ctest reports the test
// as skipped).
//
// --texts OUT.tsv also writes, for every instruction that starts where objdump's does with its length, one
// line "FILE<TAB>MODE<TAB>ADDRESS<TAB>ENCODING<TAB>HEX<TAB>OUR TEXT<TAB>OBJDUMP'S TEXT" (ENCODING: legacy,
// vex, evex or xop, from PrefixInfo.Reserved); tools/sweep/texts.py compares the whole texts.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/x86dec.h"
#include "elf.h"

namespace {

constexpr int kSkip = 77;

struct Listed {
  uint32_t length = 0;
  std::string mnemonic;  // objdump's, normalised
  std::string text;      // objdump's whole line, for reports
  bool vector = false;   // VEX or EVEX: the instruction starts (after legacy prefixes) with C4, C5 or 62
};

// Spelling differences between objdump and the decoder, for the same instruction.
bool Alias(std::string_view objdump, std::string_view ours) {
  // vcmpps with a predicate immediate: objdump names the predicate, the decoder prints the immediate.
  if (objdump.substr(0, 4) == "vcmp" && ours.substr(0, 4) == "vcmp" && objdump.size() > 6 &&
      objdump.substr(objdump.size() - 2) == ours.substr(ours.size() - 2))
    return true;
  // vpcmp[u]b/w/d/q with a predicate immediate 0-7: objdump names the predicate (vpcmpnltub), the decoder
  // prints the immediate (vpcmpub).
  static constexpr const char* kPredicates[] = {"eq", "lt", "le", "false", "neq", "nlt", "nle", "true"};
  if (objdump.substr(0, 5) == "vpcmp" && ours.substr(0, 5) == "vpcmp") {
    for (const char* p : kPredicates) {
      const std::string_view pred(p);
      if (objdump.substr(5, pred.size()) == pred && objdump.substr(5 + pred.size()) == ours.substr(5))
        return true;
    }
  }
  // XOP's vpcom[u]b/w/d/q with a predicate immediate 0-7: objdump names the predicate (vpcomltub), the
  // decoder prints the immediate (vpcomub).
  static constexpr const char* kXopPredicates[] = {"lt", "le", "gt", "ge", "eq", "neq", "false", "true"};
  if (objdump.substr(0, 5) == "vpcom" && ours.substr(0, 5) == "vpcom") {
    for (const char* p : kXopPredicates) {
      const std::string_view pred(p);
      if (objdump.substr(5, pred.size()) == pred && objdump.substr(5 + pred.size()) == ours.substr(5))
        return true;
    }
  }
  // The 64-bit forms of the string compares: objdump adds "q".
  if ((objdump == "vpcmpestriq" && ours == "vpcmpestri") ||
      (objdump == "vpcmpestrmq" && ours == "vpcmpestrm"))
    return true;
  return false;
}

// The legacy-encoded instructions that DECODE_MODERN adds: their mnemonic is compared too, as for VEX and
// EVEX (a wrong form of the right length would otherwise pass).
constexpr const char* kModernLegacy[] = {
    "endbr64",
    "endbr32",
    "tzcnt",
    "lzcnt",
    "popcnt",
    "adcx",
    "adox",
    "movbe",
    "rdrand",
    "rdseed",
    "rdpid",
    "xsavec",
    "xsavec64",
    "xsaveopt",
    "xsaveopt64",
    "xsaves",
    "xsaves64",
    "xrstors",
    "xrstors64",
    "xtest",
    "xbegin",
    "xend",
    "xabort",
    "rdsspq",
    "rdsspd",
    "incsspq",
    "incsspd",
    "saveprevssp",
    "rstorssp",
    "wrssq",
    "wrssd",
    "wrussq",
    "wrussd",
    "setssbsy",
    "clrssbsy",
    "clwb",
    "clflushopt",
    "prefetchw",
    "rdpkru",
    "wrpkru",
    "serialize",
    "umonitor",
    "umwait",
    "tpause",
    "movdiri",
    "movdir64b",
    "rdfsbase",
    "wrfsbase",
    "rdgsbase",
    "wrgsbase",
    "ud0",
    "ud1",
    "sha1rnds4",
    "sha1nexte",
    "sha1msg1",
    "sha1msg2",
    "sha256rnds2",
    "sha256msg1",
    "sha256msg2",
    "gf2p8affineqb",
    "gf2p8affineinvqb",
    "gf2p8mulb",
    "ptwrite",
    "wbnoinvd",
    "invpcid",
    "clac",
    "stac",
    "encls",
    "enclu",
    "enclv",
    "pconfig",
    "senduipi",
    "uiret",
    "clui",
    "stui",
    "testui",
    "hreset",
    "getsec",
    "cldemote",
    "enqcmd",
    "enqcmds",
    "invept",
    "invvpid",
    "vmfunc",
};

bool ModernLegacy(const std::string& mnemonic) {
  for (const char* m : kModernLegacy)
    if (mnemonic == m) return true;
  return false;
}

// Instructions that the VEX work leaves to others or where objdump is not followed, by objdump's mnemonic.
struct Explained {
  const char* mnemonic;
  const char* why;
};
constexpr std::array<Explained, 0> kExplained{};  // none at present

// objdump writes wait and the x87 control instruction after it as one instruction.
constexpr const char* kWaitForms[] = {"fstcw", "fstsw", "fstenv", "fsave", "fclex", "finit"};

const char* ExplainedWhy(const std::string& mnemonic) {
  for (const char* w : kWaitForms)
    if (mnemonic == w) return "wait joined to the next instruction by objdump";
  for (const Explained& e : kExplained)
    if (mnemonic == e.mnemonic) return e.why;
  return nullptr;
}

// The first word of an objdump instruction text, past prefixes that objdump writes as words.
std::string Mnemonic(const std::string& text) {
  static constexpr const char* kPrefixWords[] = {
      "{vex}", "{evex}", "bnd",    "notrack", "lock",  "rep",      "repz",    "repnz", "repe",
      "repne", "data16", "addr32", "cs",      "ds",    "ss",       "es",      "fs",    "gs",
      "rex",   "rex.W",  "rex.B",  "rex.X",   "rex.R", "xacquire", "xrelease"};
  size_t at = 0;
  for (;;) {
    while (at < text.size() && text[at] == ' ') ++at;
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    bool prefix = word.rfind("rex.", 0) == 0;
    for (const char* p : kPrefixWords) prefix = prefix || word == p;
    if (!prefix || end == text.size()) return word;
    at = end;
  }
}

// objdump's listing of one section: address -> instruction.
bool RunObjdump(const std::string& file, const std::string& section, std::map<uint64_t, Listed>* out) {
  const std::string command = "objdump -d -w -M intel --section=" + section + " '" + file + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    // "  1234:\tc5 f8 77             \tvzeroupper"
    char* tab1 = std::strchr(line, '\t');
    if (!tab1 || tab1 == line || tab1[-1] != ':') continue;
    uint64_t address = std::strtoull(line, nullptr, 16);
    char* tab2 = std::strchr(tab1 + 1, '\t');
    std::string bytes(tab1 + 1, tab2 ? tab2 : tab1 + 1 + std::strlen(tab1 + 1));
    std::string text = tab2 ? std::string(tab2 + 1) : std::string();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    Listed l;
    std::vector<unsigned> values;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
      if (bytes[i] != ' ' && bytes[i + 1] != ' ') {
        values.push_back(static_cast<unsigned>(std::strtoul(bytes.substr(i, 2).c_str(), nullptr, 16)));
        ++i;
      }
    }
    l.length = static_cast<uint32_t>(values.size());
    if (l.length == 0) continue;  // a continuation line of a long instruction (not with -w)
    size_t p = 0;
    while (p < values.size() &&
           (values[p] == 0x66 || values[p] == 0x67 || values[p] == 0xF2 || values[p] == 0xF3 ||
            values[p] == 0xF0 || values[p] == 0x2E || values[p] == 0x3E || values[p] == 0x26 ||
            values[p] == 0x36 || values[p] == 0x64 || values[p] == 0x65 || (values[p] & 0xF0) == 0x40))
      ++p;
    l.vector =
        p < values.size() && (values[p] == 0xC4 || values[p] == 0xC5 || values[p] == 0x62 ||
                              (values[p] == 0x8F && p + 1 < values.size() && (values[p + 1] & 0x1F) >= 8));
    l.text = text;
    if (l.mnemonic.empty()) l.mnemonic = text.rfind("(bad)", 0) == 0 ? "(bad)" : Mnemonic(text);
    (*out)[address] = l;
  }
  return pclose(pipe) == 0;
}

struct Tally {
  uint64_t listed = 0, matched = 0, explained = 0, vector = 0, vectorMatched = 0;
  std::map<std::string, std::pair<uint64_t, std::string>> unexplained;  // mnemonic -> count, example
  std::map<std::string, uint64_t> explainedBy;
};

std::string Trim(const char* mnemonic) {
  std::string s(mnemonic, strnlen(mnemonic, 16));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct Ours {
  uint32_t length = 0;
  std::string mnemonic;
  std::string text;       // the whole Text
  uint32_t encoding = 0;  // ENCODING_*
};

void WriteText(FILE* out, const std::string& path, uint32_t mode, const std::vector<uint8_t>& file,
               const x86dis::CodeRange& range, uint64_t address, const Ours& o, const Listed& l) {
  static constexpr const char* kEncodings[] = {"legacy", "vex", "evex", "xop"};
  std::fprintf(out, "%s\t%u\t%llx\t%s\t", path.c_str(), mode, static_cast<unsigned long long>(address),
               kEncodings[o.encoding & 3]);
  for (uint32_t i = 0; i < o.length; ++i)
    std::fprintf(out, "%02x", file[range.offset + (address - range.address) + i]);
  std::fprintf(out, "\t%s\t%s\n", o.text.c_str(), l.text.c_str());
}

void SweepSection(const std::string& path, const std::vector<uint8_t>& file, const x86dis::CodeRange& range,
                  uint32_t mode, uint64_t options, const std::map<uint64_t, Listed>& listed, Tally* t,
                  FILE* texts) {
  std::map<uint64_t, Ours> ours;  // address -> the decoder's instruction
  DecodeRecord r{};
  uint64_t at = 0;
  while (at < range.size) {
    // Where objdump lists an instruction of an explained kind, the sweep takes objdump's length, so that
    // the comparison stays in step after it.
    auto l = listed.find(range.address + at);
    if (l != listed.end() && ExplainedWhy(l->second.mnemonic)) {
      at += l->second.length;
      continue;
    }
    r.CodeAddress = reinterpret_cast<uintptr_t>(file.data() + range.offset + at);
    r.RuntimeAddress = range.address + at;
    r.BufferLimit = static_cast<uint32_t>(std::min<uint64_t>(range.size - at, 0xFFFFFFFFu));
    r.Architecture = mode;
    r.FormatOptions = options;
    const int32_t n = DecodeInstruction(&r);
    if (n > 0) {
      ours[range.address + at] = {static_cast<uint32_t>(n), Trim(r.Instruction.MnemonicText),
                                  std::string(r.Text, strnlen(r.Text, sizeof r.Text)),
                                  VECTOR_ENCODING(r.Prefixes.Reserved)};
      at += static_cast<uint64_t>(n);
    } else {
      at += 1;
    }
  }
  for (const auto& [address, l] : listed) {
    if (l.mnemonic == "(bad)") continue;
    ++t->listed;
    if (l.vector) ++t->vector;
    auto it = ours.find(address);
    bool same = it != ours.end() && it->second.length == l.length;
    if (same && texts) WriteText(texts, path, mode, file, range, address, it->second, l);
    if (same && (l.vector || ModernLegacy(l.mnemonic)))
      same = it->second.mnemonic == l.mnemonic || Alias(l.mnemonic, it->second.mnemonic);
    if (same) {
      ++t->matched;
      if (l.vector) ++t->vectorMatched;
      continue;
    }
    if (const char* why = ExplainedWhy(l.mnemonic)) {
      ++t->explained;
      ++t->explainedBy[why];
      continue;
    }
    auto& u = t->unexplained[l.mnemonic];
    if (u.first++ == 0) {
      char example[512];
      std::snprintf(example, sizeof example, "%llx: %s   | decoder: %s",
                    static_cast<unsigned long long>(address), l.text.c_str(),
                    it == ours.end()
                        ? "no instruction starts here"
                        : (std::to_string(it->second.length) + " bytes, " + it->second.mnemonic).c_str());
      u.second = example;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool modern = false, amd = false, strict = false;
  size_t show = 20;
  FILE* texts = nullptr;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--modern") {
      modern = true;
    } else if (a == "--amd") {
      modern = amd = true;
    } else if (a == "--strict") {
      strict = true;
    } else if (a == "--show" && i + 1 < argc) {
      show = std::strtoul(argv[++i], nullptr, 10);
    } else if (a == "--texts" && i + 1 < argc) {
      texts = std::fopen(argv[++i], "w");
      if (!texts) {
        std::fprintf(stderr, "x86dec-sweep: cannot write %s\n", argv[i]);
        return 2;
      }
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr,
                 "usage: x86dec-sweep [--modern] [--amd] [--strict] [--show N] [--texts OUT.tsv] FILE...\n");
    return 2;
  }
  if (std::system("objdump --version >/dev/null 2>&1") != 0) {
    std::printf("SKIP: objdump is not installed\n");
    return kSkip;
  }
  bool failed = false, skipped = false;
  for (const std::string& path : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::printf("SKIP: %s is not there\n", path.c_str());
      skipped = true;
      continue;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    x86dis::ElfImage image;
    std::string error;
    if (!x86dis::ParseElf(bytes.data(), bytes.size(), &image, &error) || image.mode == 0) {
      std::printf("%s: not an x86 ELF file (%s)\n", path.c_str(), error.c_str());
      failed = true;
      continue;
    }
    Tally t;
    for (const x86dis::CodeRange& range : image.ranges) {
      std::map<uint64_t, Listed> listed;
      if (!RunObjdump(path, range.name, &listed)) {
        std::printf("%s: objdump failed on %s\n", path.c_str(), range.name.c_str());
        failed = true;
        continue;
      }
      SweepSection(path, bytes, range, image.mode, (modern ? DECODE_MODERN : 0) | (amd ? DECODE_AMD : 0),
                   listed, &t, texts);
    }
    uint64_t unexplained = 0;
    for (const auto& [m, u] : t.unexplained) unexplained += u.first;
    std::printf(
        "%s: %llu instructions, %llu (%.2f%%) start where objdump's do with its length; VEX and EVEX %llu of "
        "%llu "
        "with its mnemonic; explained %llu, unexplained %llu\n",
        path.c_str(), static_cast<unsigned long long>(t.listed), static_cast<unsigned long long>(t.matched),
        t.listed ? 100.0 * static_cast<double>(t.matched) / static_cast<double>(t.listed) : 100.0,
        static_cast<unsigned long long>(t.vectorMatched), static_cast<unsigned long long>(t.vector),
        static_cast<unsigned long long>(t.explained), static_cast<unsigned long long>(unexplained));
    for (const auto& [why, n] : t.explainedBy)
      std::printf("  explained: %-28s %llu\n", why.c_str(), static_cast<unsigned long long>(n));
    size_t shown = 0;
    for (const auto& [m, u] : t.unexplained) {
      if (shown++ == show) break;
      std::printf("  unexplained %6llu %-16s e.g. %s\n", static_cast<unsigned long long>(u.first), m.c_str(),
                  u.second.c_str());
    }
    if (unexplained) failed = true;
  }
  if (texts) std::fclose(texts);
  if (strict && failed) return 1;
  if (skipped && !failed) return kSkip;
  return 0;
}
