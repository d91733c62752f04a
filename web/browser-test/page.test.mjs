// The built page in headless Chromium (Debian's chromium, driven by playwright-core): type bytes, read the
// listing, switch the syntax, pick a line and read its record, mark bad digits, reload from the link; the
// modern mode by default; the layout at 1280x800 (the longest lines whole) and 390x844 (the record in
// one column, nothing wider than the screen); the page opened as a file.
// Screenshots go to build-web/screenshots/ (WEB_SCREENSHOTS=DIR to change).
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { extname, join, normalize } from "node:path";
import { pathToFileURL } from "node:url";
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

async function open(hash = "", viewport = { width: 1400, height: 1000 }) {
  const page = await browser.newPage({ viewport });
  page.on("console", (m) => m.type() === "error" && problems.push(`console: ${m.text()}`));
  page.on("pageerror", (e) => problems.push(`page: ${e.message}`));
  await page.goto(`${origin}/${hash}`);
  // A hang guard only (two minutes): the page is ready in well under a second on an idle machine.
  await page.waitForSelector("body.ready", { timeout: 120000 });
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
    // Each byte in the same type, whatever its part (the prefix card's style stays in its card).
    const sizes = await detail
      .locator(".byte-boxes .byte")
      .evaluateAll((bytes) => bytes.map((b) => getComputedStyle(b).fontSize));
    assert.equal(new Set(sizes).size, 1, `font sizes ${sizes}`);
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
  // The complaint stands beside the address box; the byte count stays as it was.
  assert.equal(await page.textContent("#address-status"), '"40zz" is not a hexadecimal address; 0 is used.');
  assert.equal(await page.textContent("#input-status"), "8 bytes");
  assert.equal(await page.getAttribute("#input-status", "class"), "input-status");
  assert.equal(
    await page.$eval("#input-status", (e) => getComputedStyle(e).color),
    await page.$eval(".summary", (e) => getComputedStyle(e).color),
    "the byte count keeps the colour of plain notes",
  );
  await page.fill("#address", "401000");
  assert.equal(await page.textContent("#address-status"), "");
  await page.close();
  assert.deepEqual(problems, []);
});

const EVEX_INPUT = "62 f1 74 cb 58 41 ff c5 f4 58 10 48 89 c8 c3";
const EVEX_LINK = "#x=" + encodeURIComponent(EVEX_INPUT) + "&modern=1&i=0";
const EVEX_LISTING = [
  ["00000000", "62 F1 74 CB 58 41 FF", "vaddps zmm0 {k3}{z}, zmm1, zmmword ptr [rcx-40h]"],
  ["00000007", "C5 F4 58 10", "vaddps ymm2, ymm1, ymmword ptr [rax]"],
  ["0000000B", "48 89 C8", "mov rax, rcx"],
  ["0000000E", "C3", "ret "],
];

test("modern mode by default; the box turns it off, and a link keeps it off", async () => {
  const page = await open();
  assert.ok(await page.isChecked("input[name=modern]"));
  await page.fill("#hex", EVEX_INPUT);
  assert.deepEqual(await listing(page), EVEX_LISTING);
  assert.ok((await page.textContent("#detail")).includes("DECODE_MODERN"));

  await page.uncheck("input[name=modern]");
  const legacy = (await listing(page)).map((row) => row[2]);
  assert.equal(legacy[0], "??? ");
  assert.ok(!legacy.some((text) => text.startsWith("vaddps")));
  const hash = new URL(page.url()).hash;
  assert.equal(new URLSearchParams(hash.slice(1)).get("modern"), "0");
  const again = await open(hash);
  assert.ok(!(await again.isChecked("input[name=modern]")));
  assert.equal((await listing(again))[0][2], "??? ");
  await again.close();

  // A vector example turns modern mode on again.
  const avx512 = await page.$$eval("#examples option", (options) =>
    options.find((o) => o.textContent.startsWith("AVX-512"))?.value,
  );
  assert.ok(avx512, "the menu has an AVX-512 example");
  await page.selectOption("#examples", avx512);
  assert.ok(await page.isChecked("input[name=modern]"));
  assert.equal((await listing(page))[0][2], "vaddps zmm0 {k3}{z}, zmm1, zmmword ptr [rcx-40h]");
  await page.close();
  assert.deepEqual(problems, []);
});

test("after an edit the record shows an instruction, not the head's hint again", async () => {
  const page = await open();
  const hint = (await page.textContent(".detail-panel .panel-head .summary")).trim();
  await page.fill("#hex", "");
  assert.equal(await page.$$eval("#listing tbody tr[data-offset]", (rows) => rows.length), 0);
  await page.fill("#hex", "90 c3");
  assert.equal(await page.locator("#detail .big-text").textContent(), "nop ");
  const detail = (await page.textContent("#detail")).toLowerCase();
  assert.ok(!detail.includes("click a line"), "the record panel does not repeat the hint");
  assert.ok(!detail.includes(hint.toLowerCase()));
  await page.close();
  assert.deepEqual(problems, []);
});

