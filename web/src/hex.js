// Hex input as people paste it: "48 89 c8 c3", "4889c8c3", "0x48, 0x89", "\x48\x89\xc8". Blanks, commas
// and semicolons separate; "0x" begins a group and "\x" begins one anywhere. A group of hex digits gives
// one byte per two digits; a prefixed group of one digit gives one byte ("0x5", "\x5").
//
// Nothing is dropped in silence: every group that is not hex ("4g", "zz", "0x"), and every group with an
// odd number of digits, is an error with its place in the text. `bytes` are the bytes before the first
// error, the ones a listing can trust.

const SEPARATOR = /[\s,;]/;
const HEX_DIGIT = /[0-9a-fA-F]/;

// Returns { bytes: Uint8Array, spans: [{ start, end }], errors: [{ start, end, text, message }] }:
// `start`/`end` are indices into `text` (end exclusive); spans[n] is where bytes[n] was written (its two
// digits, with the prefix for the first byte of a group).
export function parseHex(text) {
  const bytes = [];
  const spans = [];
  const errors = [];
  let i = 0;
  while (i < text.length) {
    if (SEPARATOR.test(text[i])) {
      ++i;
      continue;
    }
    // One group: an optional prefix, then up to the next separator or "\x".
    const start = i;
    let prefixed = false;
    if (text[i] === "\\" && (text[i + 1] === "x" || text[i + 1] === "X")) {
      i += 2;
      prefixed = true;
    } else if (text[i] === "0" && (text[i + 1] === "x" || text[i + 1] === "X")) {
      i += 2;
      prefixed = true;
    }
    const digitsStart = i;
    while (
      i < text.length &&
      !SEPARATOR.test(text[i]) &&
      !(text[i] === "\\" && /[xX]/.test(text[i + 1] ?? ""))
    ) {
      ++i;
    }
    const digits = text.slice(digitsStart, i);
    const group = { start, end: i, text: text.slice(start, i) };
    if (digits.length === 0) {
      errors.push({ ...group, message: `"${group.text}" has no hex digits` });
    } else if (![...digits].every((c) => HEX_DIGIT.test(c))) {
      const bad = [...digits].find((c) => !HEX_DIGIT.test(c));
      errors.push({ ...group, message: `"${group.text}" is not hex ("${bad}" is not a hex digit)` });
    } else if (digits.length % 2 === 1 && !(prefixed && digits.length === 1)) {
      errors.push({ ...group, message: `"${group.text}" has an odd number of hex digits` });
    } else if (errors.length === 0) {
      if (digits.length === 1) {
        bytes.push(parseInt(digits, 16));
        spans.push({ start, end: i });
      } else {
        for (let d = 0; d < digits.length; d += 2) {
          bytes.push(parseInt(digits.slice(d, d + 2), 16));
          spans.push({ start: d === 0 ? start : digitsStart + d, end: digitsStart + d + 2 });
        }
      }
    }
  }
  return { bytes: Uint8Array.from(bytes), spans, errors };
}

// One byte as "C8".
export const hexByte = (b) => (b & 0xff).toString(16).toUpperCase().padStart(2, "0");

// Bytes as "48 89 C8" (or, with `separator` "", "4889C8").
export function formatBytes(bytes, separator = " ") {
  return Array.from(bytes, hexByte).join(separator);
}
