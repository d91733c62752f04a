#!/usr/bin/env python3
"""Draft EVEX form rows from an evex-space file (oracle.py evex-space).

  evex_infer.py evex64.tsv > forms.txt

One line per form as the oracles decode it: map, opcode, pp, W, the group member, the vector lengths, the
operand letters with their widths, the element size, N of disp8*N at each vector length (with and without a
broadcast), and what EVEX.b (broadcast, rounding, SAE) and the masks do. A candidate counts as defined when
Zydis decodes it; where objdump or LLVM say otherwise the line says so. The output is a starting point
checked by hand against the processor manuals; the build does not read it.
"""
import collections
import csv
import re
import sys

PP = ["NP", "P66", "PF3", "PF2"]
MAPS = {1: "M0F", 2: "M0F38", 3: "M0F3A", 5: "M5", 6: "M6"}
SIZES = {"byte": 8, "word": 16, "dword": 32, "qword": 64, "xmmword": 128, "ymmword": 256, "zmmword": 512,
         "tbyte": 80}
REGS = {"x": 128, "y": 256, "z": 512}


def load(path):
    data = {}
    with open(path) as f:
        for r in csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE):
            key = tuple(int(r[k]) if k != "rm" else r[k] for k in
                        ("map", "pp", "LL", "W", "b", "aaa", "z", "opcode", "reg", "rm", "vvvv"))
            data[key] = r
    return data


def ok(r, who="zydis"):
    if r is None:
        return False
    n = int(r[who + "_len"])
    return n > 0 and "(bad)" not in r[who] and "bad}" not in r[who]


def split_ops(text):
    text = text.replace("{evex} ", "")
    if " " not in text:
        return text, []
    mn, rest = text.split(" ", 1)
    ops = []
    depth = 0
    cur = ""
    for ch in rest:
        if ch == "," and depth == 0:
            ops.append(cur.strip())
            cur = ""
            continue
        depth += ch == "["
        depth -= ch == "]"
        cur += ch
    if cur.strip():
        ops.append(cur.strip())
    return mn, ops


def operand(tok, vvvv):
    """(letter, register width, memory width, N) of one LLVM operand text."""
    tok = re.sub(r"\s*\{k\d\}|\s*\{z\}", "", tok).strip()
    m = re.fullmatch(r"(?:(\w+) ptr )?\[(.*)\](?:\{1to(\d+)\})?", tok)
    if m:
        size = SIZES.get(m.group(1), 0) if m.group(1) else 0
        inner = m.group(2)
        vsib = re.search(r"([xyz])mm6", inner)
        d = re.search(r"\+ (\d+)$", inner)
        n = int(d.group(1)) if d else None
        if vsib:
            return ("MV", REGS[vsib.group(1)], size, n)
        return ("M", 0, size, n)
    m = re.fullmatch(r"([xyz])mm(\d+)", tok)
    if m:
        n = int(m.group(2))
        letter = {2: "V", 1: "W"}.get(n, "H" if n == vvvv else "?%d" % n)
        return (letter, REGS[m.group(1)], 0, None)
    m = re.fullmatch(r"k(\d)", tok)
    if m:
        n = int(m.group(1))
        return ({2: "KR", 3: "KR+1", 1: "KU"}.get(n, "KV" if n == vvvv else "?k%d" % n), 64, 0, None)
    gp = {"edx": ("G", 32), "rdx": ("G", 64), "ecx": ("E", 32), "rcx": ("E", 64), "cx": ("E", 16),
          "cl": ("E", 8), "dx": ("G", 16)}
    if tok in gp:
        return gp[tok] + (0, None)
    if re.fullmatch(r"\d+|0x[0-9a-f]+", tok):
        return ("Ib", 8, 0, None)
    if tok.startswith("{") and tok.endswith("}"):
        return ("{}", 0, 0, None)
    return ("?" + tok, 0, 0, None)


def text_of(r):
    """The LLVM text where LLVM decodes, else objdump's in LLVM's spelling, else Zydis's."""
    if ok(r, "llvm"):
        return r["llvm"]
    t = r["objdump"].replace("{evex} ", "")
    t = re.sub(r"(\w+) (PTR|BCST) \[", lambda m: m.group(1).lower() + " ptr [", t)
    t = re.sub(r"\+0x([0-9a-f]+)\]", lambda m: " + %d]" % int(m.group(1), 16), t)
    return t.replace(",", ", ")


