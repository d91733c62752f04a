// Names for the values of a DecodeRecord: the header's constants by family, register names, the vector
// prefix fields of PrefixInfo.Reserved, and the record as the JSON object that `x86dis --json` writes.
import * as C from "./constants.js";
import { formatBytes } from "./hex.js";

// Each family: its [name, value] pairs in the header's order.
const family = (test) => C.ALL.filter(([name]) => test(name));
export const SETS = family((n) => n.startsWith("SET_"));
export const KINDS = family((n) => n.startsWith("KIND_"));
export const ARGS = family((n) => n.startsWith("ARG_"));
export const REGCLASSES = family((n) => n.startsWith("REGCLASS_"));
export const REG_BITS = family((n) => /^REG_BIT\d+$/.test(n) || n === "REG_HIGH16");
export const ACCESSES = family((n) => n.startsWith("ACCESS_"));
export const FLAG_EFFECTS = family((n) => n.startsWith("FX_"));
export const SEGMENTS = family((n) => n.startsWith("SEG_"));
export const PREFIX_STATES = family((n) => n.startsWith("PFX_"));
export const BRANCHES = family((n) => n.startsWith("BRANCH_"));
export const ENCODINGS = family((n) => n.startsWith("ENCODING_"));
export const ROUNDINGS = family((n) => n.startsWith("ROUNDING_"));
export const LAYOUT_FLAGS = family((n) => n.startsWith("LAYOUT_"));

export const CLASS_BITS = 0x1ff0000; // the REGCLASS_* bits of a Kind or ImplicitRegs word
export const REGISTER_BITS = 0x200ffff; // REG_BIT0 .. REG_BIT15 and REG_HIGH16
export const FLAG_NAMES = ["OF", "SF", "ZF", "AF", "PF", "CF", "TF", "IF", "DF", "NT", "RF"];
export const PREFIX_FIELDS = [
  ["Lock", "F0"],
  ["OperandSizePrefix", "66"],
  ["AddressSizePrefix", "67"],
  ["Repne", "F2"],
  ["Rep", "F3"],
  ["FS", "64"],
  ["SS", "36"],
  ["GS", "65"],
  ["ES", "26"],
  ["CS", "2E"],
  ["DS", "3E"],
];

// "0x" and upper-case hexadecimal digits of an unsigned value (Number or BigInt).
export function hex(value) {
  return "0x" + BigInt.asUintN(64, BigInt(value)).toString(16).toUpperCase();
}

// A signed value as "0x10" or "-0x8".
export function signedHex(value) {
  const v = BigInt.asIntN(64, BigInt(value));
  return v < 0n ? "-" + hex(-v) : hex(v);
}

// The name of a value that is one of the family's constants, or undefined.
export function nameOf(value, names) {
  const hit = names.find(([, v]) => v === value);
  return hit ? hit[0] : undefined;
}

// The names of the family's bits set in `value` (in the header's order), and the bits without a name.
export function bitNames(value, names) {
  const out = [];
  let known = 0;
  for (const [name, bit] of names) {
    known = (known | bit) >>> 0;
    if (bit !== 0 && (value & bit) >>> 0 === bit) out.push(name);
  }
  return { names: out, rest: (value & ~known) >>> 0 };
}

// ---- Registers --------------------------------------------------------------------------------------

const numbered = (prefix, count, suffix = "") =>
  Array.from({ length: count }, (_, n) => `${prefix}${n}${suffix}`);
const GENERAL = {
  64: ["rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi", ...numbered("r", 16).slice(8)],
  32: ["eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi", ...numbered("r", 16, "d").slice(8)],
  16: ["ax", "cx", "dx", "bx", "sp", "bp", "si", "di", ...numbered("r", 16, "w").slice(8)],
  8: ["al", "cl", "dl", "bl", "spl", "bpl", "sil", "dil", ...numbered("r", 16, "L").slice(8)],
};
const HIGH_BYTES = ["ah", "ch", "dh", "bh"];
const SPECIAL = ["flags", "mxcsr", "", "", "", "", "", "", ...numbered("k", 8)];
const DESCRIPTORS = ["gdtr", "ldtr", "idtr", "tr"];
const SEGMENT_REGISTERS = ["es", "cs", "ss", "ds", "fs", "gs"];

