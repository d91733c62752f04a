/* A decode loop over a buffer, as a C99 program linked against the installed x86dec package.
 *
 * It walks a few bytes of 64-bit code, prints one line per instruction (address and text), steps over
 * an undefined byte, stops at an instruction cut off by the end of the buffer, and exits 0 when every
 * byte was accounted for. */
#include <stdio.h>
#include <string.h>

#include <x86dec.h>

static const unsigned char kCode[] = {
    0x48, 0x89, 0xE5,                         /* mov rbp, rsp */
    0x8B, 0x45, 0xF8,                         /* mov eax, dword ptr [rbp-08h] */
    0x48, 0x8B, 0x05, 0x10, 0x00, 0x00, 0x00, /* mov rax, qword ptr [rip+10h]: a target */
    0x01, 0xC8,                               /* add eax, ecx */
    0x06,                                     /* undefined in 64-bit code */
    0x8B, 0x45                                /* cut off: needs one more byte */
};

int main(void) {
  const unsigned long long base = 0x401000;
  const unsigned size = (unsigned)sizeof kCode;
  unsigned offset = 0;
  DecodeRecord r;

  memset(&r, 0, sizeof r);
  r.Architecture = 64;
  r.FormatOptions = SYNTAX_INTEL;
  printf("x86dec %s (revision %s)\n", EngineVersion(), EngineRevision());
  while (offset < size) {
    int len;
    r.CodeAddress = (uintptr_t)(kCode + offset);
    r.RuntimeAddress = base + offset;
    r.BufferLimit = size - offset; /* never read past the buffer */
    len = DecodeInstruction(&r);
    if (len == DECODE_OUT_OF_BLOCK) {
      printf("%llx  (truncated: %u bytes left)\n", base + offset, size - offset);
      offset = size;
      break;
    }
    if (len == DECODE_UNKNOWN_OPCODE) len = 1; /* "??? ": step over one byte */
    printf("%llx  %s\n", base + offset, r.Text);
    offset += (unsigned)len;
  }
  return offset == size ? 0 : 1;
}
