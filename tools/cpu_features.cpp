// x86dis --features: the summary of the CPU features an input's instructions need.
#include "cpu_features.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

namespace x86dis {

// The x86-64 psABI's micro-architecture levels, with the /proc/cpuinfo names of their features.
const std::array<Level, 4> kLevels = {{
    {"x86-64", {"cmov", "cx8", "fpu", "fxsr", "mmx", "syscall", "sse", "sse2", "lm"}},
    {"x86-64-v2", {"cx16", "lahf_lm", "popcnt", "pni", "sse4_1", "sse4_2", "ssse3"}},
    {"x86-64-v3", {"avx", "avx2", "bmi1", "bmi2", "f16c", "fma", "abm", "movbe", "xsave"}},
    {"x86-64-v4", {"avx512f", "avx512bw", "avx512cd", "avx512dq", "avx512vl"}},
}};

// Features whose instructions run as nops on processors without them (endbr64, cldemote): the code
// names them, but does not need them.
bool IsHint(std::string_view feature) { return feature == "ibt" || feature == "cldemote"; }

// Searches the levels in order and returns the index of the first one that lists the name, so
// "avx2" gives 2 (x86-64-v3) and an unknown name gives -1. Shorter feature lists leave their
// trailing slots of the nine null, and the null check skips them.
int LevelOf(std::string_view feature) {
  for (size_t i = 0; i < kLevels.size(); ++i) {
    for (const char* name : kLevels[i].features) {
      if (name != nullptr && feature == name) return static_cast<int>(i);
    }
  }
  return -1;
}

// When InstructionFeatures reports 0, the record adds nothing, not even to the instruction count.
// Feature n sits in word n / 64 at bit n % 64, and number 0 is never counted. first_ is set only
// when a count goes from 0 to 1, so it keeps the address of the first call in call order.
void FeatureSummary::Add(const DecodeRecord& record, uint64_t address) {
  FeatureSet set{};
  if (InstructionFeatures(&record, &set) == 0) return;
  ++instructions_;
  for (uint32_t n = 1; n < FEATURE_COUNT; ++n) {
    if (!((set.Bits[n / 64] >> (n % 64)) & 1)) continue;
    if (count_[n]++ == 0) first_[n] = address;
  }
}

std::string FeatureSummary::Report(const std::set<std::string>* cpuFlags) const {
  std::string out =
      "CPU features of the code: each with its instructions and the first address. Every instruction "
      "counts,\nthose reached only after a CPUID check (runtime dispatch) too: this is what the code "
      "contains, not\nwhat a run executes.\n";
  char line[128];
  auto feature = [&](uint32_t n) {
    std::snprintf(line, sizeof line, "  %-20s %10" PRIu64 "  first at %08" PRIx64 "\n", FeatureName(n),
                  count_[n], first_[n]);
    out += line;
  };
  // needed ends as the highest level index any counted feature reaches. Features with no level are
  // collected only during the level-0 pass, so each is listed once. Within a level, features
  // appear in feature-number order, not in kLevels order.
  int needed = -1;
  std::vector<uint32_t> outside;
  for (size_t level = 0; level < kLevels.size(); ++level) {
    bool header = false;
    for (uint32_t n = 1; n < FEATURE_COUNT; ++n) {
      if (count_[n] == 0) continue;
      const int at = LevelOf(FeatureName(n));
      if (at < 0) {
        if (level == 0) outside.push_back(n);
        continue;
      }
      if (at != static_cast<int>(level)) continue;
      if (!header) out += std::string(kLevels[level].name) + ":\n";
      header = true;
      needed = std::max(needed, at);
      feature(n);
    }
  }
  if (!outside.empty()) {
    out += "Outside the levels:\n";
    for (const uint32_t n : outside) feature(n);
  }
  std::vector<uint32_t> beyond;  // outside the levels and needed
  for (const uint32_t n : outside) {
    if (!IsHint(FeatureName(n))) beyond.push_back(n);
  }
  // This note is added only when at least one hint feature was among those outside the levels.
  if (beyond.size() != outside.size()) out += "(ibt and cldemote: nops on processors without them)\n";
  // If the only feature counted is ibt, needed stays -1 and beyond is empty, so the code needs
  // nothing. If only non-hint features outside the levels occur, std::max(needed, 0) names the
  // baseline level before listing them.
  if (needed < 0 && beyond.empty()) {
    out += "needs no CPU feature\n";
  } else {
    out += std::string("needs ") + kLevels[static_cast<size_t>(std::max(needed, 0))].name;
    if (!beyond.empty()) {
      out += " and";
      for (const uint32_t n : beyond) out += std::string(" ") + FeatureName(n);
    }
    out += "\n";
  }
  if (cpuFlags != nullptr) {
    std::string lacking;
    // Hint features are skipped, and every other counted feature is looked up by its name among
    // the given flags.
    for (uint32_t n = 1; n < FEATURE_COUNT; ++n) {
      if (count_[n] != 0 && !IsHint(FeatureName(n)) && cpuFlags->count(FeatureName(n)) == 0)
        lacking += std::string(" ") + FeatureName(n);
    }
    if (lacking.empty()) {
      out += "this CPU has every one of them\n";
    } else {
      out += "this CPU lacks:" + lacking + "\n";
    }
  }
  return out;
}

// Each line is scanned until the first one that starts with "flags" and has a colon. Its space- or
// tab-separated words become the set. Text with no such line gives an empty set.
std::set<std::string> CpuFlags(std::string_view cpuinfo) {
  std::set<std::string> flags;
  size_t at = 0;
  while (at < cpuinfo.size()) {
    size_t end = cpuinfo.find('\n', at);
    if (end == std::string_view::npos) end = cpuinfo.size();
    const std::string_view line = cpuinfo.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, 5) != "flags") continue;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view rest = line.substr(colon + 1);
    while (!rest.empty()) {
      const size_t start = rest.find_first_not_of(" \t");
      if (start == std::string_view::npos) break;
      rest = rest.substr(start);
      // When no separator is left, find_first_of returns npos, and std::min turns that into the
      // end of the rest.
      const size_t stop = std::min(rest.find_first_of(" \t"), rest.size());
      flags.emplace(rest.substr(0, stop));
      rest = rest.substr(stop);
    }
    break;  // the first processor's
  }
  return flags;
}

// The return value of InstructionFeatures is not checked. Because the set starts zeroed, a record
// that sets no bit gives "[]".
void AppendFeaturesJson(std::string* out, const DecodeRecord& record) {
  FeatureSet set{};
  InstructionFeatures(&record, &set);
  out->push_back('[');
  bool first = true;
  for (uint32_t n = 1; n < FEATURE_COUNT; ++n) {
    if (!((set.Bits[n / 64] >> (n % 64)) & 1)) continue;
    if (!first) out->push_back(',');
    first = false;
    out->append("\"").append(FeatureName(n)).append("\"");
  }
  out->push_back(']');
}

}  // namespace x86dis