// The registers that a register-class word names (an operand's Kind, ImplicitRegs): one entry per
// register, { name, number, className }. `size` (bits) picks the name of a general register (8, 16, 32,
// 64; otherwise the mode's width) and of a vector register (256: ymm, 512: zmm); `position` 1 with a
// general register 0..3 of 8 bits is ah..bh; REG_HIGH16 numbers the registers from 16 (and, in
// REGCLASS_SPECIAL, names the tile registers).
export function registersOf(word, { size = 0, position = 0, mode = 64 } = {}) {
  const high = (word & (C.REG_HIGH16 ?? 0)) !== 0;
  const out = [];
  for (const [className, classBit] of REGCLASSES) {
    if ((word & classBit) >>> 0 !== classBit) continue;
    for (let n = 0; n < 16; ++n) {
      if (!(word & (1 << n))) continue;
      const number = high ? n + 16 : n;
      out.push({ name: registerName(classBit, number, { size, position, mode, high }), number, className });
    }
  }
  return out;
}

function registerName(classBit, number, { size, position, mode, high }) {
  switch (classBit) {
    case C.REGCLASS_GENERAL: {
      if (size === 8 && position === 1 && number < 4) return HIGH_BYTES[number];
      const width = GENERAL[size] ? size : mode === 64 ? 64 : mode === 16 ? 16 : 32;
      return GENERAL[width][number] ?? `r${number}`;
    }
    case C.REGCLASS_MMX:
      return `mm${number}`;
    case C.REGCLASS_X87:
      return `st(${number})`;
    case C.REGCLASS_SSE:
      return `${size === 512 ? "zmm" : size === 256 ? "ymm" : "xmm"}${number}`;
    case C.REGCLASS_CR:
      return `cr${number}`;
    case C.REGCLASS_DR:
      return `dr${number}`;
    case C.REGCLASS_SPECIAL:
      if (high) return number - 16 < 8 ? `tmm${number - 16}` : `special ${number}`;
      return SPECIAL[number] || `special ${number}`;
    case C.REGCLASS_DESCRIPTOR:
      return DESCRIPTORS[number] ?? `descriptor ${number}`;
    case C.REGCLASS_SEGMENT:
      return SEGMENT_REGISTERS[number] ?? `segment ${number}`;
    default:
      return `register ${number}`;
  }
}

// The address size of a decoded instruction: the mode's, switched by an address-size prefix in use.
export function addressSize(record) {
  const switched = record.Prefixes.AddressSizePrefix !== C.PFX_ABSENT;
  if (record.Architecture === 64) return switched ? 32 : 64;
  if (record.Architecture === 16) return switched ? 32 : 16;
  return switched ? 16 : 32;
}

// The general register that a MemoryInfo Base or Index bit names, at the instruction's address size.
export function addressRegister(bits, record) {
  if (!bits) return "";
  const n = 31 - Math.clz32(bits);
  return GENERAL[addressSize(record)][n] ?? `r${n}`;
}

// ---- The vector prefix fields of PrefixInfo.Reserved ---------------------------------------------------

// The fields of PrefixInfo.Reserved from the header's VECTOR_<FIELD>_SHIFT and VECTOR_<FIELD>_MASK pairs
// in `constants` ([name, value] pairs, the header's order): [{ name: "VECTOR_<FIELD>", shift, mask,
// read(reserved) }], so that a field added to the header is read and shown here as it comes.
export function vectorFieldsOf(constants) {
  const values = new Map(constants);
  const fields = [];
  for (const [name, shift] of constants) {
    const field = /^(VECTOR_[A-Z0-9_]+)_SHIFT$/.exec(name)?.[1];
    const mask = values.get(`${field}_MASK`);
    if (!field || typeof shift !== "number" || typeof mask !== "number") continue;
    fields.push({ name: field, shift, mask, read: (reserved) => ((reserved >>> 0) >>> shift) & mask });
  }
  return fields;
}
export const VECTOR_FIELDS = vectorFieldsOf(C.ALL);

