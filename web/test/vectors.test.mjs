// Every vector row of the C++ tests (tests/*.cpp), decoded by the WebAssembly build through the wrapper:
// the same result and the same text as the native build gives there.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";

import { readCVectors } from "./c_vectors.mjs";
import { bytesOf, importSite, repo, wasmBytes } from "./site.mjs";

const C = await importSite("constants.js");
const { loadDecoder } = await importSite("x86dec.js");
const decoder = await loadDecoder(wasmBytes());
const { rows, missed } = readCVectors(join(repo, "tests"), C);

test("the reader finds the C++ tables, and every row of them", () => {
  assert.ok(rows.length > 1000, `only ${rows.length} rows read`);
  assert.deepEqual(missed, [], "rows outside any CheckVectors call the reader knows");
});

// Grouped by file, so that a failure names the family; a failing row names its bytes.
const files = [...new Set(rows.map((r) => r.file))];
for (const file of files) {
  test(`the rows of ${file}`, () => {
    const failures = [];
    for (const row of rows.filter((r) => r.file === file)) {
      // As the C++ harness does: the bytes followed by 0xCC filler, read without a limit.
      const code = new Uint8Array([...bytesOf(row.hex), ...new Array(32).fill(0xcc)]);
      const record = decoder.decode(code, { mode: row.mode, options: row.options, address: row.runtime });
      if (record.Result !== row.result || record.Text !== row.text) {
        failures.push(
          `mode ${row.mode} options ${row.options} bytes ${row.hex}: ` +
            `${record.Result} "${record.Text}", expected ${row.result} "${row.text}"`,
        );
      }
    }
    assert.deepEqual(failures, []);
  });
}
