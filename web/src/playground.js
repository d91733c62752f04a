// The playground page: hex input and options in, listing and record out; the state lives in the URL's
// fragment (#x=TEXT&m=64&s=intel&n=h&seg=0&tab=0&modern=1&a=0&i=OFFSET) so that a link shows the same.
import * as C from "./constants.js";
import { EXAMPLES } from "./examples.js";
import { formatBytes, hexByte, parseHex } from "./hex.js";
import * as N from "./names.js";
import { DECODE_OUT_OF_BLOCK, DECODE_UNKNOWN_OPCODE, formatOptions, loadDecoder } from "./x86dec.js";

const MAX_LINES = 5000;

const DEFAULTS = {
  text: "",
  mode: 64,
  syntax: "intel",
  numbers: "h",
  segments: false,
  tab: false,
  modern: true, // as x86dis and the Python package decode; a box turns it off
  amd: false, // AMD's processors' rules (DECODE_AMD, with modern mode)
  address: "0",
};

const $ = (id) => document.getElementById(id);

// A DOM element: h("td", { class: "x" }, "text", child...). Texts are set as text, never as markup.
function h(tag, attributes = {}, ...children) {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (value === undefined || value === null || value === false) continue;
    if (name === "class") element.className = value;
    else if (name === "dataset") Object.assign(element.dataset, value);
    else element.setAttribute(name, value === true ? "" : String(value));
  }
  for (const child of children.flat()) {
    if (child === undefined || child === null || child === false) continue;
    element.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return element;
}

// ---- State and the URL fragment --------------------------------------------------------------------------

let decoder;
let state = { ...DEFAULTS, selected: null };
let parsed = { bytes: new Uint8Array(), spans: [], errors: [] };
let lines = [];
let start = 0n; // the start address in use

function readFragment() {
  const params = new URLSearchParams(location.hash.slice(1));
  const next = { ...DEFAULTS, selected: null };
  if (!params.has("x")) return null;
  next.text = params.get("x");
  const mode = Number(params.get("m"));
  if ([16, 32, 64].includes(mode)) next.mode = mode;
  const syntax = params.get("s");
  if (["intel", "short", "bare", "att"].includes(syntax)) next.syntax = syntax;
  if (params.get("n") === "0x") next.numbers = "0x";
  next.segments = params.get("seg") === "1";
  next.tab = params.get("tab") === "1";
  next.modern = params.get("modern") !== "0";
  next.amd = params.get("amd") === "1";
  if (params.has("a")) next.address = params.get("a");
  if (params.has("i") && /^\d+$/.test(params.get("i"))) next.selected = Number(params.get("i"));
  return next;
}

function writeFragment() {
  const params = new URLSearchParams({
    x: state.text,
    m: String(state.mode),
    s: state.syntax,
    n: state.numbers,
    seg: state.segments ? "1" : "0",
    tab: state.tab ? "1" : "0",
    modern: state.modern ? "1" : "0",
    amd: state.amd ? "1" : "0",
    a: state.address,
  });
  if (state.selected !== null) params.set("i", String(state.selected));
  history.replaceState(null, "", "#" + params.toString());
}

function showState() {
  $("hex").value = state.text;
  const form = $("options");
  form.elements.mode.value = String(state.mode);
  form.elements.syntax.value = state.syntax;
  form.elements.numbers.value = state.numbers;
  form.elements.segments.checked = state.segments;
  form.elements.tab.checked = state.tab;
  form.elements.modern.checked = state.modern;
  form.elements.amd.checked = state.amd;
  $("address").value = state.address;
}

function readControls() {
  const form = $("options");
  state.text = $("hex").value;
  state.mode = Number(form.elements.mode.value);
  state.syntax = form.elements.syntax.value;
  state.numbers = form.elements.numbers.value;
  state.segments = form.elements.segments.checked;
  state.tab = form.elements.tab.checked;
  state.modern = form.elements.modern.checked;
  state.amd = form.elements.amd.checked;
  state.address = $("address").value.trim();
}

const options = () => formatOptions(state);

