// The decoder compiled to WebAssembly, and the DecodeRecord read into plain objects.
//
//   const decoder = await loadDecoder(fetch("x86dec.wasm"));        // or the module's bytes in node
//   for (const line of decoder.disassemble(bytes, { mode: 64, address: 0x401000n })) ...
//
// The module exports DecodeInstruction, DecodeSweep, EngineVersion, EngineRevision (and DecodeLength
// where the decoder has it), its memory and __heap_base; it imports nothing. Every decode goes through
// DecodeSweep, which takes runtime addresses as they are (at address 0 targets count from 0), as x86dis
// and the Python package do. Linear memory from __heap_base holds, in turn:
//   BATCH DecodeRecords   the records of a sweep (the first one is the record of `decode`)
//   an InstructionLayout  what DecodeLength writes
//   BATCH results         DecodeSweep's int32 results, then its size_t `consumed`
//   the lines             DecodeSweep's texts, SWEEP_LINE_BYTES per instruction
//   the code              the bytes being decoded (the memory grows to fit them)
//
// Field names are those of x86dec.h. 64-bit fields (RuntimeAddress, FormatOptions, TargetAddress,
// ImmediateValue, Displacement) are BigInts, every other number a Number.
import {
  DECODE_AMD,
  DECODE_MODERN,
  NUMBER_PREFIX_0X,
  SEGMENTS_SHOWN,
  SWEEP_LINE_BYTES,
  SYNTAX_ATT,
  SYNTAX_INTEL,
  SYNTAX_INTEL_BARE,
  SYNTAX_INTEL_SHORT,
  TAB_ON,
} from "./constants.js";

// On wasm32 CodeAddress is 4 bytes wide: every offset after it is the header's offset with P = 4.
const P = 4;
export const RECORD_OFFSETS = Object.freeze({
  CodeAddress: 0,
  RuntimeAddress: P,
  BufferLimit: P + 8,
  Text: P + 12,
  Architecture: P + 76,
  FormatOptions: P + 80,
  Instruction: P + 88,
  Operand1: P + 148,
  Operand2: P + 220,
  Operand3: P + 292,
  Prefixes: P + 364,
  State: P + 390,
});
export const RECORD_SIZE = P + 550;
export const LAYOUT_SIZE = 12;
// The most instructions one call of DecodeSweep decodes.
export const BATCH = 256;

export const DECODE_OUT_OF_BLOCK = 0;
export const DECODE_UNKNOWN_OPCODE = -1;

const MASK64 = (1n << 64n) - 1n;

export const SYNTAXES = Object.freeze({
  intel: SYNTAX_INTEL,
  short: SYNTAX_INTEL_SHORT,
  bare: SYNTAX_INTEL_BARE,
  att: SYNTAX_ATT,
});

// FormatOptions (a BigInt) from named choices: syntax "intel" | "short" | "bare" | "att", numbers "h" |
// "0x", segments, tab, modern (DECODE_MODERN), amd (DECODE_AMD: AMD's processors' rules, with modern).
export function formatOptions({
  syntax = "intel",
  numbers = "h",
  segments = false,
  tab = false,
  modern = false,
  amd = false,
} = {}) {
  if (!(syntax in SYNTAXES)) throw new RangeError(`unknown syntax "${syntax}"`);
  let options = BigInt(SYNTAXES[syntax]);
  if (numbers === "0x") options |= BigInt(NUMBER_PREFIX_0X);
  if (segments) options |= BigInt(SEGMENTS_SHOWN);
  if (tab) options |= BigInt(TAB_ON);
  if (modern) options |= BigInt(DECODE_MODERN);
  if (modern && amd) options |= BigInt(DECODE_AMD);
  return options;
}

// Loads the module from its bytes (ArrayBuffer or typed array), a compiled WebAssembly.Module, a
// Response, or a promise of one (fetch("x86dec.wasm")).
export async function loadDecoder(source) {
  source = await source;
  let module;
  if (source instanceof WebAssembly.Module) {
    module = source;
  } else if (typeof Response !== "undefined" && source instanceof Response) {
    if (!source.ok) throw new Error(`cannot load the decoder: ${source.status} ${source.statusText}`);
    module = await WebAssembly.compile(await source.arrayBuffer());
  } else {
    module = await WebAssembly.compile(source);
  }
  const instance = await WebAssembly.instantiate(module, {});
  return new Decoder(instance.exports);
}

function cString(bytes, start, size) {
  let s = "";
  for (let i = 0; i < size; ++i) {
    const c = bytes[start + i];
    if (c === 0) break;
    s += String.fromCharCode(c);
  }
  return s;
}