// A reader of each field by its name: VECTOR.MASK(reserved) is the opmask register's number.
export const VECTOR = Object.fromEntries(
  VECTOR_FIELDS.map((f) => [f.name.slice("VECTOR_".length), f.read]),
);
const field = (name) => VECTOR[name] ?? (() => 0);
// As the header's macros: VECTOR_LENGTH is the length in bits, the other fields their values.
export const VECTOR_ENCODING = field("ENCODING");
export const VECTOR_LENGTH = (r) => 128 << field("LENGTH")(r);
export const VECTOR_W = field("W");
export const VECTOR_VVVV = field("VVVV");
export const VECTOR_VVVV_USED = field("VVVV_USED");
export const VECTOR_MASK = field("MASK");
export const VECTOR_ZEROING = field("ZEROING");
export const VECTOR_BROADCAST = field("BROADCAST");
export const VECTOR_ROUNDING = field("ROUNDING");
export const VECTOR_BROADCAST_LOG2 = field("BROADCAST_LOG2");
export const VECTOR_MAP = field("MAP");
const MAPS = { 1: "0F", 2: "0F 38", 3: "0F 3A", 4: "map 4", 5: "map 5", 6: "map 6", 7: "map 7" };

// What the page says of a field's value, for the fields it knows; any other field shows its value alone.
const MEANINGS = {
  VECTOR_ENCODING: (v) => nameOf(v, ENCODINGS) ?? "",
  VECTOR_LENGTH: (v) => `${128 << v} bits`,
  VECTOR_VVVV: (v, r) => (VECTOR_VVVV_USED(r) ? `register ${v}` : ""),
  VECTOR_VVVV_USED: (v) => (v ? "vvvv names an operand" : "no operand"),
  VECTOR_MASK: (v) => (v ? `{k${v}}` : "no masking"),
  VECTOR_ZEROING: (v) => (v ? "{z}" : ""),
  VECTOR_ROUNDING: (v) => nameOf(v, ROUNDINGS) ?? "",
  VECTOR_BROADCAST_LOG2: (v) => (v ? `{1to${1 << v}}` : "no broadcast"),
  VECTOR_MAP: (v) => MAPS[v] ?? "",
};

// The fields of a nonzero Reserved word, as [name, value, meaning] rows in the header's order (`fields`:
// those of vectorFieldsOf; by default the header's). VECTOR_LENGTH's value is the length in bits.
export function vectorFields(reserved, fields = VECTOR_FIELDS) {
  const r = reserved >>> 0;
  return fields.map(({ name, read }) => {
    const v = read(r);
    const meaning = MEANINGS[name]?.(v, r) ?? "";
    return [name, name === "VECTOR_LENGTH" ? 128 << v : v, meaning];
  });
}

// ---- The record as `x86dis --json` writes it ------------------------------------------------------------

// A set of bits as x86dis writes it: the names, then the bits without a name as one hexadecimal string.
function jsonBits(value, names) {
  const { names: out, rest } = bitNames(value >>> 0, names);
  return rest ? [...out, hex(rest)] : out;
}

function jsonEnum(value, names) {
  return nameOf(value, names) ?? value;
}

function jsonRegisterSet(value) {
  return {
    Classes: jsonBits(value & CLASS_BITS, REGCLASSES),
    Registers: jsonBits(value & REGISTER_BITS, REG_BITS),
  };
}

