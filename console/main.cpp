// The console self-test: decodes the first twenty instructions of its own test procedure.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/x86dec.h"

namespace {

// The mode of this program's own code, chosen at compile time.
#if defined(__x86_64__) || defined(_M_X64)
constexpr uint32_t kOwnArchitecture = 64;
#else
constexpr uint32_t kOwnArchitecture = 0;
#endif

__attribute__((noinline)) void TestProcedure() {
  DecodeRecord record;
  std::memset(&record, 0, sizeof record);
  record.CodeAddress = reinterpret_cast<uintptr_t>(&TestProcedure);
  record.Architecture = kOwnArchitecture;
  record.FormatOptions = 0;
  for (int remaining = 20; remaining > 0; --remaining) {
    const int32_t length = DecodeInstruction(&record);
    std::printf("%02" PRIXPTR " %.64s\n", record.CodeAddress, record.Text);
    // Own code always decodes; should a byte ever be unknown, step over it rather than backwards.
    record.CodeAddress += static_cast<uintptr_t>(length > 0 ? length : 1);
  }
}

}  // namespace

int main() {
  std::puts("This is a Tarvel Test program for delphi.");
  TestProcedure();
  std::puts("Press Enter to exit...");
  char line[256];
  if (std::fgets(line, sizeof line, stdin) == nullptr) line[0] = 0;
  return 0;
}
