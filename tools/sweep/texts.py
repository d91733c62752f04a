#!/usr/bin/env python3
"""Compares the decoder's operand texts with objdump's over the lines that `x86dec-sweep --texts` writes.

  x86dec-sweep --modern --texts /tmp/texts.tsv FILE...
  texts.py /tmp/texts.tsv [--top N] [--kind TEXT] [--examples N]

For each instruction that starts where objdump's does with its length, both texts are read into operands
and compared after the differences of notation only are taken away:
  - numbers: "30h", "0x30", leading zeros, upper or lower case; a displacement as a signed value modulo
    the address size; a branch target or a RIP-relative address as the absolute address (objdump's comment);
  - blanks, case, objdump's symbol names and comments;
  - size keywords: "xmmword"/"dqword"/"oword" are one; a keyword that only one side writes is not compared
    (two keywords that differ are a difference);
  - a segment that only one side writes ("nop word ptr cs:[...]", the GS override that the decoder's
    default text leaves out); two segments that differ are a difference;
  - "BCST" and "{1toN}" (N is compared when both write it), the place of {k}, {z}, {sae} and {rn-sae};
  - "*1" scales and objdump's riz; "st" for st(0); r8b..r15b as r8L..r15L;
  - the predicate that objdump writes into the mnemonic (vcmpltps, vpcmpnltub, vpcomgeb, pclmullqhqdq)
    and the decoder as the last immediate;
  - the operands that objdump writes for the string instructions (the decoder writes "stosq" without
    them), when they are the implicit ones (es:[rdi], ds:[rsi], the accumulator of the suffix's size).
Everything else counts as a difference: registers, sizes both write, displacements, immediates, targets,
the number and the order of the operands. The mnemonic is not part of the comparison (the sweep itself
compares those of VEX, EVEX and the newer legacy-encoded instructions); mnemonic pairs that differ are
counted apart.

Prints, per file and encoding (legacy, vex, evex, xop), the instructions compared and how many agree; then
the kinds of difference, most frequent first, each with an example ("bytes | ours | objdump"); --kind
keeps the kinds whose name contains TEXT and --examples N prints N examples of each.
"""
import collections
import re
import sys

PREFIX_WORDS = {
    "{vex}", "{vex3}", "{evex}", "bnd", "notrack", "lock", "rep", "repz", "repnz", "repe", "repne", "data16",
    "data32", "addr16", "addr32", "cs", "ds", "ss", "es", "fs", "gs", "xacquire", "xrelease", "rex", "rex64",
}

SIZES = {"byte": "byte", "word": "word", "dword": "dword", "qword": "qword", "tbyte": "tbyte",
         "xmmword": "xmmword", "dqword": "xmmword", "oword": "xmmword", "ymmword": "ymmword",
         "zmmword": "zmmword", "fword": "fword"}

# Predicates that objdump writes into the mnemonic and the decoder as an immediate.
VCMP = ["eq", "lt", "le", "unord", "neq", "nlt", "nle", "ord", "eq_uq", "nge", "ngt", "false", "neq_oq", "ge",
        "gt", "true", "eq_os", "lt_oq", "le_oq", "unord_s", "neq_us", "nlt_uq", "nle_uq", "ord_s", "eq_us",
        "nge_uq", "ngt_uq", "false_os", "neq_os", "ge_oq", "gt_oq", "true_us"]
PREDICATES = [
    ("vcmp", {p: i for i, p in enumerate(VCMP)}),
    ("cmp", {p: i for i, p in enumerate(VCMP[:8])}),
    ("vpcmp", {p: i for i, p in enumerate(["eq", "lt", "le", "false", "neq", "nlt", "nle", "true"])}),
    ("vpcom", {p: i for i, p in enumerate(["lt", "le", "gt", "ge", "eq", "neq", "false", "true"])}),
    ("pclmul", {"lqlq": 0x00, "hqlq": 0x01, "lqhq": 0x10, "hqhq": 0x11}),
    ("vpclmul", {"lqlq": 0x00, "hqlq": 0x01, "lqhq": 0x10, "hqhq": 0x11}),
]

STRING_OPS = {"movs", "stos", "lods", "scas", "cmps", "ins", "outs"}
STRING_SIZES = {"b": "byte", "w": "word", "d": "dword", "q": "qword"}
ACCUMULATORS = {"byte": "al", "word": "ax", "dword": "eax", "qword": "rax"}

