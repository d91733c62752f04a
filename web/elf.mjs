// The executable sections of an ELF file (32 or 64-bit, little-endian) and its decoding mode, for the
// benchmark and the tests: { mode, sections: [{ name, offset, address, code }] }.
export function executableSections(file) {
  const view = new DataView(file.buffer, file.byteOffset, file.byteLength);
  if (file.length < 52 || view.getUint32(0) !== 0x7f454c46) throw new Error("not an ELF file");
  const is64 = file[4] === 2;
  const machine = view.getUint16(18, true);
  const mode = machine === 62 ? 64 : machine === 3 ? 32 : 0;
  const word = (at) => (is64 ? Number(view.getBigUint64(at, true)) : view.getUint32(at, true));
  const shoff = word(is64 ? 0x28 : 0x20);
  const shentsize = view.getUint16(is64 ? 0x3a : 0x2e, true);
  const shnum = view.getUint16(is64 ? 0x3c : 0x30, true);
  const shstrndx = view.getUint16(is64 ? 0x3e : 0x32, true);
  const header = (n) => shoff + n * shentsize;
  const names = word(header(shstrndx) + (is64 ? 24 : 16));
  const sections = [];
  for (let n = 0; n < shnum; ++n) {
    const at = header(n);
    const type = view.getUint32(at + 4, true);
    const flags = word(at + 8);
    const address = is64 ? view.getBigUint64(at + 16, true) : BigInt(view.getUint32(at + 12, true));
    const offset = word(at + (is64 ? 24 : 16));
    const size = word(at + (is64 ? 32 : 20));
    if (type === 1 /* SHT_PROGBITS */ && flags & 4 /* SHF_EXECINSTR */ && size > 0) {
      let name = "";
      for (let p = names + view.getUint32(at, true); file[p]; ++p) name += String.fromCharCode(file[p]);
      sections.push({ name, offset, address, code: file.subarray(offset, offset + size) });
    }
  }
  return { mode, sections };
}
