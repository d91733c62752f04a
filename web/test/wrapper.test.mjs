// The wrapper over the WebAssembly build: the record read field by field (checked whole against the
// native x86dis --json over real and random code), the sweep, the start address 0, the buffer bounds,
// memory growth, FormatOptions and the layout reading.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

import { executableSections } from "../elf.mjs";
import { bytesOf, importSite, repo, wasmBytes } from "./site.mjs";

const C = await importSite("constants.js");
const N = await importSite("names.js");
const { BATCH, Decoder, LAYOUT_SIZE, RECORD_SIZE, formatOptions, loadDecoder } =
  await importSite("x86dec.js");
const decoder = await loadDecoder(wasmBytes());

// ---- Whole records against the native build ------------------------------------------------------------

// x86dis of the native build: X86DIS, or build/tools/x86dis. Without it these tests are skipped, unless
// X86DIS names it (as CI does): then its absence is a failure.
const x86dis = process.env.X86DIS ?? join(repo, "build", "tools", "x86dis");
const haveX86dis = existsSync(x86dis);
if (process.env.X86DIS && !haveX86dis) throw new Error(`X86DIS=${x86dis} does not exist`);
const skip = haveX86dis ? false : `${x86dis} is not built (cmake --build build --target x86dis)`;

const scratch = mkdtempSync(join(tmpdir(), "x86dec-web-"));
process.on("exit", () => rmSync(scratch, { recursive: true, force: true }));

const SYNTAX_FLAGS = { intel: "intel", short: "short", bare: "bare", att: "att" };

// Compares the sweep of `code` at `address` line by line with x86dis --json; returns the lines compared.
function compareWithX86dis(
  code,
  { mode, address, syntax = "intel", numbers = "h", segments = false, tab = false },
) {
  const file = join(scratch, "code.bin");
  writeFileSync(file, code);
  const args = [
    "-m",
    String(mode),
    "--syntax",
    SYNTAX_FLAGS[syntax],
    "--numbers",
    numbers,
    "--address",
    String(address),
  ];
  if (segments) args.push("--segments");
  if (tab) args.push("--tab");
  const out = execFileSync(x86dis, [...args, "--json", "-f", file], {
    maxBuffer: 1 << 30,
    encoding: "latin1",
  });
  const expected = out
    .trimEnd()
    .split("\n")
    .map((line) => JSON.parse(line));
  // x86dis decodes in the modern mode unless told otherwise.
  const options = formatOptions({ syntax, numbers, segments, tab, modern: true });
  const lines = decoder.disassemble(code, { mode, options, address, records: true });
  assert.equal(lines.length, expected.length, "instruction count");
  lines.forEach((line, n) => {
    const got = N.recordJson(line.record, { address: line.address, bytes: line.bytes });
    assert.deepEqual(got, expected[n], `line ${n} at ${N.hex(line.address)}: ${expected[n].Bytes}`);
  });
  return lines.length;
}

const libcPath = ["/lib/x86_64-linux-gnu/libc.so.6", "/usr/lib/x86_64-linux-gnu/libc.so.6"].find(existsSync);

test(
  "records of real code equal x86dis's, in every mode and syntax",
  { skip: skip || (!libcPath && "no libc.so.6") },
  () => {
    const { sections } = executableSections(readFileSync(libcPath));
    const text = sections.find((s) => s.name === ".text") ?? sections[0];
    const chunk = (n) => text.code.subarray(0x10000 + n * 0x1000, 0x10000 + (n + 1) * 0x1000);
    const address = (n) => text.address + BigInt(0x10000 + n * 0x1000);
    const configs = [
      { mode: 64, syntax: "intel" },
      { mode: 64, syntax: "att", numbers: "0x" },
      { mode: 64, syntax: "short", segments: true },
      { mode: 64, syntax: "bare", tab: true },
      { mode: 32, syntax: "intel", segments: true },
      { mode: 32, syntax: "att", tab: true },
      { mode: 16, syntax: "bare", numbers: "0x" },
      { mode: 16, syntax: "intel" },
    ];
    let count = 0;
    configs.forEach(
      (config, n) => (count += compareWithX86dis(chunk(n), { ...config, address: address(n) })),
    );
    assert.ok(count > 5000, `${count} instructions compared`);
  },
);

test("records of random bytes equal x86dis's (undefined opcodes, odd forms, a cut-off end)", { skip }, () => {
  let seed = 0x9e3779b9;
  const random = () => ((seed ^= seed << 13), (seed ^= seed >>> 17), (seed ^= seed << 5), seed >>> 0);
  const code = Uint8Array.from({ length: 4000 }, () => random() & 0xff);
  for (const [mode, syntax] of [
    [64, "intel"],
    [32, "att"],
    [16, "short"],
  ]) {
    compareWithX86dis(code, { mode, syntax, address: 0x7ffff000 });
  }
});

