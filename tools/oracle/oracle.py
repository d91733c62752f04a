#!/usr/bin/env python3
"""Black-box oracles for the VEX space: GNU objdump, Zydis and LLVM's disassembler.

  oracle.py decode MODE HEX...          one line per byte string: the three oracles side by side
  oracle.py vex-space OUT.tsv [--modes 64,32]
                                        every VEX context (C4 form; maps 0F, 0F 38, 0F 3A; pp; L; W; all 256
                                        opcodes; every reg field with a register and a memory r/m; a SIB form
                                        for VSIB; vvvv naming xmm5 and vvvv = 1111), decoded by all three
  oracle.py evex-random SPACE.tsv OUT.tsv COUNT
                                        random variants of the defined encodings of an evex-space file
                                        (register extensions, masks, ModRM.rm, SIB, displacements)
  oracle.py forms IN.tsv                the defined forms of a vex-space file, one line per
                                        (mode, map, pp, L, W, opcode, reg, r/m kind, vvvv), and where the
                                        oracles disagree
  oracle.py evex-space OUT.tsv [--modes 64,32]
                                        every EVEX context (maps 0F, 0F 38, 0F 3A, 5, 6; pp; W; L'L; all 256
                                        opcodes; every reg field with a register, a memory r/m with an 8-bit
                                        displacement of 1, so that the text shows N of disp8*N, and a SIB form;
                                        vvvv naming register 5 and vvvv = 1111); then, where any oracle
                                        decodes, the same with EVEX.b (broadcast, rounding, SAE; every L'L),
                                        and with the mask k1 with merging and with zeroing; the gathers and
                                        scatters (which need a mask) with k1

The candidate bytes always name the same registers so that an operand's letter can be read off its text:
ModRM.reg = 2 (xmm2/edx), vvvv = 5 (xmm5/ebp), ModRM.rm = 1 (xmm1/ecx, memory [rcx]), a SIB byte with index 6
and base 1 ([rcx+rsi] or [rcx+xmm6] for VSIB), and an immediate byte 0x30 (is4 register xmm3). objdump reads the
candidates as one file, each at the start of a 32-byte slot padded with nops: whatever a candidate decodes to,
the nops bring the linear sweep back to the next slot.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SLOT = 32


def objdump_batch(mode, candidates):
    """(length, text) of the first instruction of each candidate; length 0 for "(bad)"."""
    machine = "i386:x86-64" if mode == 64 else "i386"
    if mode == 16:
        machine = "i8086"
    blob = bytearray()
    for c in candidates:
        blob += c + b"\x90" * (SLOT - len(c))
    with tempfile.NamedTemporaryFile(suffix=".bin") as f:
        f.write(blob)
        f.flush()
        out = subprocess.run(["objdump", "-D", "-b", "binary", "-m", machine, "-M", "intel", "-w", f.name],
                             capture_output=True, text=True, check=True).stdout
    starts = {}
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) < 2 or not parts[0].strip().endswith(":"):
            continue
        try:
            addr = int(parts[0].strip()[:-1], 16)
        except ValueError:
            continue
        if addr % SLOT:
            continue
        nbytes = len(parts[1].split())
        text = " ".join(parts[2].split()) if len(parts) > 2 else ""
        starts[addr // SLOT] = (0 if text.startswith("(bad)") else nbytes, text)
    return [starts.get(i, (0, "")) for i in range(len(candidates))]


def peers_binary():
    exe = os.path.join(tempfile.gettempdir(), "x86dec-oracle-peers")
    src = os.path.join(HERE, "peers.c")
    if not os.path.exists(exe) or os.path.getmtime(exe) < os.path.getmtime(src):
        subprocess.run(["cc", "-O2", src, "-o", exe, "-lZydis", "-I/usr/include/llvm-c-14",
                        "-L/usr/lib/llvm-14/lib", "-lLLVM-14", "-Wl,-rpath,/usr/lib/llvm-14/lib"], check=True)
    return exe


def peers_batch(mode, candidates):
    """[(zydis_length, zydis_text, llvm_length, llvm_text)] per candidate."""
    inp = "".join("%d %s\n" % (mode, c.hex()) for c in candidates)
    out = subprocess.run([peers_binary()], input=inp, capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.splitlines():
        z, zt, l, lt = line.split("\t")
        rows.append((int(z), zt, int(l), lt))
    return rows


def vex_candidates(mode):
    """(key, bytes) of every VEX context; key = map pp L W opcode reg rm vvvv."""
    for mmmmm in (1, 2, 3):
        for pp in range(4):
            for L in (0, 1):
                for W in (0, 1):
                    for opcode in range(256):
                        for vvvv in (5, 0):
                            byte2 = W << 7 | (~vvvv & 15) << 3 | L << 2 | pp
                            regs = range(8)
                            for reg in regs:
                                for rm in ("reg", "mem", "sib"):
                                    if rm == "sib" and reg != 2:
                                        continue
                                    modrm = {"reg": 0xC0, "mem": 0x00, "sib": 0x04}[rm] | reg << 3 | (
                                        4 if rm == "sib" else 1)
                                    tail = bytes([modrm, 0x31, 0x30]) if rm == "sib" else bytes([modrm, 0x30])
                                    key = (mode, mmmmm, pp, L, W, opcode, reg, rm, vvvv)
                                    yield key, bytes([0xC4, 0xE0 | mmmmm, byte2, opcode]) + tail


def cmd_vex_space(out_path, modes):
    with open(out_path, "w") as out:
        out.write("mode\tmap\tpp\tL\tW\topcode\treg\trm\tvvvv\tbytes\tobjdump_len\tobjdump\tzydis_len\tzydis"
                  "\tllvm_len\tllvm\n")
        for mode in modes:
            batch = []

            def flush():
                cands = [b for _, b in batch]
                objd = objdump_batch(mode, cands)
                peers = peers_batch(mode, cands)
                for (key, b), (ol, ot), (zl, zt, ll, lt) in zip(batch, objd, peers):
                    out.write("\t".join(str(k) for k in key) + "\t%s\t%d\t%s\t%d\t%s\t%d\t%s\n" %
                              (b.hex(), ol, ot, zl, zt, ll, lt))
                batch.clear()

            for key, b in vex_candidates(mode):
                batch.append((key, b))
                if len(batch) >= 50000:
                    flush()
            flush()


def cmd_decode(mode, hexes):
    cands = [bytes.fromhex(h) for h in hexes]
    for c, (ol, ot), (zl, zt, ll, lt) in zip(cands, objdump_batch(mode, cands), peers_batch(mode, cands)):
        print("%s\n  objdump %2d %s\n  zydis   %2d %s\n  llvm    %2d %s" % (c.hex(), ol, ot, zl, zt, ll, lt))


def mnemonic(text):
    return text.split(" ")[0] if text else ""


def cmd_forms(path):
    """Defined forms (by objdump) and the disagreements of the peers."""
    with open(path) as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            row = dict(zip(header, line.rstrip("\n").split("\t")))
            ol, zl, ll = int(row["objdump_len"]), int(row["zydis_len"]), int(row["llvm_len"])
            if ol == 0 and zl == 0 and ll == 0:
                continue
            om, zm, lm = mnemonic(row["objdump"]), mnemonic(row["zydis"]), mnemonic(row["llvm"])
            agree = (ol == zl == ll) and (om == zm == lm)
            print("\t".join([row[k] for k in header[:9]] + [row["bytes"], "=" if agree else "!",
                                                             "%d %s" % (ol, row["objdump"]),
                                                             "%d %s" % (zl, row["zydis"]),
                                                             "%d %s" % (ll, row["llvm"])]))


def evex_bytes(mp, pp, LL, W, b, aaa, z, opcode, reg, rm, vvvv):
    """62 P0 P1 P2 opcode ModRM [SIB] [disp8 = 1] imm8 = 0x30; R, X, B, R' and V' name registers 0-15."""
    p0 = 0xF0 | mp
    p1 = W << 7 | (~vvvv & 15) << 3 | 4 | pp
    p2 = z << 7 | LL << 5 | b << 4 | 8 | aaa
    if rm == "reg":
        tail = bytes([0xC0 | reg << 3 | 1, 0x30])
    elif rm == "mem":
        tail = bytes([0x40 | reg << 3 | 1, 0x01, 0x30])
    else:
        tail = bytes([0x44 | reg << 3, 0x31, 0x01, 0x30])
    return bytes([0x62, p0, p1, p2, opcode]) + tail


EVEX_KEY = ("mode", "map", "pp", "LL", "W", "b", "aaa", "z", "opcode", "reg", "rm", "vvvv")


def evex_decode_all(mode, keys, out):
    """Decodes the candidates of `keys` with the three oracles, writes their lines, and returns the keys any
    oracle decodes."""
    decoded = []
    for start in range(0, len(keys), 50000):
        batch = keys[start:start + 50000]
        cands = [evex_bytes(*k[1:]) for k in batch]
        objd = objdump_batch(mode, cands)
        peers = peers_batch(mode, cands)
        for key, b, (ol, ot), (zl, zt, ll, lt) in zip(batch, cands, objd, peers):
            out.write("\t".join(str(k) for k in key) + "\t%s\t%d\t%s\t%d\t%s\t%d\t%s\n" %
                      (b.hex(), ol, ot, zl, zt, ll, lt))
            if (ol and "(bad)" not in ot and "{bad}" not in ot) or zl or ll:
                decoded.append(key)
    return decoded


def cmd_evex_space(out_path, modes):
    global SLOT
    SLOT = 16
    with open(out_path, "w") as out:
        out.write("\t".join(EVEX_KEY) + "\tbytes\tobjdump_len\tobjdump\tzydis_len\tzydis\tllvm_len\tllvm\n")
        for mode in modes:
            keys = []
            for mp in (1, 2, 3, 5, 6):
                for pp in range(4):
                    for W in (0, 1):
                        for LL in (0, 1, 2):
                            for opcode in range(256):
                                for reg in range(8):
                                    for rm in ("reg", "mem", "sib") if mp == 2 else ("reg", "mem"):
                                        for vvvv in (5, 0):
                                            keys.append((mode, mp, pp, LL, W, 0, 0, 0, opcode, reg, rm, vvvv))
            plain = evex_decode_all(mode, keys, out)
            # EVEX.b: broadcast with memory, rounding (L'L the rounding mode) or SAE with registers.
            contexts = sorted({k[1:3] + k[4:5] + k[8:] for k in plain})
            keys = [(mode,) + c[:2] + (LL, c[2], 1, 0, 0) + c[3:] for c in contexts for LL in range(4)]
            withb = evex_decode_all(mode, keys, out)
            # The mask k1, merging and zeroing.
            keys = [k[:6] + (1, z) + k[8:] for k in plain + withb for z in (0, 1)]
            evex_decode_all(mode, keys, out)
            # Gathers, scatters and their prefetches need a mask: every form of their opcodes with k1.
            keys = [(mode, 2, pp, LL, W, 0, 1, z, opcode, reg, rm, vvvv)
                    for pp in range(4) for W in (0, 1) for LL in range(3)
                    for opcode in (0x90, 0x91, 0x92, 0x93, 0xA0, 0xA1, 0xA2, 0xA3, 0xC6, 0xC7)
                    for reg in (range(8) if opcode >= 0xC6 else [2]) for rm in ("reg", "mem", "sib")
                    for z in (0, 1) for vvvv in (5, 0)]
            evex_decode_all(mode, keys, out)


def cmd_evex_random(space_path, out_path, count):
    """Random variants of the encodings an evex-space file shows defined: every register extension (R, X, B,
    R', V', vvvv), mask and zeroing, ModRM.rm, SIB and displacement drawn at random, for the registers and
    addresses that evex-space keeps fixed."""
    import csv
    import random
    global SLOT
    SLOT = 24
    rnd = random.Random(0xE7E7)
    with open(space_path) as f:
        defined = [r for r in csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE)
                   if int(r["zydis_len"]) > 0]
    mode = int(defined[0]["mode"])
    with open(out_path, "w") as out:
        out.write("\t".join(EVEX_KEY) + "\tbytes\tobjdump_len\tobjdump\tzydis_len\tzydis\tllvm_len\tllvm\n")
        cands, keys = [], []
        while len(cands) < count:
            r = rnd.choice(defined)
            b = bytes.fromhex(r["bytes"])
            p0 = (rnd.randrange(16) << 4 if mode == 64 else 0xC0 | rnd.randrange(4) << 4) | (b[1] & 15)
            p1 = (b[2] & 0x87) | rnd.randrange(16) << 3
            aaa = rnd.randrange(8) if b[3] & 7 else 0
            z = b[3] & 0x80 if aaa else 0
            p2 = z | (b[3] & 0x70) | aaa | (8 if mode != 64 or rnd.randrange(2) else 0)
            modrm = b[5]
            mod = 3 if modrm >= 0xC0 else rnd.randrange(3)
            modrm = mod << 6 | (modrm & 0x38) | rnd.randrange(8)
            tail = bytes([modrm] + [rnd.randrange(256) for _ in range(7)])
            cands.append(bytes([0x62, p0, p1, p2, b[4]]) + tail)
            keys.append((mode, b[1] & 7, p1 & 3, (p2 >> 5) & 3, p1 >> 7, (p2 >> 4) & 1, aaa, z >> 7, b[4],
                         (modrm >> 3) & 7, "reg" if mod == 3 else "mem", ~(p1 >> 3) & 15))
        for start in range(0, len(cands), 50000):
            batch = cands[start:start + 50000]
            for key, c, (ol, ot), (zl, zt, ll, lt) in zip(keys[start:], batch, objdump_batch(mode, batch),
                                                          peers_batch(mode, batch)):
                n = max(ol, zl, ll, 5)  # the instruction, without the rest of the random tail
                out.write("\t".join(str(k) for k in key) + "\t%s\t%d\t%s\t%d\t%s\t%d\t%s\n" %
                          (c[:n].hex(), ol, ot, zl, zt, ll, lt))


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "decode":
        cmd_decode(int(sys.argv[2]), sys.argv[3:])
    elif len(sys.argv) >= 3 and sys.argv[1] == "vex-space":
        modes = [64, 32]
        if len(sys.argv) > 4 and sys.argv[3] == "--modes":
            modes = [int(m) for m in sys.argv[4].split(",")]
        cmd_vex_space(sys.argv[2], modes)
    elif len(sys.argv) >= 3 and sys.argv[1] == "evex-space":
        modes = [64]
        if len(sys.argv) > 4 and sys.argv[3] == "--modes":
            modes = [int(m) for m in sys.argv[4].split(",")]
        cmd_evex_space(sys.argv[2], modes)
    elif len(sys.argv) == 5 and sys.argv[1] == "evex-random":
        cmd_evex_random(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif len(sys.argv) == 3 and sys.argv[1] == "forms":
        cmd_forms(sys.argv[2])
    else:
        sys.exit(__doc__)
