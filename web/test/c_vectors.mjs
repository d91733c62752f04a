// Reads the vector tables of the C++ tests (tests/*.cpp): every row {mode, options, "bytes", result,
// "text"} that reaches CheckVectors, with the runtime address the call gives (0 when it gives none). The
// options are expressions of the header's constants and of the file's own constexpr names.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

const ROW = /\{\s*(16|32|64)\s*,\s*([^,{}"]+?)\s*,\s*"([^"]*)"\s*,\s*(-?\d+)\s*,\s*"((?:[^"\\]|\\.)*)"\s*\}/g;

function unescape(text) {
  return text.replace(/\\(.)/g, (_, c) => ({ n: "\n", t: "\t", 0: "\0" })[c] ?? c);
}

// The index of the bracket that closes the one at `open` (comments, strings and character literals
// skipped).
function closing(source, open) {
  const pairs = { "(": ")", "{": "}", "[": "]" };
  const stack = [];
  for (let i = open; i < source.length; ++i) {
    const c = source[i];
    if (c === "/" && source[i + 1] === "/") {
      i = source.indexOf("\n", i);
      if (i < 0) break;
    } else if (c === "/" && source[i + 1] === "*") {
      i = source.indexOf("*/", i + 2) + 1;
    } else if (c === '"' || c === "'") {
      for (++i; i < source.length && source[i] !== c; ++i) if (source[i] === "\\") ++i;
    } else if (pairs[c]) {
      stack.push(pairs[c]);
    } else if (c === stack[stack.length - 1]) {
      stack.pop();
      if (stack.length === 0) return i;
    }
  }
  throw new Error(`unbalanced bracket at ${open}`);
}

// The arguments of a call, split at the commas outside brackets and strings.
function splitArguments(text) {
  const out = [];
  let depth = 0;
  let from = 0;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (c === "/" && text[i + 1] === "/") {
      i = text.indexOf("\n", i);
      if (i < 0) break;
    } else if (c === '"') {
      for (++i; i < text.length && text[i] !== '"'; ++i) if (text[i] === "\\") ++i;
    } else if ("({[".includes(c)) {
      ++depth;
    } else if (")}]".includes(c)) {
      --depth;
    } else if (c === "," && depth === 0) {
      out.push(text.slice(from, i).trim());
      from = i + 1;
    }
  }
  out.push(text.slice(from).trim());
  return out;
}

// Evaluates "SYNTAX_ATT | TAB_ON", "kAtt", "0x401000", "0" to a BigInt; throws on anything else.
function evaluate(expression, names) {
  let value = null;
  let operator = null;
  for (const token of expression.split(/\s*([|+])\s*/)) {
    if (token === "|" || token === "+") {
      operator = token;
      continue;
    }
    const literal = /^(0x[0-9a-f]+|\d+)(u|ull|ul|ll)?$/i.exec(token);
    let term;
    if (literal) term = BigInt(literal[1]);
    else if (token in names) term = BigInt(names[token]);
    else throw new Error(`cannot evaluate "${expression}" ("${token}")`);
    value = value === null ? term : operator === "|" ? value | term : value + term;
  }
  if (value === null) throw new Error(`empty expression`);
  return value;
}

// Returns { rows: [{ file, mode, options, hex, result, text, runtime }], missed: [row texts] }: `missed`
// are the row literals of the files that no CheckVectors call reaches (a form this reader does not know).
export function readCVectors(testsDir, constants) {
  const rows = [];
  const missed = [];
  for (const file of readdirSync(testsDir)
    .filter((f) => f.endsWith(".cpp"))
    .sort()) {
    const source = readFileSync(join(testsDir, file), "utf8");
    const names = { ...constants };
    for (const m of source.matchAll(/constexpr\s+uint(?:32|64)_t\s+(\w+)\s*=\s*([^;]+);/g)) {
      try {
        names[m[1]] = evaluate(m[2].trim(), names);
      } catch {
        // a constant the rows do not use (a register kind built from a cast, ...)
      }
    }
    const reached = new Set();
    const takeRows = (text, offset, runtime) => {
      for (const m of text.matchAll(ROW)) {
        reached.add(offset + m.index);
        rows.push({
          file,
          mode: Number(m[1]),
          options: evaluate(m[2], names),
          hex: m[3],
          result: Number(m[4]),
          text: unescape(m[5]),
          runtime,
        });
      }
    };
    for (const call of source.matchAll(/CheckVectors\s*\(/g)) {
      const open = call.index + call[0].length - 1;
      const args = splitArguments(source.slice(open + 1, closing(source, open)));
      const runtime = args.length > 1 ? evaluate(args[1], names) : 0n;
      if (args[0].startsWith("{")) {
        takeRows(args[0], source.indexOf(args[0], open), runtime);
      } else {
        const table = new RegExp(`\\b${args[0]}\\s*=\\s*\\{`).exec(source);
        if (!table) throw new Error(`${file}: no table ${args[0]}`);
        const from = table.index + table[0].length - 1;
        takeRows(source.slice(from, closing(source, from) + 1), from, runtime);
      }
    }
    for (const m of source.matchAll(ROW)) if (!reached.has(m.index)) missed.push(`${file}: ${m[0]}`);
  }
  return { rows, missed };
}