test("at start address 0 targets count from 0, as x86dis computes them", { skip }, () => {
  const cases = [
    [64, "e8 00 00 00 00"], // call 5
    [64, "eb fe"], // jmp 0
    [64, "e9 f0 ff ff ff"], // a target below 0
    [64, "48 8b 05 10 00 00 00"], // RIP-relative
    [64, "ff 15 f0 ff ff ff"],
    [32, "e8 fb ff ff ff"],
    [32, "74 80"],
    [16, "e8 fd ff"],
    [16, "eb 10 90"],
  ];
  for (const [mode, hex] of cases) {
    compareWithX86dis(bytesOf(hex), { mode, address: 0 });
    compareWithX86dis(bytesOf(hex), { mode, address: 0, syntax: "att", numbers: "0x" });
  }
  const record = decoder.decode(bytesOf("e8 00 00 00 00"), { mode: 64 });
  assert.equal(record.Instruction.TargetAddress, 5n);
  assert.equal(record.Text, "call 00000005h");
});

// ---- The wrapper's own behaviour -------------------------------------------------------------------------

test("every decode goes through DecodeSweep: the module's DecodeInstruction is never called", async () => {
  const { instance } = await WebAssembly.instantiate(wasmBytes(), {});
  const exports = { ...instance.exports };
  let sweeps = 0;
  exports.DecodeInstruction = () => assert.fail("the wrapper called DecodeInstruction");
  exports.DecodeSweep = (...args) => (++sweeps, instance.exports.DecodeSweep(...args));
  const sweeping = new Decoder(exports);
  const code = bytesOf("e8 00 00 00 00 eb fe 0f ff 48");
  assert.equal(sweeping.decode(code, { mode: 64 }).Text, "call 00000005h");
  assert.deepEqual(
    sweeping.disassemble(code, { mode: 64 }).map((l) => l.text),
    ["call 00000005h", "jmp 00000005h", "??? ", "(truncated)"],
  );
  assert.deepEqual(sweeping.sweep(code, { mode: 64 }), { instructions: 3, bytes: 8 });
  assert.equal(sweeps, 3);
});

test("a sweep in batches: every entry's record is decode's at its offset, across batches and 2^64", () => {
  let seed = 0x2545f491;
  const random = () => ((seed ^= seed << 13), (seed ^= seed >>> 17), (seed ^= seed << 5), seed >>> 0);
  const code = Uint8Array.from({ length: 12 * BATCH }, () => random() & 0xff);
  // Six nops, then a call at address 0 (its target counts from 0), then random bytes.
  code.set([0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0xe8, 0, 0, 0, 0]);
  const start = 0xfffffffffffffffan;
  const options = formatOptions({ modern: true });
  const lines = decoder.disassemble(code, { mode: 64, options, address: start, records: true });
  assert.ok(lines.length > 2 * BATCH, `${lines.length} entries: more than two batches`);
  assert.deepEqual([lines[6].address, lines[6].record.Instruction.TargetAddress], [0n, 5n]);
  let offset = 0;
  for (const line of lines) {
    assert.equal(line.offset, offset);
    assert.equal(line.address, (start + BigInt(offset)) & ((1n << 64n) - 1n));
    const alone = decoder.decode(code.subarray(offset), { mode: 64, options, address: line.address });
    if (line.result !== 0) {
      // (CodeAddress is where the bytes lie in linear memory: the whole input there, the rest here.)
      assert.deepEqual({ ...line.record, CodeAddress: 0 }, { ...alone, CodeAddress: 0 }, `offset ${offset}`);
      assert.equal(line.text, alone.Text);
    }
    assert.equal(line.result, alone.Result);
    offset += line.length;
  }
  assert.equal(offset, code.length);
  // The lines without records, and the count of the sweep, are the same.
  const plain = decoder.disassemble(code, { mode: 64, options, address: start });
  assert.deepEqual(
    plain.map((l) => [l.offset, l.result, l.text]),
    lines.map((l) => [l.offset, l.result, l.text]),
  );
  const complete = lines.at(-1).result === 0 ? lines.length - 1 : lines.length;
  assert.equal(decoder.sweep(code, { mode: 64, options, address: start }).instructions, complete);
});