BRANCHES = re.compile(r"^(j\w+|call|loop\w*|xbegin)$")
MARK = re.compile(r"\{[^}]*\}")


class Unparsed(Exception):
    pass


def split_text(text, objdump):
    """(mnemonic, [operand texts], comment target or None) of one text."""
    target = None
    if objdump:
        m = re.search(r"\s+#\s*(?:0x)?([0-9a-f]+)(?:\s+<[^>]*>)?\s*$", text)
        if m:
            target = int(m.group(1), 16)
            text = text[:m.start()]
        text = re.sub(r"\s*<[^>]*>\s*$", "", text)
    words = text.strip().split(None, 1)
    while words and (words[0] in PREFIX_WORDS or words[0].startswith("rex.")) and len(words) > 1:
        words = words[1].split(None, 1)
    if not words:
        return "", [], target
    mnemonic = words[0]
    rest = words[1] if len(words) > 1 else ""
    operands = [o.strip() for o in (rest.split(",") if objdump else rest.split(", "))] if rest.strip() else []
    return mnemonic, operands, target


def number(token, objdump):
    """The value of a number token, or None."""
    if objdump:
        m = re.fullmatch(r"(-?)0x([0-9a-f]+)", token)
        if m:
            v = int(m.group(2), 16)
            return -v if m.group(1) else v
        if re.fullmatch(r"-?[0-9]+", token):
            return int(token)
        return None
    m = re.fullmatch(r"(-?)([0-9A-F]+)h", token)
    if m:
        v = int(m.group(2), 16)
        return -v if m.group(1) else v
    if re.fullmatch(r"-?[0-9]+", token):
        return int(token)
    return None


def register(token):
    t = token.lower()
    if t == "st":
        return "st(0)"
    m = re.fullmatch(r"st\(?([0-7])\)?", t)
    if m:
        return "st(%s)" % m.group(1)
    m = re.fullmatch(r"r(\d+)b", t)
    if m:
        return "r%sl" % m.group(1)
    return t


REG32 = re.compile(r"^(e[a-z]{2}|r\d+d|eip)$")
REG16 = re.compile(r"^([a-d]x|[sd]i|[sb]p|r\d+w)$")


class Mem:
    __slots__ = ("size", "bcst", "n", "seg", "base", "index", "scale", "disp", "asize", "rip")

    def key(self):
        return (self.base, self.index, self.scale, self.disp)


def memory(op, objdump, mode, target, address, length):
    """A memory operand (Mem), or None when `op` is not one."""
    low = op
    size = None
    bcst = False
    m = re.match(r"^(\w+)\s+(ptr|bcst)\s+", low, re.I)
    if m:
        size = SIZES.get(m.group(1).lower())
        if size is None:
            raise Unparsed("size keyword " + m.group(1))
        bcst = m.group(2).lower() == "bcst"
        low = low[m.end():]
    seg = None
    m = re.match(r"^([cdefgs]s):", low)
    if m:
        seg = m.group(1)
        low = low[m.end():]
    n = None
    m = re.search(r"\{1to(\d+)\}", low)
    if m:
        bcst = True
        n = int(m.group(1))
        low = low[:m.start()] + low[m.end():]
    low = low.strip()
    if low.startswith("[") and low.endswith("]"):
        inner = low[1:-1]
    elif seg and objdump and number(low, True) is not None:
        inner = low  # objdump's "ds:0x1234"
    elif size is not None:
        raise Unparsed("memory " + op)
    else:
        return None
    r = Mem()
    r.size, r.bcst, r.n, r.seg = size, bcst, n, seg
    r.base = r.index = None
    r.scale = 1
    r.disp = 0
    r.rip = False
    terms = re.findall(r"[+-]?[^+-]+", inner)
    for t in terms:
        sign = -1 if t.startswith("-") else 1
        t = t.lstrip("+-").strip()
        v = number(t, objdump)
        if v is not None:
            r.disp += sign * v
            continue
        m = re.fullmatch(r"(\w+)\*(\d)", t)
        if m:
            reg, scale = register(m.group(1)), int(m.group(2))
            if reg in ("riz", "eiz"):
                continue
            if r.index is not None:
                raise Unparsed("two indexes " + op)
            r.index, r.scale = reg, scale
            continue
        reg = register(t)
        if not re.fullmatch(r"[a-z][a-z0-9]*", reg) or sign < 0:
            raise Unparsed("address " + op)
        if reg in ("riz", "eiz"):
            continue
        if reg in ("rip", "eip"):
            r.rip = True
            continue
        if r.base is None:
            r.base = reg
        elif r.index is None:
            r.index = reg
        else:
            raise Unparsed("three registers " + op)
    regs = [x for x in (r.base, r.index) if x]
    if r.rip:
        # The decoder writes the target of a RIP-relative operand; objdump writes rip+disp and the target in
        # its comment.
        r.base = None
        r.disp = target if target is not None else address + length + r.disp
        r.asize = 64
    elif any(REG32.match(x) for x in regs):
        r.asize = 32
    elif any(REG16.match(x) for x in regs):
        r.asize = 16
    else:
        r.asize = mode
    r.disp %= 1 << r.asize
    return r


