// The decoder compiled to WebAssembly, and the DecodeRecord read into plain objects.
//
//   const decoder = await loadDecoder(fetch("x86dec.wasm"));        // or the module's bytes in node
//   for (const line of decoder.disassemble(bytes, { mode: 64, address: 0x401000n })) ...
//
// The module exports DecodeInstruction, EngineVersion, EngineRevision (and DecodeLength where the decoder
// has it), its memory and __heap_base; it imports nothing. Linear memory is laid out as:
//   [0, ZERO_WINDOW)   kept free by the link (--global-base): the bytes of an instruction that runs at
//                      address 0 are decoded there, so that the decoder, which takes CodeAddress for a
//                      RuntimeAddress of 0, computes its targets from 0 as the caller meant
//   data and stack     the decoder's constant tables
//   __heap_base        one DecodeRecord, an InstructionLayout, then the code being decoded (the memory
//                      grows to fit it)
//
// Field names are those of x86dec.h. 64-bit fields (RuntimeAddress, FormatOptions, TargetAddress,
// ImmediateValue, Displacement) are BigInts, every other number a Number.
import {
  DECODE_MODERN,
  NUMBER_PREFIX_0X,
  SEGMENTS_SHOWN,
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
export const ZERO_WINDOW = 65536; // the link's --global-base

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
// "0x", segments, tab, modern (DECODE_MODERN).
export function formatOptions({
  syntax = "intel",
  numbers = "h",
  segments = false,
  tab = false,
  modern = false,
} = {}) {
  if (!(syntax in SYNTAXES)) throw new RangeError(`unknown syntax "${syntax}"`);
  let options = BigInt(SYNTAXES[syntax]);
  if (numbers === "0x") options |= BigInt(NUMBER_PREFIX_0X);
  if (segments) options |= BigInt(SEGMENTS_SHOWN);
  if (tab) options |= BigInt(TAB_ON);
  if (modern) options |= BigInt(DECODE_MODERN);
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

export class Decoder {
  // `exports`: the instance's exports (memory, __heap_base, DecodeInstruction, EngineVersion,
  // EngineRevision, optionally DecodeLength).
  constructor(exports) {
    this.exports = exports;
    this.memory = exports.memory;
    const heapBase = exports.__heap_base.value;
    this.recordAddress = (heapBase + 15) & ~15;
    this.layoutAddress = this.recordAddress + ((RECORD_SIZE + 15) & ~15);
    this.codeAddress = this.layoutAddress + 16;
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

  // Decodes the instruction at `bytes[offset]` (nothing past the end of `bytes` is read) into the record
  // in linear memory; returns the decoder's result. `address` is the runtime address of that instruction.
  // The caller has set Architecture and FormatOptions; `base` is where `bytes` lie in linear memory.
  #decodeAt(bytes, base, offset, address) {
    const view = this.#views();
    const record = this.recordAddress;
    const remaining = bytes.length - offset;
    // No byte at all: the decoder would need one (and a BufferLimit of 0 means no limit to it).
    if (remaining <= 0) return DECODE_OUT_OF_BLOCK;
    let code = base + offset;
    let limit = Math.min(remaining, 0xffffffff);
    if (address === 0n && remaining > 0) {
      // Runs at 0: decode a copy at linear address 0 (the decoder then computes targets from 0). A chain
      // of prefixes longer than the window is decoded in place, with targets from its linear address.
      const window = Math.min(remaining, ZERO_WINDOW);
      this.bytes.set(bytes.subarray(offset, offset + window), 0);
      view.setUint32(record + RECORD_OFFSETS.CodeAddress, 0, true);
      view.setUint32(record + RECORD_OFFSETS.BufferLimit, window, true);
      view.setBigUint64(record + RECORD_OFFSETS.RuntimeAddress, 0n, true);
      const result = this.exports.DecodeInstruction(record);
      if (result !== DECODE_OUT_OF_BLOCK || window === remaining) return result;
    }
    view.setUint32(record + RECORD_OFFSETS.CodeAddress, code, true);
    view.setUint32(record + RECORD_OFFSETS.BufferLimit, limit, true);
    view.setBigUint64(record + RECORD_OFFSETS.RuntimeAddress, address, true);
    return this.exports.DecodeInstruction(record);
  }

  #setInputs(mode, options) {
    const view = this.#views();
    view.setUint32(this.recordAddress + RECORD_OFFSETS.Architecture, mode >>> 0, true);
    view.setBigUint64(this.recordAddress + RECORD_OFFSETS.FormatOptions, BigInt(options) & MASK64, true);
  }

  // Decodes the first instruction of `bytes` (a Uint8Array; nothing past its end is read). Options:
  // mode (16, 32 or 64; default 64), options (FormatOptions, a Number or BigInt; default 0), address
  // (the runtime address of bytes[0], Number or BigInt; default 0). Returns the record as an object,
  // with its `Result` (length, DECODE_OUT_OF_BLOCK or DECODE_UNKNOWN_OPCODE).
  decode(bytes, { mode = 64, options = 0, address = 0 } = {}) {
    const base = this.#load(bytes);
    this.#setInputs(mode, options);
    const result = this.#decodeAt(bytes, base, 0, toAddress(address));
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
    this.#setInputs(mode, options);
    const start = toAddress(address);
    const textAt = this.recordAddress + RECORD_OFFSETS.Text;
    const lines = [];
    let offset = 0;
    while (offset < bytes.length && lines.length < limit) {
      const here = (start + BigInt(offset)) & MASK64;
      const result = this.#decodeAt(bytes, base, offset, here);
      const length = result > 0 ? result : result < 0 ? 1 : bytes.length - offset;
      const line = {
        offset,
        address: here,
        length,
        bytes: bytes.subarray(offset, offset + length),
        result,
        text: result === DECODE_OUT_OF_BLOCK ? "(truncated)" : cString(this.bytes, textAt, 64),
      };
      if (records) line.record = this.readRecord(result);
      lines.push(line);
      if (result === DECODE_OUT_OF_BLOCK) break;
      offset += length;
    }
    return lines;
  }

  // Counts the instructions of a linear sweep (undefined opcodes step one byte) without reading the
  // records: the decoder's own speed, for benchmarks. Returns { instructions, bytes }. (Targets of the
  // instruction at address 0, if any, are not taken from 0 here: they are not read.)
  sweep(bytes, { mode = 64, options = 0, address = 0 } = {}) {
    const base = this.#load(bytes);
    this.#setInputs(mode, options);
    const view = this.#views();
    const record = this.recordAddress;
    const decode = this.exports.DecodeInstruction;
    const start = toAddress(address);
    const low = Number(start & 0xffffffffn);
    const high = Number(start >> 32n);
    let offset = 0;
    let count = 0;
    while (offset < bytes.length) {
      const runtime = low + offset;
      view.setUint32(record + RECORD_OFFSETS.CodeAddress, base + offset, true);
      view.setUint32(record + RECORD_OFFSETS.BufferLimit, bytes.length - offset, true);
      view.setUint32(record + RECORD_OFFSETS.RuntimeAddress, runtime >>> 0, true);
      view.setUint32(
        record + RECORD_OFFSETS.RuntimeAddress + 4,
        (high + Math.floor(runtime / 2 ** 32)) >>> 0,
        true,
      );
      const result = decode(record);
      if (result === DECODE_OUT_OF_BLOCK) break;
      offset += result > 0 ? result : 1;
      ++count;
    }
    return { instructions: count, bytes: offset };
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

  // The record in linear memory as an object (its inputs and results; the working area is the
  // decoder's). `result` is stored as `Result`.
  readRecord(result) {
    const view = this.#views();
    const bytes = this.bytes;
    const r = this.recordAddress;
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
    return {
      Result: result,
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