test("a cut-off instruction after a full batch ends the listing, and a limit stops before it", () => {
  const code = new Uint8Array(BATCH + 2).fill(0x90);
  code.set([0x48, 0xb8], BATCH);
  const lines = decoder.disassemble(code, { mode: 64, records: true });
  assert.equal(lines.length, BATCH + 1);
  assert.deepEqual(
    [lines.at(-1).offset, lines.at(-1).result, lines.at(-1).text, [...lines.at(-1).bytes]],
    [BATCH, 0, "(truncated)", [0x48, 0xb8]],
  );
  assert.equal(lines.at(-1).record.Result, 0);
  assert.equal(decoder.disassemble(code, { mode: 64, limit: BATCH }).length, BATCH);
  assert.deepEqual(decoder.sweep(code, { mode: 64 }), { instructions: BATCH, bytes: BATCH });
  // A record with no result still shows what was asked.
  const cut = decoder.decode(bytesOf("b8 01"), {
    mode: 32,
    address: 0x1234,
    options: formatOptions({ modern: true }),
  });
  assert.deepEqual(
    [cut.Result, cut.Architecture, cut.RuntimeAddress, cut.BufferLimit, cut.FormatOptions],
    [0, 32, 0x1234n, 2, C.DECODE_MODERN],
  );
});

test("the done-when example: mov rax, rcx and ret; movq %rcx, %rax in AT&T", () => {
  const code = bytesOf("48 89 c8 c3");
  const lines = decoder.disassemble(code, { mode: 64 });
  assert.deepEqual(
    lines.map((l) => [l.offset, l.length, l.text]),
    [
      [0, 3, "mov rax, rcx"],
      [3, 1, "ret "],
    ],
  );
  const att = decoder.disassemble(code, { mode: 64, options: formatOptions({ syntax: "att" }) });
  assert.equal(att[0].text, "movq %rcx, %rax");
  const record = decoder.decode(code, { mode: 64 });
  assert.equal(record.Instruction.CategoryCode, C.SET_GENERAL + C.KIND_TRANSFER);
  assert.equal(record.Operand1.Kind, C.ARG_REGISTER + C.REGCLASS_GENERAL + C.REG_BIT0);
  assert.equal(record.Operand2.Kind, C.ARG_REGISTER + C.REGCLASS_GENERAL + C.REG_BIT1);
  assert.equal(record.Prefixes.Rex.W, 1);
});

test("a sweep steps one byte over an undefined opcode and ends at a cut-off instruction", () => {
  const lines = decoder.disassemble(bytesOf("0f 0b 0f ff 48 c7 c0 01"), { mode: 64, address: 0x1000 });
  assert.deepEqual(
    lines.map((l) => [N.hex(l.address), l.result, l.length, l.text]),
    [
      ["0x1000", 2, 2, "ud2 "],
      ["0x1002", -1, 1, "??? "],
      ["0x1003", 3, 3, "dec dword ptr [rax-39h]"],
      ["0x1006", 0, 2, "(truncated)"],
    ],
  );
  assert.deepEqual([...lines[3].bytes], [0xc0, 0x01]);
  assert.equal(decoder.disassemble(bytesOf("90 90 90"), { limit: 2 }).length, 2);
  assert.deepEqual(decoder.disassemble(new Uint8Array(0)), []);
  // No byte at all needs a byte past the end (a BufferLimit of 0 would mean no limit at all).
  assert.equal(decoder.decode(new Uint8Array(0)).Result, 0);
  assert.equal(decoder.decode(new Uint8Array(0), { address: 0 }).Result, 0);
});

test("nothing past the given bytes is read: bytes left in memory by a longer input do not count", () => {
  decoder.decode(bytesOf("0f 0b 66 0f 38 00 ca"), { mode: 64 });
  assert.equal(decoder.decode(bytesOf("0f"), { mode: 64 }).Result, 0);
  assert.equal(decoder.decode(bytesOf("66 0f 38 00"), { mode: 64 }).Result, 0);
  // The same at address 0.
  decoder.decode(bytesOf("0f 0b"), { mode: 64, address: 0 });
  assert.equal(decoder.decode(bytesOf("0f"), { mode: 64, address: 0 }).Result, 0);
});

test("addresses wrap at 2^64, and 64-bit fields keep every bit", () => {
  const lines = decoder.disassemble(bytesOf("90 90 eb fe"), { mode: 64, address: 0xfffffffffffffffen });
  assert.deepEqual(
    lines.map((l) => l.address),
    [0xfffffffffffffffen, 0xffffffffffffffffn, 0n],
  );
  // The third instruction runs at 0: its target is 0 as well.
  assert.equal(lines[2].text, "jmp 00000000h");
  const r = decoder.decode(bytesOf("48 b8 88 77 66 55 44 33 22 f1"), {
    mode: 64,
    address: 0x123456789abcdef0n,
  });
  assert.equal(r.Instruction.ImmediateValue, 0xf122334455667788n);
  assert.equal(r.RuntimeAddress, 0x123456789abcdef0n);
  const m = decoder.decode(bytesOf("8b 84 88 00 00 00 80"), { mode: 64 });
  assert.equal(m.Operand2.Memory.Displacement, -0x80000000n);
  assert.equal(m.Operand2.Memory.Scale, 4);
});

