// Decodes byte strings with x86dec under DECODE_MODERN, for the oracle scripts of this folder: reads lines
// "MODE HEX" (MODE 16, 32 or 64), writes "length<TAB>text" per line (length 0 or -1 as the decoder
// returns it). Built with the project as x86dec-lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/x86dec.h"

int main(int argc, char** argv) {
  uint64_t options = DECODE_MODERN;
  if (argc > 1 && std::strcmp(argv[1], "--att") == 0) options |= SYNTAX_ATT;
  char line[512];
  while (std::fgets(line, sizeof line, stdin)) {
    uint8_t bytes[64];
    size_t n = 0;
    const char* hex = std::strchr(line, ' ');
    for (hex = hex ? hex + 1 : line; hex[0] && hex[1] && hex[0] != '\n' && n < sizeof bytes; hex += 2) {
      const char pair[3] = {hex[0], hex[1], 0};
      bytes[n++] = static_cast<uint8_t>(std::strtoul(pair, nullptr, 16));
    }
    DecodeRecord r{};
    r.CodeAddress = reinterpret_cast<uintptr_t>(bytes);
    r.BufferLimit = static_cast<uint32_t>(n);
    r.Architecture = static_cast<uint32_t>(std::atoi(line));
    r.FormatOptions = options;
    const int32_t result = DecodeInstruction(&r);
    std::printf("%d\t%s\n", result, result > 0 ? r.Text : "");
  }
  return 0;
}