function toAddress(value) {
  return BigInt.asUintN(64, BigInt(value ?? 0));
}

const align16 = (n) => (n + 15) & ~15;
const LATIN1 = new TextDecoder("latin1"); // the texts are ASCII

export class Decoder {
  // `exports`: the instance's exports (memory, __heap_base, DecodeSweep, EngineVersion, EngineRevision,
  // optionally DecodeLength).
  constructor(exports) {
    this.exports = exports;
    this.memory = exports.memory;
    this.recordsAddress = align16(exports.__heap_base.value);
    this.recordAddress = this.recordsAddress; // the record of `decode`: the first of the batch
    this.layoutAddress = align16(this.recordsAddress + BATCH * RECORD_SIZE);
    this.resultsAddress = align16(this.layoutAddress + LAYOUT_SIZE);
    this.consumedAddress = this.resultsAddress + BATCH * 4;
    this.linesAddress = align16(this.consumedAddress + 4);
    this.featuresAddress = align16(this.linesAddress + BATCH * SWEEP_LINE_BYTES + 1); // a FeatureSet
    this.codeAddress = align16(this.featuresAddress + 32);
    this.featureNames = new Map();
    this.version = this.#exportedString(exports.EngineVersion());
    this.revision = this.#exportedString(exports.EngineRevision());
  }

  // Whether the module has DecodeLength (then `layout` answers).
  get hasLayout() {
    return typeof this.exports.DecodeLength === "function";
  }

