// x86dis takes the hex the playground takes: for each row, the page's parser (web/src/hex.js) and x86dis
// either both read the same bytes, or both refuse the text.
//   node tools/hex_forms_test.mjs PATH_TO_X86DIS
// Exits 77 (skipped) when the page's parser is not beside the tools.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";

const x86dis = process.argv[2];
const hexJs = fileURLToPath(new URL("../web/src/hex.js", import.meta.url));
if (!existsSync(hexJs)) {
  console.log(`no ${hexJs}: skipped`);
  process.exit(77);
}
const { parseHex } = await import(hexJs);

const rows = [
  "48 89 c8 c3",
  "4889C8C3",
  "0x48 0x89,0xc8;c3",
  "0x48, 0x89, 0xC8, 0xC3",
  "0X48;0X89;;0Xc8 ,, c3",
  "\\x48\\x89\\xc8\\xc3",
  "\\X48\\x89 \\xc8,\\xc3",
  "48\\x89\\xc8c3",
  "0x4889c8 c3",
  "0x5 0x0 0x0 0x0 0x0",
  "\\x5\\x0\\x0\\x0\\x0",
  "\t48 89\nc8\r\nc3\n",
  // refused by both
  "0x",
  "\\x",
  "0x48 0x",
  "48 8",
  "8b4",
  "48 8g",
  "0x480x89",
  "48:89",
  "48-89",
  "0xx48",
  "h48",
];

let failures = 0;
for (const text of rows) {
  const page = parseHex(text);
  const pageAccepts = page.errors.length === 0 && page.bytes.length > 0;
  let status = 0;
  let out = "";
  try {
    out = execFileSync(x86dis, ["--json", "--", text], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  } catch (e) {
    status = e.status;
  }
  const bytes = out
    .split("\n")
    .filter((line) => line)
    .map((line) => JSON.parse(line).Bytes)
    .join("");
  const pageBytes = Array.from(page.bytes, (b) => b.toString(16).toUpperCase().padStart(2, "0")).join("");
  const agree = pageAccepts ? status === 0 && bytes === pageBytes : status === 1;
  if (!agree) {
    ++failures;
    console.log(
      `FAIL ${JSON.stringify(text)}: page ${pageAccepts ? pageBytes : "refuses"}, ` +
        `x86dis status ${status} bytes ${bytes}`,
    );
  }
}
console.log(`${rows.length - failures} of ${rows.length} hex forms read alike`);
process.exit(failures ? 1 : 0);