// The start address: hexadecimal, with or without "0x" or a trailing "h"; null when it is not one.
function parseAddress(text) {
  const digits = text.replace(/^0x/i, "").replace(/h$/i, "");
  if (text === "") return 0n;
  if (!/^[0-9a-f]{1,16}$/i.test(digits)) return null;
  return BigInt("0x" + digits);
}

// ---- Input: the marks behind the text, the status line ------------------------------------------------

function lineAndColumn(text, index) {
  const before = text.slice(0, index).split("\n");
  return `line ${before.length}, column ${before[before.length - 1].length + 1}`;
}

// The text again behind the textarea, with the bad groups and the selected instruction's bytes marked.
function renderMarks() {
  const text = state.text;
  const marks = [];
  for (const e of parsed.errors) marks.push({ start: e.start, end: e.end, class: "bad" });
  const line = lines.find((l) => l.offset === state.selected);
  if (line) {
    const first = parsed.spans[line.offset];
    const last = parsed.spans[Math.min(line.offset + line.length, parsed.spans.length) - 1];
    if (first && last) marks.push({ start: first.start, end: last.end, class: "picked" });
  }
  marks.sort((a, b) => a.start - b.start);
  const box = $("hex-marks");
  box.replaceChildren();
  let at = 0;
  for (const m of marks) {
    if (m.start < at) continue;
    box.append(text.slice(at, m.start), h("mark", { class: m.class }, text.slice(m.start, m.end)));
    at = m.end;
  }
  box.append(text.slice(at) + "\u200b");
  box.scrollTop = $("hex").scrollTop;
}

// The byte count (or what is wrong with the bytes) under the input, and what is wrong with the start
// address beside its box: each says what it is about.
function renderStatus(addressBad) {
  const status = $("input-status");
  status.replaceChildren();
  status.classList.toggle("error", parsed.errors.length > 0);
  const count = parsed.bytes.length;
  if (parsed.errors.length) {
    const first = parsed.errors[0];
    const more = parsed.errors.length > 1 ? ` (and ${parsed.errors.length - 1} more, marked)` : "";
    status.append(
      h("strong", {}, "Not hex: "),
      `${first.message} at ${lineAndColumn(state.text, first.start)}${more}. `,
      count
        ? `The listing shows the ${count} byte${count === 1 ? "" : "s"} before it.`
        : "Nothing to decode before it.",
    );
  } else if (count === 0) {
    status.append("Type or paste bytes: blanks, commas, 0x and \\x are all fine.");
  } else {
    status.append(`${count} byte${count === 1 ? "" : "s"}`);
  }
  $("address-status").textContent = addressBad
    ? `"${state.address}" is not a hexadecimal address; 0 is used.`
    : "";
  $("address").classList.toggle("bad", addressBad);
  $("address").setAttribute("aria-invalid", addressBad ? "true" : "false");
}

// ---- Listing -------------------------------------------------------------------------------------------

const addressWidth = () => {
  const last = start + BigInt(Math.max(parsed.bytes.length - 1, 0));
  return last > 0xffffffffn ? 16 : 8;
};
const formatAddress = (address, width = addressWidth()) =>
  address.toString(16).toUpperCase().padStart(width, "0");

// The prefixes and mnemonic of a text, and the rest.
function splitText(text) {
  const m = /^((?:(?:lock|rep|repe|repne|repz|repnz) +)*\S+)(.*)$/s.exec(text);
  return m ? [m[1], m[2]] : [text, ""];
}