test("a long input grows the memory, and a 70000-byte prefix chain decodes at 0", () => {
  // Single-byte instructions up to a five-byte call at the very end: a byte copied wrong or left out
  // changes the count.
  const code = new Uint8Array(3 << 20).fill(0x90);
  code.set([0xe8, 0, 0, 0, 0], code.length - 5);
  assert.deepEqual(decoder.sweep(code, { mode: 32, address: 0x1000 }), {
    instructions: code.length - 4,
    bytes: code.length,
  });
  const lines = decoder.disassemble(code, { mode: 32, address: 0x1000, limit: 3 });
  assert.deepEqual(
    lines.map((l) => l.text),
    ["nop ", "nop ", "nop "],
  );
  assert.equal(
    decoder.decode(code.subarray(code.length - 5), { mode: 32, address: 0x1000 }).Text,
    "call 00001005h",
  );

  const chain = new Uint8Array(70000).fill(0x66);
  chain[chain.length - 1] = 0x90;
  const r = decoder.decode(chain, { mode: 32, address: 0 });
  assert.equal(r.Result, chain.length);
  assert.equal(r.Prefixes.Count, chain.length - 1);
});

test("FormatOptions from named choices", () => {
  assert.equal(formatOptions(), BigInt(C.SYNTAX_INTEL));
  assert.equal(formatOptions({ syntax: "short" }), BigInt(C.SYNTAX_INTEL_SHORT));
  assert.equal(formatOptions({ syntax: "bare" }), BigInt(C.SYNTAX_INTEL_BARE));
  assert.equal(
    formatOptions({ syntax: "att", numbers: "0x", segments: true, tab: true, modern: true }),
    BigInt(C.SYNTAX_ATT | C.NUMBER_PREFIX_0X | C.TAB_ON) + BigInt(C.SEGMENTS_SHOWN) + C.DECODE_MODERN,
  );
  assert.throws(() => formatOptions({ syntax: "masm" }), RangeError);
  // The high half reaches the record whole.
  assert.equal(
    decoder.decode(bytesOf("90"), { options: formatOptions({ modern: true }) }).FormatOptions,
    C.DECODE_MODERN,
  );
});

test("the version texts, and a module that exports no DecodeLength has no layout", () => {
  assert.equal(decoder.version, "4.1");
  assert.equal(decoder.revision, "172");
  assert.equal(RECORD_SIZE, 554);
  if (!decoder.hasLayout) assert.equal(decoder.layout(bytesOf("90")), null);
});

test("layout reads InstructionLayout field by field from what DecodeLength writes", async () => {
  // The module's exports with a stand-in DecodeLength, which checks its arguments and writes 12 known bytes.
  const { instance } = await WebAssembly.instantiate(wasmBytes(), {});
  const exports = { ...instance.exports };
  const calls = [];
  exports.DecodeLength = (code, limit, architecture, options, layout) => {
    const memory = new Uint8Array(instance.exports.memory.buffer);
    calls.push({ bytes: [...memory.subarray(code, code + limit)], limit, architecture, options });
    memory.set([4, 1, 2, 3, 0, 0, 4, 1, 0, 0, C.LAYOUT_RELATIVE_BRANCH, 0], layout);
    assert.equal(LAYOUT_SIZE, 12);
    return 4;
  };
  const withLayout = new Decoder(exports);
  assert.ok(withLayout.hasLayout);
  const layout = withLayout.layout(bytesOf("66 0f 70 c1"), { mode: 32, options: C.DECODE_MODERN });
  assert.deepEqual(calls, [
    { bytes: [0x66, 0x0f, 0x70, 0xc1], limit: 4, architecture: 32, options: C.DECODE_MODERN },
  ]);
  assert.deepEqual(layout, {
    Result: 4,
    Length: 4,
    PrefixCount: 1,
    OpcodeOffset: 2,
    ModRmOffset: 3,
    DisplacementOffset: 0,
    DisplacementSize: 0,
    ImmediateOffset: 4,
    ImmediateSize: 1,
    Immediate2Offset: 0,
    Immediate2Size: 0,
    Flags: C.LAYOUT_RELATIVE_BRANCH,
    Reserved: 0,
  });
  // No bytes: DecodeLength is not asked (a limit of 0 would mean none), the layout is all zero.
  const empty = withLayout.layout(new Uint8Array(0));
  assert.equal(calls.length, 1);
  assert.deepEqual(Object.values(empty), new Array(13).fill(0));
});