def operand(op, objdump, mode, mnemonic, target, address, length):
    """('mem', Mem) | ('imm', value) | ('reg', name) | ('other', text)."""
    mem = memory(op, objdump, mode, target, address, length)
    if mem is not None:
        return ("mem", mem)
    if objdump and BRANCHES.match(mnemonic) and re.fullmatch(r"[0-9a-f]+", op):
        return ("imm", int(op, 16))  # objdump's branch target: bare hexadecimal digits
    v = number(op, objdump)
    if v is not None:
        return ("imm", v)
    if re.fullmatch(r"[A-Za-z][A-Za-z0-9()]*", op):
        return ("reg", register(op))
    return ("other", op.lower().replace(" ", ""))


def parse(text, objdump, mode, address, length):
    """(mnemonic, operands, marks) of one text."""
    mnemonic, ops, target = split_text(text, objdump)
    marks = []
    clean = []
    for op in ops:
        found = [x for x in MARK.findall(op) if not x.startswith("{1to")]
        marks.extend(found)
        for x in found:
            op = op.replace(x, "")
        op = op.strip()
        if op:
            clean.append(operand(op, objdump, mode, mnemonic, target, address, length))
    return mnemonic, clean, sorted(marks)


def show(o):
    kind, v = o
    if kind == "mem":
        parts = [v.base or "", v.index or "", str(v.scale), "%x" % v.disp]
        return "%s%s %s[%s]%s" % (v.size or "?", " bcst" if v.bcst else "", (v.seg + ":") if v.seg else "",
                                   ",".join(parts), "{1to%d}" % v.n if v.n else "")
    if kind == "imm":
        return "%x" % v
    return v


def predicate(om, um, uops):
    """When objdump's mnemonic om carries the predicate that the decoder's um has as its last immediate:
    (the predicate's value, the decoder's immediate)."""
    if om == um or not uops or uops[-1][0] != "imm":
        return None
    for family, table in PREDICATES:
        if om.startswith(family) and um.startswith(family):
            rest = um[len(family):]
            for p, value in table.items():
                if om == family + p + rest:
                    return value, uops[-1][1]
    return None


def string_implicit(om, um, oops):
    """Whether objdump's operands of a string instruction are its implicit ones, in the decoder's short
    form um ("stosq")."""
    if om not in STRING_OPS or not um.startswith(om) or len(um) != len(om) + 1:
        return False
    size = STRING_SIZES.get(um[-1])
    for kind, v in oops:
        if kind == "reg":
            if v not in (ACCUMULATORS.get(size), "dx"):
                return False
        elif kind == "mem":
            if v.size not in (None, size) or v.index or v.disp:
                return False
            if v.base and v.base[-2:] == "di":
                if v.seg not in (None, "es"):
                    return False
            elif v.base and v.base[-2:] == "si":
                if v.seg not in (None, "ds"):
                    return False
            else:
                return False
        else:
            return False
    return True


def compare_operands(a, b, notes):
    """None when operand a (ours) and b (objdump's) agree, else the kind of difference."""
    if a[0] != b[0]:
        return "%s vs %s" % (a[0], b[0])
    if a[0] == "mem":
        x, y = a[1], b[1]
        if x.size and y.size and x.size != y.size:
            return "size keyword"
        if (x.size is None) != (y.size is None):
            notes["size keyword written by %s only" % ("ours" if x.size else "objdump")] += 1
        if x.seg and y.seg and x.seg != y.seg:
            return "segment"
        if (x.seg is None) != (y.seg is None):
            s = x.seg or y.seg
            notes["segment %s written by %s only" % (s, "ours" if x.seg else "objdump")] += 1
        if x.bcst != y.bcst:
            return "broadcast"
        if x.n and y.n and x.n != y.n:
            return "broadcast count"
        if x.key() != y.key():
            if (x.base, x.index, x.scale) != (y.base, y.index, y.scale):
                if x.base is None and y.base is None and x.index and x.index == y.index:
                    return "index/scale"
                return "address registers"
            return "displacement"
        return None
    if a[0] == "imm":
        if a[1] == b[1]:
            return None
        return "immediate/target"
    if a[1] == b[1]:
        return None
    return "register" if a[0] == "reg" else "other"