function renderListing() {
  const body = $("listing").tBodies[0];
  const rows = document.createDocumentFragment();
  const width = addressWidth();
  for (const line of lines) {
    const kind =
      line.result === DECODE_OUT_OF_BLOCK
        ? "truncated"
        : line.result === DECODE_UNKNOWN_OPCODE
          ? "undefined"
          : "";
    const [mnemonic, rest] = splitText(line.text);
    rows.append(
      h(
        "tr",
        {
          class: [kind, line.offset === state.selected ? "selected" : ""].join(" ").trim(),
          dataset: { offset: line.offset },
        },
        h("td", { class: "address" }, formatAddress(line.address, width)),
        h("td", { class: "bytes" }, formatBytes(line.bytes)),
        h("td", { class: "text" }, h("span", { class: "mnemonic" }, mnemonic), rest),
      ),
    );
  }
  if (parsed.errors.length) {
    const first = parsed.errors[0];
    rows.append(
      h(
        "tr",
        { class: "stop" },
        h(
          "td",
          { colspan: 3 },
          `stops at "${first.text}" (${lineAndColumn(state.text, first.start)}): not hex`,
        ),
      ),
    );
  }
  body.replaceChildren(rows);
  const summary = $("listing-summary");
  const n = lines.length;
  summary.textContent =
    n === 0
      ? ""
      : `${n}${n === MAX_LINES ? "+" : ""} instruction${n === 1 ? "" : "s"}` +
        (n === MAX_LINES ? ` (the first ${MAX_LINES} shown)` : "");
}

// ---- The record ----------------------------------------------------------------------------------------

const FX_WORDS = {
  FX_TESTED: "tested",
  FX_MODIFIED: "modified",
  FX_RESET: "reset",
  FX_SET: "set",
  FX_UNDEFINED: "undefined",
  FX_RESTORED: "restored",
};
const PFX_WORDS = {
  PFX_ABSENT: "absent",
  PFX_USED: "used",
  PFX_SEEN: "seen, not taken up",
  PFX_IGNORED: "ignored",
  PFX_MANDATORY: "mandatory (part of the opcode)",
};
const SEGMENT_TEXT = {
  SEG_ES: "es:",
  SEG_DS: "ds:",
  SEG_FS: "fs:",
  SEG_GS: "gs:",
  SEG_CS: "cs:",
  SEG_SS: "ss:",
};

const chip = (name, family = "") => h("span", { class: `chip ${family}`.trim() }, name);
const dim = (text) => h("span", { class: "dim" }, text);
const code = (text) => h("code", {}, text);
const quoted = (text) => h("code", { class: "quoted" }, `"${text}"`);

// Named bits as chips, with any bits the header has no name for.
function bitChips(value, names, family) {
  const { names: found, rest } = N.bitNames(value >>> 0, names);
  const chips = found.map((n) => chip(n, family));
  if (rest) chips.push(chip(N.hex(rest), "unnamed"));
  return chips;
}

function kindChips(kind) {
  const types = N.bitNames(kind & ~(N.CLASS_BITS | N.REGISTER_BITS) & ~(C.REG_HIGH16 ?? 0), N.ARGS);
  const chips = types.names.map((n) => chip(n, "arg"));
  if (types.rest) chips.push(chip(N.hex(types.rest), "unnamed"));
  chips.push(...bitChips(kind & N.CLASS_BITS, N.REGCLASSES, "class"));
  if (C.REG_HIGH16 !== undefined && kind & C.REG_HIGH16) chips.push(chip("REG_HIGH16", "reg"));
  chips.push(...bitChips(kind & N.REGISTER_BITS, N.REG_BITS, "reg"));
  return chips;
}

function registerList(word, operand, record) {
  const registers = N.registersOf(word, {
    size: operand?.Size ?? 0,
    position: operand?.Position ?? 0,
    mode: record.Architecture,
  });
  if (!registers.length) return null;
  return h("span", { class: "registers" }, "→ ", registers.map((r) => r.name).join(", "));
}

function opcodeText(value) {
  if (value >= 0x0f3a00 && value <= 0x0f3aff) return `0F 3A ${hexByte(value)}`;
  if (value >= 0x0f3800 && value <= 0x0f38ff) return `0F 38 ${hexByte(value)}`;
  if (value >= 0x0f00 && value <= 0x0fff) return `0F ${hexByte(value)}`;
  return hexByte(value);
}

