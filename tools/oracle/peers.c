/* Decodes byte strings with the installed peer decoders (Zydis, LLVM's disassembler), for the oracle
 * scripts of this folder. Reads lines "MODE HEX..." (MODE 16, 32 or 64; HEX the bytes, no spaces) and
 * writes for each line "zydis_length<TAB>zydis_text<TAB>llvm_length<TAB>llvm_text", a length 0 where the
 * decoder rejects the bytes. Intel syntax for both. Built by oracle.py with
 *   cc -O2 peers.c -o peers -lZydis -I/usr/include/llvm-c-14 -L/usr/lib/llvm-14/lib -lLLVM-14 */
#include <Zydis/Zydis.h>
#include <llvm-c/Disassembler.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The X86 parts of LLVM, initialised by name (llvm-c/Target.h needs a configured LLVM tree). */
void LLVMInitializeX86TargetInfo(void);
void LLVMInitializeX86TargetMC(void);
void LLVMInitializeX86Disassembler(void);

static int hexval(int c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

int main(void) {
  LLVMInitializeX86TargetInfo();
  LLVMInitializeX86TargetMC();
  LLVMInitializeX86Disassembler();
  LLVMDisasmContextRef llvm[3] = {LLVMCreateDisasm("i386-unknown-linux-code16", NULL, 0, NULL, NULL),
                                  LLVMCreateDisasm("i386-unknown-linux-gnu", NULL, 0, NULL, NULL),
                                  LLVMCreateDisasm("x86_64-unknown-linux-gnu", NULL, 0, NULL, NULL)};
  for (int i = 0; i < 3; ++i) LLVMSetDisasmOptions(llvm[i], LLVMDisassembler_Option_AsmPrinterVariant);
  char line[512];
  while (fgets(line, sizeof line, stdin)) {
    int mode = atoi(line);
    char* hex = strchr(line, ' ');
    uint8_t bytes[64];
    size_t n = 0;
    if (hex) {
      for (++hex; hex[0] && hex[1] && hex[0] != '\n' && n < sizeof bytes; hex += 2)
        bytes[n++] = (uint8_t)(hexval(hex[0]) << 4 | hexval(hex[1]));
    }
    ZydisMachineMode zm = mode == 64 ? ZYDIS_MACHINE_MODE_LONG_64
                          : mode == 16 ? ZYDIS_MACHINE_MODE_LEGACY_16
                                       : ZYDIS_MACHINE_MODE_LEGACY_32;
    ZydisDisassembledInstruction zi;
    if (ZYAN_SUCCESS(ZydisDisassembleIntel(zm, 0, bytes, n, &zi)))
      printf("%u\t%s\t", zi.info.length, zi.text);
    else
      printf("0\t\t");
    char text[256] = "";
    LLVMDisasmContextRef dc = llvm[mode == 64 ? 2 : mode == 16 ? 0 : 1];
    size_t len = LLVMDisasmInstruction(dc, bytes, n, 0, text, sizeof text);
    char* t = text;
    while (*t == ' ' || *t == '\t') ++t;
    for (char* c = t; *c; ++c)
      if (*c == '\t') *c = ' ';
    printf("%zu\t%s\n", len, len ? t : "");
  }
  return 0;
}