def compare(ours, theirs, mode, address, length, notes):
    """(kind of difference or None, mnemonic pair or None)."""
    try:
        um, uops, umarks = parse(ours, False, mode, address, length)
        om, oops, omarks = parse(theirs, True, mode, address, length)
    except Unparsed as e:
        return "unparsed: " + str(e).split(" ")[0], None
    pair = None if um == om else (um, om)
    p = predicate(om, um, uops)
    if p is None and pair and predicate(om, um, [("imm", 0)]) is not None:
        return "predicate in objdump's mnemonic, none in ours", pair
    if p is not None:
        if p[0] != p[1]:
            return "predicate", pair
        uops = uops[:-1]
        notes["predicate in objdump's mnemonic"] += 1
        pair = None
    if not uops and oops and string_implicit(om, um, oops):
        notes["implicit operands of a string instruction written by objdump"] += 1
        oops = []
    if len(uops) != len(oops):
        return "operand count %d vs %d" % (len(uops), len(oops)), pair
    if umarks != omarks:
        return "marks", pair
    for i, (a, b) in enumerate(zip(uops, oops)):
        d = compare_operands(a, b, notes)
        if d:
            return "operand %d: %s" % (i + 1, d), pair
    return None, pair


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        sys.exit(__doc__)
    top = int(args[args.index("--top") + 1]) if "--top" in args else 40
    only = args[args.index("--kind") + 1] if "--kind" in args else None
    examples = int(args[args.index("--examples") + 1]) if "--examples" in args else 1
    totals = collections.OrderedDict()
    kinds = collections.Counter()
    kind_examples = collections.defaultdict(list)
    kind_files = collections.defaultdict(collections.Counter)
    notes = collections.Counter()
    pairs = collections.Counter()
    for line in open(args[0]):
        path, mode, address, encoding, hexbytes, ours, theirs = line.rstrip("\n").split("\t")
        mode = int(mode)
        t = totals.setdefault((path, encoding), [0, 0])
        t[0] += 1
        kind, pair = compare(ours.rstrip(), theirs, mode, int(address, 16), len(hexbytes) // 2, notes)
        if pair:
            pairs[pair] += 1
        if kind is None:
            t[1] += 1
            continue
        om = split_text(theirs, True)[0]
        key = "%s: %s [%s]" % (encoding if encoding == "legacy" else "vector", kind, om)
        kinds[key] += 1
        kind_files[key][path] += 1
        example = "%s | %s | %s" % (hexbytes, ours.rstrip(), theirs)
        if len(kind_examples[key]) < examples and example not in kind_examples[key]:
            kind_examples[key].append(example)
    print("%-45s %-7s %10s %10s %9s" % ("file", "enc", "compared", "agree", "%"))
    sums = collections.defaultdict(lambda: [0, 0])
    for (path, encoding), (n, agree) in totals.items():
        print("%-45s %-7s %10d %10d %9.4f" % (path, encoding, n, agree, 100.0 * agree / n))
        group = "legacy" if encoding == "legacy" else "vex/evex/xop"
        sums[group][0] += n
        sums[group][1] += agree
    for group, (n, agree) in sums.items():
        print("%-45s %-7s %10d %10d %9.4f" % ("all", group, n, agree, 100.0 * agree / n))
    print("\nnotation differences taken away:")
    for k, n in notes.most_common():
        print("  %9d  %s" % (n, k))
    print("\nkinds of difference:")
    shown = 0
    for k, n in kinds.most_common():
        if only and only not in k:
            continue
        if shown == top:
            break
        shown += 1
        print("  %7d  %s  (%s)" % (n, k, ", ".join("%s %d" % f for f in kind_files[k].most_common())))
        for e in kind_examples[k]:
            print("             %s" % e)
    print("\nmnemonics that differ (ours, objdump's), not counted above:")
    for (u, o), n in pairs.most_common(top):
        print("  %7d  %-14s %s" % (n, u, o))


if __name__ == "__main__":
    main()