// A table of rows [field, value, meaning...].
function fieldTable(rows, className = "") {
  return h(
    "table",
    { class: `fields ${className}`.trim() },
    h(
      "tbody",
      {},
      rows
        .filter(Boolean)
        .map(([field, value, ...meaning]) =>
          meaning.length
            ? h(
                "tr",
                {},
                h("th", { scope: "row" }, field),
                h("td", { class: "value" }, value),
                h("td", { class: "meaning" }, h("div", {}, ...meaning)),
              )
            : h("tr", {}, h("th", { scope: "row" }, field), h("td", { class: "value", colspan: 2 }, value)),
        ),
    ),
  );
}

const card = (title, ...content) => h("section", { class: "card" }, h("h3", {}, title), ...content);

function instructionCard(record) {
  const i = record.Instruction;
  const kind = i.CategoryCode & 0xffff;
  const branch = N.nameOf(i.BranchKind, N.BRANCHES);
  const relativeMemory = [record.Operand1, record.Operand2, record.Operand3].some(
    (op) => op.Kind & C.ARG_MEMORY && op.Kind & C.ARG_RELATIVE,
  );
  return card(
    "Instruction",
    fieldTable([
      [
        "CategoryCode",
        code(N.hex(i.CategoryCode)),
        ...bitChips(i.CategoryCode & 0xffff0000, N.SETS, "set"),
        kind ? chip(N.nameOf(kind, N.KINDS) ?? String(kind), "kind") : dim("no kind"),
      ],
      [
        "OpcodeValue",
        code(N.hex(i.OpcodeValue)),
        `opcode ${opcodeText(i.OpcodeValue)}`,
        dim(" (prefixes excluded)"),
      ],
      ["MnemonicText", quoted(i.MnemonicText)],
      ["BranchKind", code(String(i.BranchKind)), branch ? chip(branch, "branch") : ""],
      [
        "TargetAddress",
        code(N.hex(i.TargetAddress)),
        i.BranchKind !== 0 || relativeMemory
          ? relativeMemory
            ? "target of the RIP-relative operand"
            : "branch target"
          : dim("no target"),
      ],
      ["ImmediateValue", code(N.hex(i.ImmediateValue))],
      [
        "ImplicitRegs",
        code(N.hex(i.ImplicitRegs)),
        ...(i.ImplicitRegs ? kindChips(i.ImplicitRegs) : []),
        registerList(i.ImplicitRegs, null, record) ?? dim("none"),
      ],
    ]),
  );
}

function operandBlock(name, op, record) {
  const none = op.Kind === C.ARG_NONE;
  const memory = (op.Kind & C.ARG_MEMORY) !== 0;
  const title = h(
    "h4",
    {},
    name,
    " ",
    none ? dim("none") : op.Text ? quoted(op.Text) : dim("implicit (not in the text)"),
    // The record keeps a memory operand's address alone: say so, lest it read as the whole operand.
    memory && op.Text
      ? h(
          "span",
          { class: "operand-note" },
          "memory operand: its Text is the address alone, as the record keeps it " +
            "(the size, segment and brackets are in the instruction's text)",
        )
      : null,
  );
  if (none)
    return h(
      "div",
      { class: "operand none" },
      title,
      fieldTable([["Kind", code(N.hex(op.Kind)), chip("ARG_NONE", "arg")]]),
    );
  const access = N.bitNames(op.Access, N.ACCESSES).names;
  const m = op.Memory;
  const segment = N.nameOf(op.Segment, N.SEGMENTS);
  const showMemory = memory || m.Base || m.Index || m.Scale || m.Displacement;
  return h(
    "div",
    { class: "operand" },
    title,
    fieldTable([
      ["Kind", code(N.hex(op.Kind)), ...kindChips(op.Kind), registerList(op.Kind, op, record)],
      ["Size", code(String(op.Size)), op.Size ? `${op.Size} bit${op.Size === 1 ? "" : "s"}` : dim("no size")],
      ["Position", code(String(op.Position)), op.Position === 1 ? "high byte (ah, ch, dh, bh)" : "low part"],
      [
        "Access",
        code(String(op.Access)),
        ...(access.length ? access.map((a) => chip(a, "access")) : [dim("neither read nor written")]),
      ],
      showMemory && [
        "Memory.Base",
        code(N.hex(m.Base)),
        ...bitChips(m.Base, N.REG_BITS, "reg"),
        m.Base
          ? h("span", { class: "registers" }, "→ ", N.addressRegister(m.Base, record))
          : memory && op.Kind & C.ARG_RELATIVE
            ? dim("none: RIP-relative")
            : dim("none"),
      ],
      showMemory && [
        "Memory.Index",
        code(N.hex(m.Index)),
        ...bitChips(m.Index, N.REG_BITS, "reg"),
        m.Index ? h("span", { class: "registers" }, "→ ", N.addressRegister(m.Index, record)) : dim("none"),
      ],
      showMemory && [
        "Memory.Scale",
        code(String(m.Scale)),
        m.Index ? `index × ${m.Scale}` : m.Scale ? dim("from the SIB byte (no index)") : dim("no index"),
      ],
      showMemory && ["Memory.Displacement", code(String(m.Displacement)), N.signedHex(m.Displacement)],
      (memory || op.Segment) && [
        "Segment",
        code(String(op.Segment)),
        segment ? chip(segment, "segment") : "",
        segment && SEGMENT_TEXT[segment] ? ` ${SEGMENT_TEXT[segment]}` : "",
      ],
    ]),
  );
}