def describe(data, key):
    r = data.get(key)
    if not ok(r):
        return None
    mn, toks = split_ops(text_of(r))
    vvvv = key[10] if key[10] else 0
    return mn, [operand(t, vvvv) for t in toks if not t.startswith("{") or "1to" in t]


def fmt_w(ws):
    """A width as a function of the vector length (LL 0, 1, 2 -> 128, 256, 512)."""
    vals = [ws.get(L) for L in (0, 1, 2)]
    got = [(L, w) for L, w in zip((128, 256, 512), vals) if w is not None]
    if not got:
        return "-"
    if all(w == got[0][1] for _, w in got):
        return str(got[0][1]) if got[0][1] else ""
    for name, div in (("x", 1), ("x2", 2), ("x4", 4), ("x8", 8)):
        if all(w == L // div or (w == 128 and L // div < 128) for L, w in got):
            return name
    return "?" + "/".join(str(w) for _, w in got)


def main(path):
    data = load(path)
    forms = collections.OrderedDict()
    contexts = sorted({(k[0], k[7], k[1], k[3]) for k, r in data.items() if ok(r) or ok(r, "objdump")})
    for mp, opcode, pp, W in contexts:
        # Group members: the mnemonic changes with ModRM.reg.
        names = collections.defaultdict(set)
        for reg in range(8):
            for L in range(3):
                for rm in ("reg", "mem"):
                    for v in (5, 0):
                        d = describe(data, (mp, pp, L, W, 0, 0, 0, opcode, reg, rm, v))
                        if d:
                            names[reg].add(d[0])
        group = len({frozenset(s) for s in names.values()}) > 1 or (names and 2 not in names)
        for reg in (range(8) if group else [2]):
            per = collections.defaultdict(dict)  # (mnemonic, rmkind) -> L -> ops
            vvvv_used = {}
            for L in range(3):
                for rm in ("reg", "mem", "sib"):
                    d5 = describe(data, (mp, pp, L, W, 0, 0, 0, opcode, reg, rm, 5))
                    d0 = describe(data, (mp, pp, L, W, 0, 0, 0, opcode, reg, rm, 0))
                    d = d5 or d0
                    if not d:
                        continue
                    kind = "reg" if rm == "reg" else "mem"
                    if rm == "sib" and not any(o[0] == "MV" for o in d[1]):
                        continue
                    per[(d[0], kind)][L] = d[1]
                    vvvv_used[(d[0], kind)] = d5 is not None and any(o[0] in ("H", "KV") for o in d5[1])
            mnems = sorted({m for m, _ in per})
            for m in mnems:
                regs, mems = per.get((m, "reg"), {}), per.get((m, "mem"), {})
                Ls = sorted(set(regs) | set(mems))
                n_ops = max(len(o) for o in list(regs.values()) + list(mems.values()))
                letters = []
                for i in range(n_ops):
                    rl = {L: o[i] for L, o in regs.items() if i < len(o)}
                    ml = {L: o[i] for L, o in mems.items() if i < len(o)}
                    lr = {o[0] for o in rl.values()}
                    lm = {o[0] for o in ml.values()}
                    if lm & {"M", "MV"} and lr == {"W"}:
                        letter = "W"
                    elif lm & {"M", "MV"} and lr == {"E"}:
                        letter = "E"
                    elif lm & {"M", "MV"} and not rl:
                        letter = lm.pop()
                    elif lr == {"W"} and not ml:
                        letter = "U"
                    elif lr == {"E"} and not ml:
                        letter = "R"
                    else:
                        letter = "/".join(sorted(lr | lm))
                    regw = fmt_w({L: o[1] for L, o in list(rl.items()) + list(ml.items()) if o[0] != "M"})
                    memw = fmt_w({L: o[2] for L, o in ml.items() if o[0] in ("M", "MV")})
                    letters.append(letter + ("" if regw in ("-", "") else regw) +
                                   ("" if memw in ("-", "") else "/m" + memw))
                # N of disp8*N at each length.
                nvals = {L: next((o[3] for o in ops if o[3] is not None), None) for L, ops in mems.items()}
                # EVEX.b with memory: the broadcast element and N; with registers: rounding or SAE.
                bc, bcN, rnd = None, {}, set()
                for L in range(4):
                    dm = describe(data, (mp, pp, L, W, 1, 0, 0, opcode, reg, "mem", 5)) or describe(
                        data, (mp, pp, L, W, 1, 0, 0, opcode, reg, "mem", 0)) or describe(
                        data, (mp, pp, L, W, 1, 0, 0, opcode, reg, "sib", 5)) or describe(
                        data, (mp, pp, L, W, 1, 0, 0, opcode, reg, "sib", 0))
                    if dm and dm[0] == m:
                        for o in dm[1]:
                            if o[0] in ("M", "MV"):
                                bc = o[2]
                                bcN[L] = o[3]
                    for v in (5, 0):
                        rr = data.get((mp, pp, L, W, 1, 0, 0, opcode, reg, "reg", v))
                        if ok(rr) and split_ops(rr["zydis"])[0] == m:
                            t = rr["zydis"]
                            rnd.add(("sae" if "{sae}" in t else re.search(r"\{(r.)-sae\}", t).group(1)
                                     if re.search(r"\{(r.)-sae\}", t) else "?") + str(L))
                # Masks and zeroing, per r/m kind.
                masks = []
                for kind, rms in (("reg", ("reg",)), ("mem", ("mem", "sib"))):
                    if not per.get((m, kind)):
                        continue
                    L = max(per[(m, kind)])
                    can = {}
                    for z in (0, 1):
                        can[z] = any(ok(data.get((mp, pp, L, W, 0, 1, z, opcode, reg, rm, v)))
                                     for rm in rms for v in (5, 0))
                    plain = any(ok(data.get((mp, pp, L, W, 0, 0, 0, opcode, reg, rm, v)))
                                for rm in rms for v in (5, 0))
                    masks.append("%s:%s%s%s" % (kind, "k" if can[0] else "-", "z" if can[1] else "-",
                                                "" if plain else "!k0"))
                # Where the other oracles disagree with Zydis (b = 0, no mask).
                notes = set()
                for L in range(3):
                    for rm in ("reg", "mem", "sib"):
                        for v in (5, 0):
                            r = data.get((mp, pp, L, W, 0, 0, 0, opcode, reg, rm, v))
                            if r is None:
                                continue
                            z, o, l = ok(r), ok(r, "objdump"), ok(r, "llvm")
                            if z != o:
                                notes.add("objdump%s:L%d%s" % ("+" if o else "-", L, rm))
                            if z != l:
                                notes.add("llvm%s:L%d%s" % ("+" if l else "-", L, rm))
                key = (mp, opcode, pp, W, reg if group else -1, m)
                forms[key] = (Ls, letters, nvals, bc, bcN, sorted(rnd), masks,
                              vvvv_used.get((m, "reg"), False) or vvvv_used.get((m, "mem"), False),
                              sorted(notes)[:6])
    if "--rows" in sys.argv:
        print_rows(forms)
        return
    for (mp, opcode, pp, W, reg, m), (Ls, letters, nvals, bc, bcN, rnd, masks, vv, notes) in forms.items():
        print("%-5s %02X %-3s W%d %-3s L%-6s %-18s %-34s N%-12s bc%-4s %-10s %-12s %-18s %s" % (
            MAPS[mp], opcode, PP[pp], W, "/%d" % reg if reg >= 0 else "", "".join(str(L) for L in Ls), m,
            " ".join(letters), ",".join("%s" % nvals.get(L, "-") for L in range(3)),
            bc or "", ",".join(str(bcN.get(L, "-")) for L in range(3)) if bc else "", ",".join(rnd),
            " ".join(masks), " ".join(notes)))


# Letters of the row syntax (engine/vex/forms.h, engine/evex/letters.h) for the widths printed above.
LETTERS = {"Vx": "Vx", "V128": "Vdq", "V256": "Vqq", "V512": "Vzz", "Vx2": "Vh", "Hx": "Hx", "H128": "Hdq",
           "Wx/mx": "Wx", "W128/m8": "Wb", "W128/m16": "Ww", "W128/m32": "Wd", "W128/m64": "Wq",
           "W128/m128": "Wdq", "W256/m256": "Wqq", "Wx2/mx2": "Wh", "W128/mx2": "Wh", "W128/mx4": "Wx4",
           "W128/mx8": "Wx8", "Ux": "Ux", "U128": "Udq", "M/mx": "Mx", "M/m8": "Mb", "M/m16": "Mw",
           "M/m32": "Md", "M/m64": "Mq", "M/m128": "Mdq", "M/m256": "Mqq", "E32/m32": "Ed", "E64/m64": "Eq",
           "E32/m16": "Edw", "E32/m8": "Edb", "G32": "Gd", "G64": "Gq", "R32": "Rd", "R64": "Rq",
           "KR64": "KR", "KU64": "KU", "Ib8": "Ib", "Ux2": "Uh", "Mx2": "Mh"}


def kind_of(m, vexkinds):
    if m in vexkinds:
        return vexkinds[m].replace("KIND_", "")
    for pat, k in (("cvt", "CONVERT"), ("fmadd", "FMA"), ("fmsub", "FMA"), ("fnm", "FMA"), ("fcmadd", "FMA"),
                   ("gather", "GATHER"), ("scatter", "GATHER"), ("compress", "TRANSFER"),
                   ("expand", "TRANSFER"), ("broadcast", "TRANSFER"), ("perm", "SHUFFLE"), ("shuf", "SHUFFLE"),
                   ("unpck", "SHUFFLE"), ("align", "SHUFFLE"), ("insert", "INSERTEXTRACT"),
                   ("extract", "INSERTEXTRACT"), ("vpcmp", "COMPARE"), ("vcmp", "COMPARE"), ("test", "COMPARE"),
                   ("fpclass", "COMPARE"), ("min", "MINMAX"), ("max", "MINMAX"), ("ternlog", "LOGIC"),
                   ("and", "LOGIC"), ("vpor", "LOGIC"), ("xor", "LOGIC"), ("vpro", "SHIFT"), ("vpsh", "SHIFT"),
                   ("vps", "SHIFT"), ("rndscale", "ROUNDING"), ("blendm", "BLEND"), ("mov", "TRANSFER"),
                   ("aes", "CRYPTO"), ("gf2p8", "CRYPTO"), ("clmul", "CRYPTO"), ("dp", "DOTPRODUCT")):
        if pat in m:
            return k
    return "ARITH"


def tuple_of(nvals, bc, memw):
    ns = [nvals.get(L) for L in range(3)]
    got = [n for n in ns if n is not None]
    if not got:
        return "kNoTuple"

    def fits(vals):
        return all(n is None or n == v for n, v in zip(ns, vals))

    if bc:
        for name, vals in (("FV", [16, 32, 64]), ("HV", [8, 16, 32]), ("QV", [4, 8, 16])):
            if fits(vals):
                return "%s%d" % (name, bc)
        return "?bc%s" % ns
    for name, vals in (("FVM", [16, 32, 64]), ("HVM", [8, 16, 32]), ("QVM", [4, 8, 16]), ("OVM", [2, 4, 8]),
                       ("DUP", [8, 32, 64])):
        if fits(vals) and len(set(got)) > 1:
            return name
    if all(n == got[0] for n in got):
        if memw and memw != got[0] * 8:
            return "M128" if got[0] == 16 else "?N%d" % got[0]
        return "T1S%d" % (got[0] * 8)
    return "?%s" % ns


def print_rows(forms):
    vexkinds = {}
    for line in open(sys.argv[sys.argv.index("--rows") + 1]):
        m, k = line.split()
        vexkinds[m] = k
    for (mp, opcode, pp, W, reg, m), (Ls, letters, nvals, bc, bcN, rnd, masks, vv, notes) in forms.items():
        lens = {(0, 1, 2): "LxZ", (0,): "L128", (2,): "L512", (1, 2): "L256 | L512", (0, 1): "Lx"}.get(
            tuple(Ls), "?L%s" % Ls)
        ops = []
        memw = None
        for t in letters:
            ops.append(LETTERS.get(t, "?" + t))
            if "/m" in t:
                w = t.split("/m")[1]
                memw = int(w) if w.isdigit() else None
        allows = []
        if any(":k" in x for x in masks):
            allows.append("kMask")
        if any(":kz" in x or ":-z" in x for x in masks):
            allows.append("kZeroing")
        if any("!k0" in x for x in masks):
            allows.append("kMaskRequired")
        if bc:
            allows.append("kBroadcast")
        if any(x.startswith("r") for x in rnd):
            allows.append("kRounding")
        elif any(x.startswith("sae") for x in rnd):
            allows.append("kSae")
        print("    E(%s, 0x%02X, %s, W%d, %s, \"%s \", {%s}, KIND_%s, %s, %s%s),%s" % (
            MAPS[mp], opcode, PP[pp], W, lens, m, ", ".join(ops), kind_of(m, vexkinds), tuple_of(nvals, bc, memw),
            " | ".join(allows) or "0", ", %d" % reg if reg >= 0 else "",
            ("  // " + " ".join(masks) + " " + ",".join(rnd)) if "?" in " ".join(ops) or True else ""))


if __name__ == "__main__":
    main(sys.argv[1])
