// x86dis: disassembles hex bytes, a raw binary file or the executable sections of an ELF file.
#include <cstdio>
#include <string>

#include "x86dis_lib.h"

int main(int argc, char** argv) {
  std::string error;
  int status;
  {
    x86dis::Output out(stdout);
    status = x86dis::Run(argc, argv, stdin, &out, &error);
  }
  if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  return status;
}