test("names: register words, address registers and the vector prefix fields", () => {
  const names = (word, o) => N.registersOf(word, o).map((r) => r.name);
  assert.deepEqual(names(C.ARG_REGISTER + C.REGCLASS_GENERAL + C.REG_BIT0, { size: 8, position: 1 }), ["ah"]);
  assert.deepEqual(names(C.REGCLASS_GENERAL + C.REG_BIT4, { size: 8 }), ["spl"]);
  assert.deepEqual(names(C.REGCLASS_GENERAL + 0xff, { size: 0, mode: 32 }), [
    "eax",
    "ecx",
    "edx",
    "ebx",
    "esp",
    "ebp",
    "esi",
    "edi",
  ]);
  assert.deepEqual(names(C.REGCLASS_SSE + C.REG_HIGH16 + C.REG_BIT15, { size: 512 }), ["zmm31"]);
  assert.deepEqual(names(C.REGCLASS_SPECIAL + C.REG_K0 + C.REG_BIT0), ["flags", "k0"]);
  assert.deepEqual(names(C.REGCLASS_SPECIAL + C.REG_TMM0), ["tmm0"]);
  const fields = Object.fromEntries(
    N.vectorFields(
      (2 << 0) | (2 << 2) | (1 << 4) | (17 << 5) | (1 << 10) | (3 << 11) | (1 << 14) | (4 << 19) | (2 << 22),
    ).map(([n, v, m]) => [n, [v, m]]),
  );
  assert.deepEqual(fields.VECTOR_ENCODING, [2, "ENCODING_EVEX"]);
  assert.deepEqual(fields.VECTOR_LENGTH, [512, "512 bits"]);
  assert.deepEqual(fields.VECTOR_VVVV, [17, "register 17"]);
  assert.deepEqual(fields.VECTOR_MASK, [3, "{k3}"]);
  assert.deepEqual(fields.VECTOR_ZEROING, [1, "{z}"]);
  assert.deepEqual(fields.VECTOR_BROADCAST_LOG2, [4, "{1to16}"]);
  assert.deepEqual(fields.VECTOR_MAP, [2, "0F 38"]);
  const record = decoder.decode(bytesOf("67 8b 04 4e"), { mode: 64 });
  assert.equal(N.addressRegister(record.Operand2.Memory.Base, record), "esi");
  assert.equal(N.addressRegister(record.Operand2.Memory.Index, record), "ecx");
});

test("the vector prefix fields are the header's VECTOR_*_SHIFT and _MASK pairs, a new one included", () => {
  // The pairs as the header defines them, read from the header itself.
  const header = readFileSync(join(repo, "engine", "core", "x86dec.h"), "latin1");
  const shifts = [...header.matchAll(/^#define (VECTOR_[A-Z0-9_]+)_SHIFT +(\d+)/gm)];
  const defined = shifts.map(([, name, shift]) => {
    const mask = new RegExp(`^#define ${name}_MASK +(\\d+)u?\\b`, "m").exec(header);
    assert.ok(mask, `${name}_MASK is defined`);
    return [name, Number(shift), Number(mask[1])];
  });
  assert.ok(defined.length >= 11, `${defined.length} fields in the header`);
  assert.deepEqual(
    N.VECTOR_FIELDS.map((f) => [f.name, f.shift, f.mask]),
    defined,
  );
  assert.deepEqual(
    N.vectorFields(0).map(([name]) => name),
    defined.map(([name]) => name),
  );
  // A field the header gains (in the same form) is read and shown with no change here.
  const more = [...C.ALL, ["VECTOR_NF_SHIFT", 26], ["VECTOR_NF_MASK", 1], ["VECTOR_NF_OTHER", 7]];
  const fields = N.vectorFieldsOf(more);
  assert.deepEqual(fields.at(-1).name, "VECTOR_NF");
  assert.equal(fields.length, defined.length + 1);
  const reserved = (1 << 26) | (2 << 22) | C.ENCODING_EVEX;
  assert.deepEqual(N.vectorFields(reserved, fields).at(-1), ["VECTOR_NF", 1, ""]);
  assert.deepEqual(
    N.vectorFields(reserved, fields).find(([name]) => name === "VECTOR_MAP"),
    ["VECTOR_MAP", 2, "0F 38"],
  );
});

