#!/usr/bin/env python3
"""Test vectors for the XOP space (AMD's 8F prefix, maps 8, 9, 0A) from objdump, Zydis and LLVM.

  xop_vectors.py BUILD_DIR MODE > tests/vectors/xopMODE.txt     (MODE 64 or 32)
  xop_vectors.py BUILD_DIR MODE --differences                   every slot where x86dec and the oracles differ

Every context: map 8, 9, 0A; pp 0 and 1; L 0 and 1; W 0 and 1; all 256 opcodes; every reg field with a
register and a memory r/m; vvvv naming register 5 and vvvv = 1111. The bytes name the same registers as
oracle.py's (ModRM.reg 2, vvvv 5, r/m 1, the immediate byte 0x30: is4 register 3). A case is defined when
objdump and one other oracle decode it to the same length (objdump's text, in x86dec's spelling, is the
vector's); undefined when objdump and one other reject it. Per decoded form one register and one memory
case; per undefined (map, pp, opcode) slot one case. Where x86dec follows AMD's manual and not the oracles,
the slot is listed at the top of the file.
"""
import collections
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare import normalise_vex as normalise  # noqa: E402
from oracle import objdump_batch, peers_batch  # noqa: E402

# vpcom with a predicate: x86dec writes the immediate (as it does for vcmp), objdump and LLVM a name.
PREDICATES = ["lt", "le", "gt", "ge", "eq", "neq", "false", "true"]

# Where the vectors follow AMD's manual and not the oracles: (map, opcode) -> why.
KNOWN = {
    (10, 0x10): "bextr needs XOP.L 0 (objdump ignores L)",
    (10, 0x12): "lwpins/lwpval need XOP.L 0 (objdump ignores L)",
}


def candidates(mode):
    for mp in (8, 9, 10):
        for pp in (0, 1):
            for L in (0, 1):
                for W in (0, 1):
                    for opcode in range(256):
                        for vvvv in (5, 0):
                            byte2 = W << 7 | (~vvvv & 15) << 3 | L << 2 | pp
                            for reg in range(8):
                                for rm in ("reg", "mem", "rxb"):
                                    if rm == "rxb" and reg != 2:
                                        continue
                                    # "rxb": the register form with R, X and B set (stored inverted: 0)
                                    modrm = (0x00 if rm == "mem" else 0xC0) | reg << 3 | 1
                                    tail = {8: b"\x30", 9: b"", 10: b"\x30\x00\x00\x00"}[mp]
                                    key = (mode, mp, pp, L, W, opcode, reg, rm, vvvv)
                                    byte1 = (0x00 if rm == "rxb" else 0xE0) | mp
                                    yield key, bytes([0x8F, byte1, byte2, opcode, modrm]) + tail


def spelled(text, mp):
    """An oracle's text in x86dec's spelling: vpcom's predicate names back to the immediate, the 32-bit
    immediates of map 0A with eight digits."""
    text = normalise(text)
    if mp == 10:
        text = re.sub(r", ([0-9A-F]+)h$", lambda m: ", %08Xh" % int(m.group(1), 16), text)
    m = re.match(r"vpcom(lt|le|gt|ge|eq|neq|false|true)(u?[bwdq]) (.*)$", text)
    if m:
        text = "vpcom%s %s, %02Xh" % (m.group(2), m.group(3), PREDICATES.index(m.group(1)))
    return text


GENERAL32 = ["eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"]


def without_extensions(text):
    """The text with registers 8-15 named as 0-7: what R, X and B give outside 64-bit code."""
    text = re.sub(r"([xy]mm)(1[0-5]|[89])\b", lambda m: m.group(1) + str(int(m.group(2)) - 8), text)
    return re.sub(r"\br(1[0-5]|[89])d\b", lambda m: GENERAL32[int(m.group(1)) - 8], text)


def main(build, mode, differences):
    keys, blobs = zip(*candidates(mode))
    theirs = objdump_batch(mode, blobs)
    peers = peers_batch(mode, blobs)
    inp = "".join("%d %s\n" % (mode, b.hex()) for b in blobs)
    ours = subprocess.run([build + "/tools/sweep/x86dec-lines"], input=inp, capture_output=True, text=True,
                          check=True).stdout.splitlines()
    kept = collections.OrderedDict()
    notes = {}
    shown = set()
    for key, blob, (ol, ot), (zl, zt, ll, lt), line in zip(keys, blobs, theirs, peers, ours):
        n, text = line.split("\t", 1)
        n, text = int(n), text.rstrip()
        _, mp, pp, L, W, opcode, reg, rm, vvvv = key
        defined = ol > 0 and (zl == ol or ll == ol)
        undefined = ol == 0 and (zl == 0 or ll == 0)
        if n > 0:
            agree = defined and spelled(ot, mp) == text and n == ol
        else:
            agree = n == -1 and undefined
        if not agree and mode != 64 and rm == "rxb" and n > 0 and zl == n and ll == n and n == ol and \
                without_extensions(spelled(ot, mp)) == text:
            notes[(mp, opcode)] = "outside 64-bit code XOP.R, X and B are ignored (objdump applies them)"
            agree = True
        if not agree:
            why = KNOWN.get((mp, opcode))
            if differences and (mp, pp, opcode, L, W) not in shown:
                shown.add((mp, pp, opcode, L, W))
                print("map %X pp %d %02X L%d W%d reg%d %s v%d %s\n   ours %d %s\n   objdump %d %s | zydis %d %s |"
                      " llvm %d %s" % (mp, pp, opcode, L, W, reg, rm, vvvv, blob.hex(), n, text, ol, ot, zl, zt,
                                       ll, lt))
            if why is None:
                if not differences and (defined or undefined):
                    sys.exit("unexplained difference: %d %s: ours %d %s, objdump %d %s" % (
                        mode, blob.hex(), n, text, ol, ot))
                if not (defined or undefined):
                    why = "the oracles disagree: the form as AMD's manual defines it"
                else:
                    continue
            notes[(mp, opcode)] = why
        if differences:
            continue
        if n <= 0:
            slot = (mp, pp, opcode, "undefined")
            if slot not in kept:
                kept[slot] = "%d %s -1" % (mode, blob.hex().upper())
            continue
        form = (mp, pp, opcode, L, W, text.split(" ")[0], rm)
        if form not in kept:
            kept[form] = "%d %s %d %s" % (mode, blob.hex().upper(), n, text)
    if differences:
        return
    print("# XOP test vectors: MODE HEX RESULT TEXT (Intel syntax, DECODE_MODERN; RESULT -1: undefined).")
    print("# Generated by tools/oracle/xop_vectors.py from objdump, Zydis and LLVM; where x86dec follows AMD's")
    print("# manual and not the oracles, the slot is listed here:")
    for key in sorted(notes):
        print("#   map %X opcode %02X: %s" % (key + (notes[key],)))
    for line in kept.values():
        print(line)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), "--differences" in sys.argv[3:])
