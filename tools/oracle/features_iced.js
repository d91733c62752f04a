// Prints iced-x86's CPUID features of the instructions at the given offsets of a code file, one line per
// offset: "OFFSET LENGTH FEATURE,FEATURE,...". Used by features_compare.py.
//   node features_iced.js CODE.bin BITNESS OFFSETS.txt   (NODE_PATH names the folder holding iced-x86)
"use strict";
const fs = require("fs");
const { Decoder, DecoderOptions, CpuidFeature } = require("iced-x86");

const [codeFile, bitness, offsetsFile] = process.argv.slice(2);
const code = fs.readFileSync(codeFile);
const offsets = fs.readFileSync(offsetsFile, "utf8").split("\n").filter((l) => l).map(Number);
const decoder = new Decoder(Number(bitness), code, DecoderOptions.None);
const out = [];
for (const offset of offsets) {
  decoder.position = offset;
  decoder.ip = BigInt(offset);
  const ins = decoder.decode();
  const names = ins.isInvalid ? ["INVALID"] : Array.from(ins.cpuidFeatures()).map((f) => CpuidFeature[f]);
  out.push(`${offset} ${ins.length} ${names.join(",")}`);
  ins.free();
  if (out.length >= 65536) {
    process.stdout.write(out.join("\n") + "\n");
    out.length = 0;
  }
}
if (out.length) process.stdout.write(out.join("\n") + "\n");
decoder.free();