function operandsCard(record) {
  return card(
    "Operands",
    ...["Operand1", "Operand2", "Operand3"].map((name) => operandBlock(name, record[name], record)),
  );
}

function flagsCard(record) {
  const flags = record.Instruction.Flags;
  const cells = N.FLAG_NAMES.map((name) => {
    const effects = N.bitNames(flags[name], N.FLAG_EFFECTS).names;
    const rest = N.bitNames(flags[name], N.FLAG_EFFECTS).rest;
    const words = effects.map((e) => FX_WORDS[e] ?? e);
    if (rest) words.push(N.hex(rest));
    return h(
      "div",
      {
        class: `flag ${effects.length ? effects.map((e) => e.toLowerCase()).join(" ") : "untouched"}`,
        title: effects.join(" | ") || "not affected",
      },
      h("span", { class: "flag-name" }, name),
      h("span", { class: "flag-effect" }, words.length ? words.join(", ") : "—"),
    );
  });
  return card(
    "Flags",
    h("div", { class: "flags" }, cells),
    flags.Reserved ? h("p", { class: "warn" }, `Reserved: ${flags.Reserved}`) : null,
  );
}

function prefixesCard(record) {
  const p = record.Prefixes;
  const states = N.PREFIX_FIELDS.map(([name, byte]) => {
    const state = N.nameOf(p[name], N.PREFIX_STATES) ?? N.hex(p[name]);
    return h(
      "div",
      { class: `prefix ${p[name] === C.PFX_ABSENT ? "absent" : "present"}`, title: state },
      h("span", { class: "prefix-byte" }, byte),
      h("span", { class: "prefix-name" }, name),
      h("span", { class: "prefix-state" }, p[name] === C.PFX_ABSENT ? "—" : (PFX_WORDS[state] ?? state)),
    );
  });
  const rex = p.Rex;
  const reserved = p.Reserved >>> 0;
  return card(
    "Prefixes",
    fieldTable([
      ["Count", code(String(p.Count)), "prefix bytes (legacy and REX)"],
      [
        "BranchTaken",
        code(String(p.BranchTaken)),
        p.BranchTaken ? "3E on a conditional jump: hint taken" : "",
      ],
      [
        "BranchNotTaken",
        code(String(p.BranchNotTaken)),
        p.BranchNotTaken ? "2E on a conditional jump: hint not taken" : "",
      ],
      [
        "Rex",
        code(`W=${rex.W} R=${rex.R} X=${rex.X} B=${rex.B}`),
        rex.State ? "a REX prefix was applied" : dim("no REX prefix"),
      ],
      ["Reserved", code(N.hex(reserved)), reserved ? "vector prefix fields (below)" : dim("legacy encoding")],
    ]),
    h("div", { class: "prefixes" }, states),
    reserved
      ? fieldTable(
          N.vectorFields(reserved).map(([name, value, meaning]) => [name, code(String(value)), meaning]),
          "vector",
        )
      : null,
  );
}