test("a memory operand's text in the record says it is the address alone", async () => {
  const page = await open(EVEX_LINK);
  const operand3 = page.locator("#detail .operand").nth(2);
  assert.match(await operand3.locator("h4").textContent(), /^Operand3 "rcx-40h"memory operand: its Text is/);
  assert.match(
    await operand3.locator(".operand-note").textContent(),
    /the address alone, as the record keeps it/,
  );
  // A register operand needs no such note.
  assert.equal(await page.locator("#detail .operand").nth(0).locator(".operand-note").count(), 0);
  await page.close();
  assert.deepEqual(problems, []);
});

// The boxes of `selector` in the page that reach past `container`'s right edge, or are wider than they
// show (their content cut or scrolled).
const overflows = (page, selector, container) =>
  page.$$eval(
    selector,
    (elements, container) => {
      const edge = document.querySelector(container).getBoundingClientRect().right + 0.5;
      return elements
        .filter((e) => e.getBoundingClientRect().right > edge || e.scrollWidth > e.clientWidth + 1)
        .map((e) => `${e.tagName}.${e.className}: "${e.textContent.slice(0, 40)}"`);
    },
    container,
  );

test("at 1280x800 the longest line of the listing shows whole", async () => {
  const page = await open(EVEX_LINK, { width: 1280, height: 800 });
  assert.deepEqual(await listing(page), EVEX_LISTING);
  // The listing does not scroll sideways, and no cell reaches past its visible box.
  const scroller = await page.$eval(".listing-scroll", (e) => [e.scrollWidth, e.clientWidth]);
  assert.ok(scroller[0] <= scroller[1], `the listing is ${scroller[0]} px wide in ${scroller[1]} px`);
  assert.deepEqual(await overflows(page, "#listing td", ".listing-scroll"), []);
  // Nor does the record beside it.
  assert.deepEqual(await overflows(page, "#detail td, #detail th, #detail code", "#detail"), []);
  await page.screenshot({ path: join(shots, "evex-1280.png") });
  await page.close();
  assert.deepEqual(problems, []);
});

test("at 390x844 the record is one column, and nothing is wider than the screen", async () => {
  const page = await open(EVEX_LINK, { width: 390, height: 844 });
  await page.click(".json summary"); // the JSON as well
  const sizes = await page.evaluate(() => {
    const detail = document.querySelector("#detail");
    return {
      page: [document.documentElement.scrollWidth, window.innerWidth],
      detail: [detail.scrollWidth, detail.clientWidth, detail.scrollHeight, detail.clientHeight],
    };
  });
  assert.ok(sizes.page[0] <= sizes.page[1], `the page is ${sizes.page[0]} px wide at ${sizes.page[1]}`);
  // The record is no box to scroll (either way): the page scrolls.
  const [wide, shown, tall, high] = sizes.detail;
  assert.ok(wide <= shown && tall <= high, `the record scrolls: ${sizes.detail}`);
  // One column: each field's value and meaning stand below its name, and nothing is cut.
  const rows = await page.$$eval("#detail table.fields tr", (rows) =>
    rows.map((row) => {
      const name = row.querySelector("th").getBoundingClientRect();
      const cells = [...row.querySelectorAll("td")].map((td) => td.getBoundingClientRect());
      const below = cells.every((c) => c.top >= name.bottom - 1);
      return { field: row.querySelector("th").textContent, below };
    }),
  );
  assert.ok(rows.length > 40, `${rows.length} rows`);
  assert.deepEqual(
    rows.filter((r) => !r.below).map((r) => r.field),
    [],
    "fields whose value stands beside the name",
  );
  assert.deepEqual(await overflows(page, "#detail *", "#detail"), []);
  assert.deepEqual(await overflows(page, "#listing td", ".listing-scroll"), []);
  // The listing's texts show whole too.
  assert.deepEqual(
    (await listing(page)).map((row) => row[2]),
    EVEX_LISTING.map((row) => row[2]),
  );
  await page.screenshot({ path: join(shots, "narrow-390.png") });
  await page.locator("#detail .card").nth(1).scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(shots, "narrow-390-record.png") });
  await page.close();
  assert.deepEqual(problems, []);
});

test("opened as a file, the page says how to serve it", async () => {
  // (The browser refuses the page's module from file://: that console error is expected here.)
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(pathToFileURL(join(site, "index.html")).href);
  const note = page.locator("#served-note");
  assert.ok(await note.isVisible());
  assert.match(await note.textContent(), /python3 -m http\.server/);
  assert.match(await note.textContent(), /build-web\/site/);
  assert.ok(!(await page.locator("main").isVisible()), "no dead controls under the note");
  await page.screenshot({ path: join(shots, "from-file.png") });
  await page.close();
  // Served, the page shows no such note.
  const served = await open();
  assert.ok(!(await served.locator("#served-note").isVisible()));
  await served.close();
  assert.deepEqual(problems, []);
});
