// The examples of the page's menu, in the menu's order. One entry per example:
//   name     the menu's text
//   mode     16, 32 or 64
//   hex      the bytes, as the input box takes them
//   address  the start address (hexadecimal text; default "0")
//   modern   true when the bytes need DECODE_MODERN (VEX, EVEX and newer instructions): picking the
//            example turns modern mode on
//   faults   true when the example shows an undefined opcode or a cut-off end on purpose
// The tests (test/examples.test.mjs) decode every example: each instruction must decode, unless the
// example is marked `faults`.
export const EXAMPLES = [
  {
    name: "Prologue, body, epilogue (64-bit)",
    mode: 64,
    hex: "55 48 89 e5 48 83 ec 20 48 89 7d e8 8b 45 e8 83 c0 01 c9 c3",
  },
  {
    name: "Branches and calls (64-bit, at 401000)",
    mode: 64,
    address: "401000",
    hex: "74 05 e8 00 00 00 00 eb fe ff 15 00 10 00 00 c3",
  },
  {
    name: "SSE to SSE4 (64-bit)",
    mode: 64,
    hex: "66 0f 6f 05 10 00 00 00 f3 0f 58 c1 66 0f 38 00 ca 66 0f 3a 0f c1 08 0f 28 0c 24",
  },
  {
    name: "AVX, AVX2 and FMA: VEX (64-bit)",
    mode: 64,
    modern: true,
    hex: "c5 fd 6f 06 c5 f4 58 10 c4 e2 75 b8 c2 c4 e3 7d 19 c1 01 c4 e2 7d 58 c8 c5 f8 77",
  },
  {
    name: "AVX-512: EVEX masking, broadcast, rounding (64-bit)",
    mode: 64,
    modern: true,
    hex:
      "62 f1 74 cb 58 41 ff 62 f1 6c 58 58 08 62 f1 6c 18 58 cb 62 f3 75 48 25 c2 96 " +
      "62 f1 65 4a 76 cc 62 61 fe 48 6f 3c 24 c5 f8 93 c1",
  },
  {
    name: "AMX: tiles (64-bit)",
    mode: 64,
    modern: true,
    hex:
      "c4 e2 78 49 07 c4 e2 7b 4b 04 16 c4 e2 7b 4b 0c 17 c4 e2 73 5e d0 c4 e2 7a 4b 14 37 " +
      "c4 e2 7b 49 d8 c4 e2 78 49 c0",
  },
  {
    name: "AMD: XOP, TBM and 3DNow! (64-bit)",
    mode: 64,
    modern: true,
    hex:
      "8f e8 70 a3 c2 30 8f e8 6c a2 08 40 8f e8 78 c2 c1 05 8f e8 70 cc c2 00 8f e8 70 9e c2 30 " +
      "8f e9 78 80 c1 8f ea 78 10 c1 04 08 00 00 8f e9 78 01 c9 0f 0f c1 9e 0f 0f 10 b4 0f 0e",
  },
  {
    name: "Intel APX: r16-r31, new data destinations, no flags (64-bit)",
    mode: 64,
    modern: true,
    hex:
      "d5 18 01 c8 d5 78 8b 0c da 62 fc cc 14 01 d5 62 fc 7c 10 ff f1 62 fc 74 10 8f c0 " +
      "62 f4 cc 02 39 d8 62 f4 7f 18 45 c0 d5 58 6b e5 64",
  },
  { name: "x87 (32-bit)", mode: 32, hex: "d9 ee d8 c1 dd 5d f8 de f9 9b d9 e8" },
  {
    name: "Prefixes: rep, lock, fs, branch hint (64-bit)",
    mode: 64,
    hex: "f3 a4 f2 ae f0 0f b1 0b 64 48 8b 04 25 28 00 00 00 2e 74 00",
  },
  { name: "Real mode (16-bit)", mode: 16, hex: "b8 00 4c cd 21 8b 46 04 ea 00 00 ff ff" },
  {
    name: "Stack frame and system (32-bit)",
    mode: 32,
    hex: "8b 45 08 8b 4c 24 04 ff d0 c2 08 00 0f a2 0f 01 d0",
  },
  { name: "Undefined and cut off (64-bit)", mode: 64, faults: true, hex: "0f 0b 0f ff 48 c7 c0 01" },
];