// The instruction's bytes, coloured by part when the decoder can tell where its parts lie.
const LAYOUT_PARTS = [
  ["prefix", "prefixes"],
  ["escape", "escape bytes / vector prefix"],
  ["opcode", "opcode"],
  ["modrm", "ModRM / SIB"],
  ["disp", "displacement"],
  ["imm", "immediate"],
  ["imm2", "second immediate"],
];

function byteParts(layout, count) {
  const parts = new Array(count).fill("");
  if (!layout || layout.Result <= 0) return parts;
  const mark = (from, size, part) => {
    for (let k = from; k < from + size && k < count; ++k) parts[k] = part;
  };
  mark(0, layout.PrefixCount, "prefix");
  mark(layout.PrefixCount, layout.OpcodeOffset - layout.PrefixCount, "escape");
  mark(layout.OpcodeOffset, 1, "opcode");
  if (layout.ModRmOffset) {
    const end = layout.DisplacementOffset || layout.ImmediateOffset || layout.Length;
    mark(layout.ModRmOffset, end - layout.ModRmOffset, "modrm");
  }
  if (layout.DisplacementOffset) mark(layout.DisplacementOffset, layout.DisplacementSize, "disp");
  if (layout.ImmediateOffset) mark(layout.ImmediateOffset, layout.ImmediateSize, "imm");
  if (layout.Immediate2Offset) mark(layout.Immediate2Offset, layout.Immediate2Size, "imm2");
  return parts;
}

// The CPU features the instruction needs (InstructionFeatures), by the names /proc/cpuinfo shows.
function featuresCard(record) {
  const names = record.Features ?? [];
  return card(
    "CPU features",
    h(
      "p",
      { class: "features" },
      ...(names.length ? names.map((n) => chip(n, "feature")) : [dim("none named")]),
    ),
  );
}

function layoutCard(layout) {
  const flags = N.bitNames(layout.Flags, N.LAYOUT_FLAGS);
  return card(
    "Layout (DecodeLength)",
    fieldTable([
      ["Result", code(String(layout.Result)), layout.Result > 0 ? "the length" : ""],
      ["Length", code(String(layout.Length)), ""],
      ["PrefixCount", code(String(layout.PrefixCount)), ""],
      ["OpcodeOffset", code(String(layout.OpcodeOffset)), ""],
      ["ModRmOffset", code(String(layout.ModRmOffset)), layout.ModRmOffset ? "" : dim("none")],
      [
        "DisplacementOffset",
        code(String(layout.DisplacementOffset)),
        layout.DisplacementOffset ? `${layout.DisplacementSize} byte(s)` : dim("none"),
      ],
      [
        "ImmediateOffset",
        code(String(layout.ImmediateOffset)),
        layout.ImmediateOffset ? `${layout.ImmediateSize} byte(s)` : dim("none"),
      ],
      [
        "Immediate2Offset",
        code(String(layout.Immediate2Offset)),
        layout.Immediate2Offset ? `${layout.Immediate2Size} byte(s)` : dim("none"),
      ],
      ["Flags", code(String(layout.Flags)), ...flags.names.map((n) => chip(n, "layout"))],
    ]),
  );
}

