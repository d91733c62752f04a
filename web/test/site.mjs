// The built page (web/build.sh) that the tests load: build-web/site/, or WEB_SITE.
import { existsSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
export const site = resolve(
  process.env.WEB_SITE ?? join(repo, process.env.WEB_BUILD_DIR ?? "build-web", "site"),
);
if (!existsSync(join(site, "x86dec.wasm"))) {
  throw new Error(`${site}/x86dec.wasm is missing: run web/build.sh first`);
}

export const importSite = (name) => import(pathToFileURL(join(site, name)).href);
export const wasmBytes = () => readFileSync(join(site, "x86dec.wasm"));

// Bytes from "48 89 C8".
export const bytesOf = (hex) => Uint8Array.from(hex.match(/[0-9a-f]{2}/gi) ?? [], (b) => parseInt(b, 16));