function jsonOperand(op) {
  return {
    Text: op.Text,
    Kind: {
      Value: hex(op.Kind),
      Types: jsonBits(op.Kind & ~(CLASS_BITS | REGISTER_BITS), ARGS),
      ...jsonRegisterSet(op.Kind),
    },
    Size: op.Size,
    Position: op.Position,
    Access: jsonBits(op.Access, ACCESSES),
    Memory: {
      Base: jsonBits(op.Memory.Base, REG_BITS),
      Index: jsonBits(op.Memory.Index, REG_BITS),
      Scale: op.Memory.Scale,
      Displacement: signedHex(op.Memory.Displacement),
    },
    Segment: jsonEnum(op.Segment, SEGMENTS),
  };
}

// The vector prefix of a VEX or EVEX instruction, field by field.
function jsonVector(reserved) {
  const r = reserved >>> 0;
  return {
    Encoding: jsonEnum(VECTOR_ENCODING(r), ENCODINGS),
    Map: VECTOR_MAP(r),
    Length: VECTOR_LENGTH(r),
    W: VECTOR_W(r),
    Vvvv: VECTOR_VVVV_USED(r) ? VECTOR_VVVV(r) : null,
    Mask: VECTOR_MASK(r) ? `k${VECTOR_MASK(r)}` : null,
    Zeroing: VECTOR_ZEROING(r) === 1,
    Broadcast: VECTOR_BROADCAST(r) ? `1to${1 << VECTOR_BROADCAST_LOG2(r)}` : null,
    Rounding: jsonEnum(VECTOR_ROUNDING(r), ROUNDINGS),
  };
}

// The object of one line of `x86dis --json`: `record` from Decoder.readRecord (or a listing entry's),
// `address` the instruction's address, `bytes` its bytes (the bytes left when it is cut off).
export function recordJson(record, { address, bytes }) {
  const lead = { Address: hex(address), Bytes: formatBytes(bytes, ""), Result: record.Result };
  if (record.Result === 0) return { ...lead, Truncated: true };
  const i = record.Instruction;
  const flags = {};
  for (const name of FLAG_NAMES) flags[name] = jsonBits(i.Flags[name], FLAG_EFFECTS);
  flags.Reserved = i.Flags.Reserved;
  const p = record.Prefixes;
  const prefixes = { Count: p.Count, Reserved: p.Reserved };
  for (const [name] of PREFIX_FIELDS) prefixes[name] = jsonEnum(p[name], PREFIX_STATES);
  Object.assign(prefixes, {
    BranchTaken: p.BranchTaken,
    BranchNotTaken: p.BranchNotTaken,
    Rex: { ...p.Rex },
  });
  if (VECTOR_ENCODING(p.Reserved) !== C.ENCODING_LEGACY) prefixes.Vector = jsonVector(p.Reserved);
  return {
    ...lead,
    RuntimeAddress: hex(record.RuntimeAddress),
    BufferLimit: record.BufferLimit,
    Architecture: record.Architecture,
    FormatOptions: hex(record.FormatOptions),
    Text: record.Text,
    Instruction: {
      CategoryCode: {
        Value: hex(i.CategoryCode),
        Sets: jsonBits(i.CategoryCode & 0xffff0000, SETS),
        Kind: (i.CategoryCode & 0xffff) === 0 ? null : jsonEnum(i.CategoryCode & 0xffff, KINDS),
      },
      OpcodeValue: hex(i.OpcodeValue),
      MnemonicText: i.MnemonicText,
      BranchKind: jsonEnum(i.BranchKind, BRANCHES),
      Flags: flags,
      TargetAddress: hex(i.TargetAddress),
      ImmediateValue: hex(i.ImmediateValue),
      ImplicitRegs: { Value: hex(i.ImplicitRegs), ...jsonRegisterSet(i.ImplicitRegs) },
    },
    Operand1: jsonOperand(record.Operand1),
    Operand2: jsonOperand(record.Operand2),
    Operand3: jsonOperand(record.Operand3),
    Prefixes: prefixes,
    Features: record.Features ?? [],
  };
}