function summaryBlock(line, record, layout) {
  const parts = byteParts(layout, line.bytes.length);
  const result =
    line.result === DECODE_OUT_OF_BLOCK
      ? ["DECODE_OUT_OF_BLOCK: the instruction needs bytes past the end of the input"]
      : line.result === DECODE_UNKNOWN_OPCODE
        ? ["DECODE_UNKNOWN_OPCODE: an undefined opcode (the listing steps over one byte)"]
        : [`the length in bytes`];
  return h(
    "div",
    { class: "summary-block" },
    h("div", { class: "big-text" }, line.result === DECODE_OUT_OF_BLOCK ? "(truncated)" : record.Text),
    h(
      "div",
      { class: "byte-boxes" },
      Array.from(line.bytes, (b, k) =>
        h(
          "span",
          {
            class: `byte ${parts[k]}`.trim(),
            title: parts[k] ? LAYOUT_PARTS.find(([p]) => p === parts[k])[1] : "",
          },
          hexByte(b),
        ),
      ),
    ),
    layout && layout.Result > 0
      ? h(
          "div",
          { class: "legend" },
          LAYOUT_PARTS.filter(([p]) => parts.includes(p)).map(([p, words]) =>
            h("span", { class: `byte ${p}` }, words),
          ),
        )
      : null,
    fieldTable([
      ["Result", code(String(line.result)), ...result],
      ["RuntimeAddress", code(N.hex(line.address))],
      ["Architecture", code(String(record.Architecture)), `${record.Architecture}-bit code`],
      ["FormatOptions", code(N.hex(record.FormatOptions)), ...formatOptionChips(record.FormatOptions)],
      line.result !== DECODE_OUT_OF_BLOCK && ["Text", quoted(record.Text)],
    ]),
  );
}

function formatOptionChips(options) {
  const low = Number(options & 0xffffffffn);
  const chips = [];
  const syntax = low & 0xff00;
  chips.push(
    chip(
      syntax === 0
        ? "SYNTAX_INTEL"
        : syntax === 0x200
          ? "SYNTAX_INTEL_BARE"
          : syntax === 0x400
            ? "SYNTAX_ATT"
            : "SYNTAX_INTEL_SHORT",
      "option",
    ),
  );
  if ((low & 0xff0000) === C.NUMBER_PREFIX_0X) chips.push(chip("NUMBER_PREFIX_0X", "option"));
  if (low & 0xff000000) chips.push(chip("SEGMENTS_SHOWN", "option"));
  if ((low & 0xff) === C.TAB_ON) chips.push(chip("TAB_ON", "option"));
  if (options & C.DECODE_MODERN) chips.push(chip("DECODE_MODERN", "option"));
  return chips;
}

function jsonBlock(line, record) {
  const json = JSON.stringify(N.recordJson(record, { address: line.address, bytes: line.bytes }), null, 2);
  const copy = h("button", { type: "button", class: "small" }, "Copy JSON");
  copy.addEventListener("click", () => copyText(json, copy));
  return h(
    "details",
    { class: "json" },
    h("summary", {}, "The record as JSON (as x86dis --json writes it)"),
    copy,
    h("pre", {}, json),
  );
}

function renderDetail() {
  const detail = $("detail");
  const line = lines.find((l) => l.offset === state.selected);
  if (!line) {
    detail.replaceChildren(
      h(
        "p",
        { class: "placeholder" },
        "Nothing decoded yet: the record of the instruction you pick appears here.",
      ),
    );
    return;
  }
  // The same bytes, limit and address as in the listing give the same record.
  const rest = parsed.bytes.subarray(line.offset);
  const settings = { mode: state.mode, options: options(), address: line.address };
  const record = decoder.decode(rest, settings);
  const layout = decoder.hasLayout ? decoder.layout(rest, settings) : null;
  if (line.result === DECODE_OUT_OF_BLOCK) {
    detail.replaceChildren(
      summaryBlock(line, record, null),
      h(
        "p",
        { class: "note" },
        "The decoder leaves the record's results unspecified when it returns 0; give the missing bytes to see them.",
      ),
    );
    return;
  }
  const cards = [
    summaryBlock(line, record, layout),
    instructionCard(record),
    operandsCard(record),
    flagsCard(record),
    prefixesCard(record),
    featuresCard(record),
    layout && layoutCard(layout),
    jsonBlock(line, record),
  ];
  detail.replaceChildren(...cards.filter(Boolean));
}

// ---- Update ----------------------------------------------------------------------------------------------

