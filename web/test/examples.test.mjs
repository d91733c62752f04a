// The page's examples (examples.js): each decodes in its mode, under DECODE_MODERN as the page decodes by
// default, every instruction defined and none cut off (unless the example shows those on purpose); an
// example marked `modern` needs the modern mode (it decodes otherwise without it).
import assert from "node:assert/strict";
import { test } from "node:test";

import { bytesOf, importSite, wasmBytes } from "./site.mjs";

const { EXAMPLES } = await importSite("examples.js");
const { formatOptions, loadDecoder } = await importSite("x86dec.js");
const decoder = await loadDecoder(wasmBytes());

const listing = (example, modern) =>
  decoder.disassemble(bytesOf(example.hex), {
    mode: example.mode,
    options: formatOptions({ modern }),
    address: BigInt("0x" + (example.address ?? "0")),
  });

test("every example decodes whole in its mode, and each has a distinct name", () => {
  assert.equal(new Set(EXAMPLES.map((e) => e.name)).size, EXAMPLES.length);
  for (const example of EXAMPLES) {
    assert.ok([16, 32, 64].includes(example.mode), example.name);
    assert.ok(/^[0-9a-fA-F]+$/.test(example.address ?? "0"), `${example.name}: the address`);
    const lines = listing(example, true);
    assert.ok(lines.length > 0, example.name);
    const faults = lines.filter((l) => l.result <= 0).map((l) => `${l.text} at ${l.offset}`);
    if (example.faults) assert.notDeepEqual(faults, [], `${example.name} shows a fault`);
    else assert.deepEqual(faults, [], example.name);
  }
});

test("the vector examples (VEX, EVEX, AMX) need the modern mode, and the menu has them", () => {
  const modern = EXAMPLES.filter((e) => e.modern);
  for (const name of [/VEX/, /AVX-512/, /AMX/]) {
    assert.ok(
      modern.some((e) => name.test(e.name)),
      `a modern example named ${name}`,
    );
  }
  for (const example of modern) {
    const texts = (m) => listing(example, m).map((l) => l.text);
    assert.notDeepEqual(texts(false), texts(true), `${example.name} decodes otherwise without modern mode`);
  }
});
