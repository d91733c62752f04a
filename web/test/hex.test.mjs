// The hex input: the separators people paste, and every bad group reported with its place.
import assert from "node:assert/strict";
import { test } from "node:test";

import { importSite } from "./site.mjs";

const { formatBytes, parseHex } = await importSite("hex.js");

test("separators: blanks, commas, semicolons, lines, 0x and \\x", () => {
  const cases = [
    ["48 89 c8 c3", "48 89 C8 C3"],
    ["4889C8C3", "48 89 C8 C3"],
    ["48 89c8  c3", "48 89 C8 C3"],
    ["0x48, 0x89,0xc8 ,0XC3", "48 89 C8 C3"],
    ["\\x48\\x89\\xc8\\xC3", "48 89 C8 C3"],
    ["\\X48 \\x89", "48 89"],
    ["48;89;\n\tc8\r\nc3", "48 89 C8 C3"],
    ["0x5 \\x6", "05 06"], // one digit after a prefix: a byte, as in C
    ["0x4889", "48 89"],
    ["", ""],
    [" ,\n ", ""],
  ];
  for (const [text, bytes] of cases) {
    const parsed = parseHex(text);
    assert.deepEqual(parsed.errors, [], text);
    assert.equal(formatBytes(parsed.bytes), bytes, text);
  }
});

test("bad groups are errors with their place; the bytes stop before the first", () => {
  const cases = [
    // text, bytes before the first error, [start, end, message] of each error
    ["48 zz c3", "48", [[3, 5, '"zz" is not hex ("z" is not a hex digit)']]],
    ["48 8", "48", [[3, 4, '"8" has an odd number of hex digits']]],
    ["488 c3", "", [[0, 3, '"488" has an odd number of hex digits']]],
    ["0x 48", "", [[0, 2, '"0x" has no hex digits']]],
    ["48 \\x", "48", [[3, 5, '"\\x" has no hex digits']]],
    [
      "48 0x4g c3 q",
      "48",
      [
        [3, 7, '"0x4g" is not hex ("g" is not a hex digit)'],
        [11, 12, '"q" is not hex ("q" is not a hex digit)'],
      ],
    ],
    ["c30x48", "", [[0, 6, '"c30x48" is not hex ("x" is not a hex digit)']]],
    ["0x123", "", [[0, 5, '"0x123" has an odd number of hex digits']]],
    ["48 -1", "48", [[3, 5, '"-1" is not hex ("-" is not a hex digit)']]],
  ];
  for (const [text, bytes, errors] of cases) {
    const parsed = parseHex(text);
    assert.equal(formatBytes(parsed.bytes), bytes, text);
    assert.deepEqual(
      parsed.errors.map((e) => [e.start, e.end, e.message]),
      errors,
      text,
    );
  }
});

test("each byte keeps the place it was written, for marking an instruction in the input", () => {
  const { spans } = parseHex("0x48, 4889 \\xc3");
  assert.deepEqual(spans, [
    { start: 0, end: 4 },
    { start: 6, end: 8 },
    { start: 8, end: 10 },
    { start: 11, end: 15 },
  ]);
});