function update() {
  parsed = parseHex(state.text);
  const address = parseAddress(state.address);
  start = address ?? 0n;
  lines = decoder.disassemble(parsed.bytes, {
    mode: state.mode,
    options: options(),
    address: start,
    limit: MAX_LINES,
  });
  if (!lines.some((l) => l.offset === state.selected)) state.selected = nearestOffset(state.selected);
  // After an edit there is always a record to read while there are instructions (the panel's head says
  // how to pick another).
  if (state.selected === null && lines.length) state.selected = lines[0].offset;
  renderStatus(address === null);
  renderListing();
  renderMarks();
  renderDetail();
  writeFragment();
}

// The line that holds the byte at `offset` (after a change of mode the instructions start elsewhere).
function nearestOffset(offset) {
  if (offset === null) return null;
  const line = [...lines].reverse().find((l) => l.offset <= offset);
  return line ? line.offset : null;
}

function select(offset, { scroll = false } = {}) {
  state.selected = offset;
  for (const row of $("listing").tBodies[0].rows)
    row.classList.toggle("selected", Number(row.dataset.offset) === offset);
  if (scroll) $("listing").querySelector("tr.selected")?.scrollIntoView({ block: "nearest" });
  renderMarks();
  renderDetail();
  writeFragment();
}

async function copyText(text, button) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const area = h("textarea", {}, text);
    document.body.append(area);
    area.select();
    document.execCommand("copy");
    area.remove();
  }
  const old = button.textContent;
  button.textContent = "Copied";
  setTimeout(() => (button.textContent = old), 1200);
}

function wire() {
  const hex = $("hex");
  hex.addEventListener("input", () => {
    readControls();
    update();
  });
  hex.addEventListener("scroll", () => ($("hex-marks").scrollTop = hex.scrollTop));
  $("options").addEventListener("input", () => {
    readControls();
    update();
  });
  $("options").addEventListener("submit", (e) => e.preventDefault());

  const examples = $("examples");
  for (const [n, example] of EXAMPLES.entries())
    examples.append(h("option", { value: String(n) }, example.name));
  examples.addEventListener("change", () => {
    const example = EXAMPLES[Number(examples.value)];
    if (!example) return;
    state = {
      ...state,
      text: example.hex,
      mode: example.mode,
      address: example.address ?? "0",
      modern: example.modern || state.modern,
      selected: 0,
    };
    showState();
    update();
    examples.value = "";
  });

  const listing = $("listing");
  listing.addEventListener("click", (e) => {
    const row = e.target.closest("tbody tr[data-offset]");
    if (row) select(Number(row.dataset.offset));
  });
  listing.addEventListener("keydown", (e) => {
    if (e.key !== "ArrowDown" && e.key !== "ArrowUp" && e.key !== "Home" && e.key !== "End") return;
    e.preventDefault();
    if (!lines.length) return;
    let n = lines.findIndex((l) => l.offset === state.selected);
    if (e.key === "ArrowDown") n = Math.min(n + 1, lines.length - 1);
    else if (e.key === "ArrowUp") n = Math.max(n < 0 ? 0 : n - 1, 0);
    else if (e.key === "Home") n = 0;
    else n = lines.length - 1;
    select(lines[n].offset, { scroll: true });
  });

  $("share").addEventListener("click", () => copyText(location.href, $("share")));
  window.addEventListener("hashchange", () => {
    const next = readFragment();
    if (!next) return;
    state = next;
    showState();
    update();
  });
}

async function main() {
  try {
    decoder = await loadDecoder(fetch(new URL("x86dec.wasm", import.meta.url)));
  } catch (error) {
    $("input-status").textContent = `The decoder could not be loaded: ${error.message}`;
    $("input-status").classList.add("error");
    return;
  }
  $("version").textContent = `x86dec ${decoder.version} (revision ${decoder.revision}), WebAssembly`;
  const fromUrl = readFragment();
  state = fromUrl ?? { ...DEFAULTS, text: EXAMPLES[0].hex, mode: EXAMPLES[0].mode, selected: 0 };
  showState();
  wire();
  update();
  document.body.classList.add("ready");
}

main();