  // Views of linear memory, made again only after the memory has grown.
  #views() {
    const buffer = this.memory.buffer;
    if (this.viewsOf !== buffer) {
      this.viewsOf = buffer;
      this.view = new DataView(buffer);
      this.bytes = new Uint8Array(buffer);
    }
    return this.view;
  }

  // The names of the CPU features the instruction of the record at `at` needs (InstructionFeatures,
  // FeatureName), in the order of their numbers; none for a result of 0 or -1, or a module without them.
  featuresOf(result, at = this.recordAddress) {
    const exports = this.exports;
    if (result <= 0 || typeof exports.InstructionFeatures !== "function") return [];
    const set = this.featuresAddress;
    const view = this.#views();
    for (let word = 0; word < 4; ++word) view.setBigUint64(set + 8 * word, 0n, true);
    if (exports.InstructionFeatures(at, set) === 0) return [];
    const names = [];
    for (let word = 0; word < 4; ++word) {
      const bits = this.#views().getBigUint64(set + 8 * word, true);
      for (let bit = 0; bit < 64; ++bit) {
        if (((bits >> BigInt(bit)) & 1n) === 0n) continue;
        const n = 64 * word + bit;
        if (!this.featureNames.has(n)) this.featureNames.set(n, this.#exportedString(exports.FeatureName(n)));
        names.push(this.featureNames.get(n));
      }
    }
    return names;
  }

  #exportedString(address) {
    return cString(new Uint8Array(this.memory.buffer), address, 256);
  }

  // Copies `bytes` into linear memory (growing it when needed) and returns their address there.
  #load(bytes) {
    const end = this.codeAddress + bytes.length;
    if (end > this.memory.buffer.byteLength) {
      this.memory.grow(Math.ceil((end - this.memory.buffer.byteLength) / 65536));
    }
    new Uint8Array(this.memory.buffer, this.codeAddress, bytes.length).set(bytes);
    return this.codeAddress;
  }

  // One call of DecodeSweep over the `size` bytes at linear address `code`, running at `address` (a
  // BigInt): up to `capacity` (at most BATCH) instructions, their results at resultsAddress, their
  // records (with `records`) from recordsAddress, their texts (with `lines`) at linesAddress. Returns
  // { count, consumed }.
  #sweep(code, size, address, mode, options, capacity, { records = false, lines = false } = {}) {
    const count = this.exports.DecodeSweep(
      code,
      size,
      address,
      mode >>> 0,
      options,
      records ? this.recordsAddress : 0,
      this.resultsAddress,
      lines ? this.linesAddress : 0,
      capacity,
      this.consumedAddress,
    );
    return { count, consumed: this.#views().getUint32(this.consumedAddress, true) };
  }

  // Decodes the first instruction of `bytes` (a Uint8Array; nothing past its end is read). Options:
  // mode (16, 32 or 64; default 64), options (FormatOptions, a Number or BigInt; default 0), address
  // (the runtime address of bytes[0], Number or BigInt; default 0). Returns the record as an object,
  // with its `Result` (length, DECODE_OUT_OF_BLOCK or DECODE_UNKNOWN_OPCODE).
  decode(bytes, { mode = 64, options = 0, address = 0 } = {}) {
    const base = this.#load(bytes);
    const view = this.#views();
    const start = toAddress(address);
    const formatOptions = BigInt(options) & MASK64;
    // The inputs as DecodeSweep sets them, so that a record with no result (no byte, or an instruction
    // cut off) still shows what was asked.
    const r = this.recordAddress;
    view.setUint32(r + RECORD_OFFSETS.CodeAddress, base, true);
    view.setBigUint64(r + RECORD_OFFSETS.RuntimeAddress, start, true);
    view.setUint32(r + RECORD_OFFSETS.BufferLimit, bytes.length, true);
    view.setUint32(r + RECORD_OFFSETS.Architecture, mode >>> 0, true);
    view.setBigUint64(r + RECORD_OFFSETS.FormatOptions, formatOptions, true);
    const { count } = this.#sweep(base, bytes.length, start, mode, formatOptions, 1, { records: true });
    const result = count ? view.getInt32(this.resultsAddress, true) : DECODE_OUT_OF_BLOCK;
    return this.readRecord(result);
  }

  // A linear sweep over `bytes`: one entry per instruction, { offset, address, length, bytes, result,
  // text } and, with `records: true`, its `record`. An undefined opcode takes one byte (text "??? ") and
  // the sweep goes on; an instruction cut off by the end of `bytes` ends it with one entry of result 0,
  // whose `bytes` are the bytes left and whose text is "(truncated)". `limit`: the most entries to
  // return (default: all). The record of any entry is also `decode(bytes.subarray(offset), { mode,
  // options, address })`: the same bytes, limit and address give the same record.
  disassemble(bytes, { mode = 64, options = 0, address = 0, limit = Infinity, records = false } = {}) {
    const base = this.#load(bytes);
    const formatOptions = BigInt(options) & MASK64;
    const start = toAddress(address);
    const lines = [];
    let offset = 0;
    while (offset < bytes.length && lines.length < limit) {
      const capacity = Math.min(BATCH, Math.ceil(limit - lines.length));
      const here = (start + BigInt(offset)) & MASK64;
      const batch = this.#sweep(base + offset, bytes.length - offset, here, mode, formatOptions, capacity, {
        records,
        lines: true,
      });
      const view = this.#views();
      // Each text followed by a newline, and a NUL after the last.
      const end = this.bytes.indexOf(0, this.linesAddress);
      const texts = LATIN1.decode(this.bytes.subarray(this.linesAddress, end)).split("\n");
      for (let n = 0; n < batch.count; ++n) {
        const result = view.getInt32(this.resultsAddress + 4 * n, true);
        const length = result > 0 ? result : 1;
        const line = {
          offset,
          address: (start + BigInt(offset)) & MASK64,
          length,
          bytes: bytes.subarray(offset, offset + length),
          result,
          text: texts[n],
        };
        if (records) line.record = this.readRecord(result, this.recordsAddress + n * RECORD_SIZE);
        lines.push(line);
        offset += length;
      }
      if (batch.count < capacity) {
        // The end of the bytes, or an instruction cut off by it.
        if (offset < bytes.length) {
          const line = {
            offset,
            address: (start + BigInt(offset)) & MASK64,
            length: bytes.length - offset,
            bytes: bytes.subarray(offset),
            result: DECODE_OUT_OF_BLOCK,
            text: "(truncated)",
          };
          if (records) {
            const at = this.recordsAddress + batch.count * RECORD_SIZE;
            line.record = this.readRecord(DECODE_OUT_OF_BLOCK, at);
          }
          lines.push(line);
        }
        break;
      }
    }
    return lines;
  }

  // Counts the instructions of a linear sweep (undefined opcodes step one byte) without reading the
  // records: the decoder's own speed, for benchmarks. Returns { instructions, bytes }.
  sweep(bytes, { mode = 64, options = 0, address = 0 } = {}) {
    const base = this.#load(bytes);
    const formatOptions = BigInt(options) & MASK64;
    const start = toAddress(address);
    let offset = 0;
    let instructions = 0;
    while (offset < bytes.length) {
      const here = (start + BigInt(offset)) & MASK64;
      const { count, consumed } = this.#sweep(
        base + offset,
        bytes.length - offset,
        here,
        mode,
        formatOptions,
        BATCH,
      );
      instructions += count;
      offset += consumed;
      if (count < BATCH) break;
    }
    return { instructions, bytes: offset };
  }

  // Where the parts of the first instruction of `bytes` lie (DecodeLength), or null when the module has
  // no DecodeLength. Returns { Result, Length, PrefixCount, OpcodeOffset, ModRmOffset,
  // DisplacementOffset, DisplacementSize, ImmediateOffset, ImmediateSize, Immediate2Offset,
  // Immediate2Size, Flags, Reserved }.
  layout(bytes, { mode = 64, options = 0 } = {}) {
    if (!this.hasLayout) return null;
    const base = this.#load(bytes);
    const at = this.layoutAddress;
    this.#views();
    this.bytes.fill(0, at, at + LAYOUT_SIZE);
    // No byte at all: the decoder would need one (and a limit of 0 means no limit to it).
    const result =
      bytes.length === 0
        ? DECODE_OUT_OF_BLOCK
        : this.exports.DecodeLength(
            base,
            Math.min(bytes.length, 0xffffffff),
            mode >>> 0,
            BigInt(options) & MASK64,
            at,
          );
    const m = this.bytes.subarray(at, at + LAYOUT_SIZE);
    return {
      Result: result,
      Length: m[0],
      PrefixCount: m[1],
      OpcodeOffset: m[2],
      ModRmOffset: m[3],
      DisplacementOffset: m[4],
      DisplacementSize: m[5],
      ImmediateOffset: m[6],
      ImmediateSize: m[7],
      Immediate2Offset: m[8],
      Immediate2Size: m[9],
      Flags: m[10],
      Reserved: m[11],
    };
  }

  // The record at linear address `at` (by default the record of `decode`) as an object (its inputs and
  // results; the working area is the decoder's). `result` is stored as `Result`.
  readRecord(result, at = this.recordAddress) {
    const view = this.#views();
    const bytes = this.bytes;
    const r = at;
    const O = RECORD_OFFSETS;
    const u32 = (at) => view.getUint32(at, true);

    const operand = (at) => ({
      Text: cString(bytes, at, 32),
      Kind: u32(at + 32),
      Size: u32(at + 36),
      Position: u32(at + 40),
      Access: u32(at + 44),
      Memory: {
        Base: u32(at + 48),
        Index: u32(at + 52),
        Scale: u32(at + 56),
        Displacement: view.getBigInt64(at + 60, true),
      },
      Segment: u32(at + 68),
    });

    const i = r + O.Instruction;
    const f = i + 28;
    const p = r + O.Prefixes;
    const features = this.featuresOf(result, r);
    return {
      Result: result,
      Features: features,
      CodeAddress: u32(r + O.CodeAddress),
      RuntimeAddress: view.getBigUint64(r + O.RuntimeAddress, true),
      BufferLimit: u32(r + O.BufferLimit),
      Text: cString(bytes, r + O.Text, 64),
      Architecture: u32(r + O.Architecture),
      FormatOptions: view.getBigUint64(r + O.FormatOptions, true),
      Instruction: {
        CategoryCode: u32(i),
        OpcodeValue: u32(i + 4),
        MnemonicText: cString(bytes, i + 8, 16),
        BranchKind: view.getInt32(i + 24, true),
        Flags: {
          OF: bytes[f],
          SF: bytes[f + 1],
          ZF: bytes[f + 2],
          AF: bytes[f + 3],
          PF: bytes[f + 4],
          CF: bytes[f + 5],
          TF: bytes[f + 6],
          IF: bytes[f + 7],
          DF: bytes[f + 8],
          NT: bytes[f + 9],
          RF: bytes[f + 10],
          Reserved: bytes[f + 11],
        },
        TargetAddress: view.getBigUint64(i + 40, true),
        ImmediateValue: view.getBigUint64(i + 48, true),
        ImplicitRegs: u32(i + 56),
      },
      Operand1: operand(r + O.Operand1),
      Operand2: operand(r + O.Operand2),
      Operand3: operand(r + O.Operand3),
      Prefixes: {
        Count: u32(p),
        Reserved: u32(p + 4),
        Lock: bytes[p + 8],
        OperandSizePrefix: bytes[p + 9],
        AddressSizePrefix: bytes[p + 10],
        Repne: bytes[p + 11],
        Rep: bytes[p + 12],
        FS: bytes[p + 13],
        SS: bytes[p + 14],
        GS: bytes[p + 15],
        ES: bytes[p + 16],
        CS: bytes[p + 17],
        DS: bytes[p + 18],
        BranchTaken: bytes[p + 19],
        BranchNotTaken: bytes[p + 20],
        Rex: { W: bytes[p + 21], R: bytes[p + 22], X: bytes[p + 23], B: bytes[p + 24], State: bytes[p + 25] },
      },
    };
  }
}
