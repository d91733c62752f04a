// x86dis --features: which CPU features the decoded code needs, by x86-64 micro-architecture level.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/x86dec.h"

namespace x86dis {

// The levels of the x86-64 psABI, each with the features it adds to the one below.
struct Level {
  const char* name;  // "x86-64", "x86-64-v2", ...
  std::array<const char*, 9> features;
};
extern const std::array<Level, 4> kLevels;

// The level a feature belongs to (0 = the baseline .. 3 = v4), -1 for none.
int LevelOf(std::string_view feature);

// Instruction counts and the first address of each feature over a whole input.
class FeatureSummary {
 public:
  // Counts the features of a record DecodeInstruction filled (with a result above 0) at `address`.
  void Add(const DecodeRecord& record, uint64_t address);
  // The report: each feature with its count and first address, grouped by level, the level the code
  // needs, the features outside the levels; with `cpuFlags` (the flags of /proc/cpuinfo), the features
  // the machine lacks.
  std::string Report(const std::set<std::string>* cpuFlags) const;
  uint64_t Instructions() const { return instructions_; }
  uint64_t Count(uint32_t feature) const { return count_[feature]; }

 private:
  std::array<uint64_t, 256> count_{};
  std::array<uint64_t, 256> first_{};
  uint64_t instructions_ = 0;
};

// The flags of the first processor in a /proc/cpuinfo text ("flags : fpu vme ...").
std::set<std::string> CpuFlags(std::string_view cpuinfo);

// The names of the record's features, as a JSON array (["avx2","lm"]).
void AppendFeaturesJson(std::string* out, const DecodeRecord& record);

}  // namespace x86dis
