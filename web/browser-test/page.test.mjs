// The built page in headless Chromium (Debian's chromium, driven by playwright-core): type bytes, read the
// listing, switch the syntax, pick a line and read its record, mark bad digits, reload from the link.
// Screenshots go to build-web/screenshots/ (WEB_SCREENSHOTS=DIR to change).
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { extname, join, normalize } from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import { repo, site } from "../test/site.mjs";

const browserPath = process.env.CHROMIUM ?? "/usr/bin/chromium";
const shots =
  process.env.WEB_SCREENSHOTS ?? join(repo, process.env.WEB_BUILD_DIR ?? "build-web", "screenshots");
const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
};

let server;
let browser;
let origin;
const problems = []; // console errors and page errors of every page

before(async () => {
  // The site on a loopback port of its own.
  server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://localhost").pathname)).replace(
      /^(\.\.[/\\])+/,
      "",
    );
    const file = join(site, path === "/" ? "index.html" : path);
    if (!file.startsWith(site) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: browserPath,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  mkdirSync(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function open(hash = "") {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  page.on("console", (m) => m.type() === "error" && problems.push(`console: ${m.text()}`));
  page.on("pageerror", (e) => problems.push(`page: ${e.message}`));
  await page.goto(`${origin}/${hash}`);
  await page.waitForSelector("body.ready", { timeout: 15000 });
  return page;
}

const listing = (page) =>
  page.$$eval("#listing tbody tr[data-offset]", (rows) =>
    rows.map((r) => [...r.cells].map((c) => c.textContent)),
  );

test("type bytes, read the listing, switch to AT&T, pick a line and read its record", async () => {
  const page = await open();
  assert.match(await page.textContent("#version"), /^x86dec 4\.1 \(revision 172\)/);

  await page.fill("#hex", "48 89 c8 c3");
  assert.deepEqual(await listing(page), [
    ["00000000", "48 89 C8", "mov rax, rcx"],
    ["00000003", "C3", "ret "],
  ]);
  assert.equal(await page.textContent("#input-status"), "4 bytes");

  await page.check("input[name=syntax][value=att]");
  assert.equal((await listing(page))[0][2], "movq %rcx, %rax");

  await page.click("#listing tbody tr:nth-child(1)");
  const detail = page.locator("#detail");
  assert.equal(await detail.locator(".big-text").textContent(), "movq %rcx, %rax");
  const text = await detail.textContent();
  for (const expected of [
    "SET_GENERAL",
    "KIND_TRANSFER",
    "ARG_REGISTER",
    "REGCLASS_GENERAL",
    "REG_BIT0",
    "→ rax",
    "→ rcx",
    "SYNTAX_ATT",
    "BRANCH_NONE",
    "W=1 R=0 X=0 B=0",
  ]) {
    assert.ok(text.includes(expected), `the record shows ${expected}`);
  }
  assert.doesNotMatch(text, /\bnull\b|\bNaN\b|\[object /, "no value leaks into the record as a stray word");
  // Where the module has DecodeLength, the record shows the layout and colours the bytes by part.
  const exported = WebAssembly.Module.exports(
    new WebAssembly.Module(readFileSync(join(site, "x86dec.wasm"))),
  );
  const hasLayout = exported.some((e) => e.name === "DecodeLength");
  assert.equal(text.includes("Layout (DecodeLength)"), hasLayout);
  if (hasLayout) {
    const parts = await detail
      .locator(".byte-boxes .byte")
      .evaluateAll((bytes) => bytes.map((b) => b.className));
    assert.deepEqual(parts, ["byte prefix", "byte opcode", "byte modrm"]);
  }
  // The picked instruction's bytes are marked in the input.
  assert.equal(await page.textContent("#hex-marks mark.picked"), "48 89 c8");
  // Down arrow: the next line and its record.
  await page.focus("#listing");
  await page.keyboard.press("ArrowDown");
  assert.equal(await detail.locator(".big-text").textContent(), "ret ");
  assert.ok((await detail.textContent()).includes("BRANCH_RET"));
  await page.keyboard.press("ArrowUp");

  // The state is in the fragment: a new page opened with the link shows the same.
  const url = new URL(page.url());
  const params = new URLSearchParams(url.hash.slice(1));
  assert.equal(params.get("x"), "48 89 c8 c3");
  assert.equal(params.get("s"), "att");
  assert.equal(params.get("i"), "0");
  await page.screenshot({ path: join(shots, "playground.png") });

  const again = await open(url.hash);
  assert.equal(await again.inputValue("#hex"), "48 89 c8 c3");
  assert.ok(await again.isChecked("input[name=syntax][value=att]"));
  assert.equal(await again.locator("#detail .big-text").textContent(), "movq %rcx, %rax");
  await again.close();
  await page.close();
  assert.deepEqual(problems, []);
});

test("bad digits are marked and stop the listing; the options reach the text", async () => {
  const page = await open("#x=" + encodeURIComponent("0x48, 0x89, 0xc8, 0xzz, c3") + "&m=64");
  assert.deepEqual(await page.$$eval("#hex-marks mark.bad", (marks) => marks.map((m) => m.textContent)), [
    "0xzz",
  ]);
  assert.match(
    await page.textContent("#input-status"),
    /"0xzz" is not hex .* line 1, column 19.* the 3 bytes before it/,
  );
  assert.deepEqual(
    (await listing(page)).map((row) => row[2]),
    ["mov rax, rcx"],
  );
  assert.equal(await page.textContent("#listing tr.stop"), 'stops at "0xzz" (line 1, column 19): not hex');
  await page.screenshot({ path: join(shots, "bad-digits.png") });

  await page.fill("#hex", "\\x8b\\x45\\xf8 \\xe8\\x00\\x00\\x00\\x00");
  await page.check("input[name=mode][value='32']");
  await page.fill("#address", "401000");
  await page.check("input[name=numbers][value='0x']");
  await page.check("input[name=segments]");
  assert.deepEqual(await listing(page), [
    ["00401000", "8B 45 F8", "mov eax, dword ptr ss:[ebp-0x08]"],
    ["00401003", "E8 00 00 00 00", "call 0x00401008"],
  ]);
  await page.fill("#address", "40zz");
  assert.match(
    await page.textContent("#input-status"),
    /Start address: "40zz" is not a hexadecimal address; 0 is used/,
  );
  await page.close();
  assert.deepEqual(problems, []);
});
