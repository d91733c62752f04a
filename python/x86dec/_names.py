"""Names for the record's codes: instruction sets and kinds, branch kinds, flag effects, prefix states,
segments, registers, and the fields of the vector prefix."""

from . import _abi as c

SETS = (
    (c.SET_GENERAL, "general"),
    (c.SET_X87, "x87"),
    (c.SET_MMX, "mmx"),
    (c.SET_SSE, "sse"),
    (c.SET_SSE2, "sse2"),
    (c.SET_SSE3, "sse3"),
    (c.SET_SSSE3, "ssse3"),
    (c.SET_SSE41, "sse41"),
    (c.SET_SSE42, "sse42"),
    (c.SET_SYSTEM, "system"),
    (c.SET_VMX, "vmx"),
    (c.SET_UNDOCUMENTED, "undocumented"),
    (c.SET_AMD, "amd"),
    (c.SET_AVX, "avx"),
    (c.SET_AES, "aes"),
    (c.SET_CLMUL, "clmul"),
)

# Every KIND_* constant of _abi, by value: KIND_ARITH -> "arith".
KINDS = {value: name[5:].lower() for name, value in vars(c).items() if name.startswith("KIND_")}

# BRANCH_JO -> "jo", BRANCH_JNO -> "jno", ... BRANCH_CALL -> "call"; BRANCH_NONE has no name.
BRANCHES = {
    value: name[7:].lower() for name, value in vars(c).items() if name.startswith("BRANCH_") and value != 0
}

FLAG_NAMES = ("OF", "SF", "ZF", "AF", "PF", "CF", "TF", "IF", "DF", "NT", "RF")
EFFECTS = (
    (c.FX_TESTED, "tested"),
    (c.FX_MODIFIED, "modified"),
    (c.FX_RESET, "reset"),
    (c.FX_SET, "set"),
    (c.FX_UNDEFINED, "undefined"),
    (c.FX_RESTORED, "restored"),
)

PREFIX_STATES = {
    c.PFX_USED: "used",
    c.PFX_SEEN: "seen",
    c.PFX_IGNORED: "ignored",
    c.PFX_MANDATORY: "mandatory",
}

SEGMENTS = {c.SEG_ES: "es", c.SEG_DS: "ds", c.SEG_FS: "fs", c.SEG_GS: "gs", c.SEG_CS: "cs", c.SEG_SS: "ss"}

ROUNDINGS = {
    c.ROUNDING_RN_SAE: "rn-sae",
    c.ROUNDING_RD_SAE: "rd-sae",
    c.ROUNDING_RU_SAE: "ru-sae",
    c.ROUNDING_RZ_SAE: "rz-sae",
    c.ROUNDING_SAE: "sae",
}

ENCODINGS = {c.ENCODING_LEGACY: "legacy", c.ENCODING_VEX: "vex", c.ENCODING_EVEX: "evex", c.ENCODING_XOP: "xop"}


def bit_names(value, table):
    """The names of the bits of `value` that `table` ((bit, name), ...) knows, in table order."""
    return tuple(name for bit, name in table if value & bit)


def effect_names(value):
    return bit_names(value, EFFECTS)


# ---- Registers ------------------------------------------------------------------------------------------
_GENERAL64 = ("rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi") + tuple(f"r{n}" for n in range(8, 16))
_GENERAL32 = ("eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi") + tuple(f"r{n}d" for n in range(8, 16))
_GENERAL16 = ("ax", "cx", "dx", "bx", "sp", "bp", "si", "di") + tuple(f"r{n}w" for n in range(8, 16))
_GENERAL8 = ("al", "cl", "dl", "bl", "spl", "bpl", "sil", "dil") + tuple(f"r{n}b" for n in range(8, 16))
_GENERAL8_HIGH = ("ah", "ch", "dh", "bh")
_GENERAL = {64: _GENERAL64, 32: _GENERAL32, 16: _GENERAL16, 8: _GENERAL8}
_VECTOR_PREFIX = {256: "ymm", 512: "zmm"}  # any other size: xmm
# Classes whose register n has one name whatever the size (registers 0..15 only).
_FIXED_NAMES = {
    c.REGCLASS_MMX: tuple(f"mm{n}" for n in range(8)),
    c.REGCLASS_X87: tuple(f"st{n}" for n in range(8)),
    c.REGCLASS_CR: tuple(f"cr{n}" for n in range(16)),
    c.REGCLASS_DR: tuple(f"dr{n}" for n in range(16)),
    c.REGCLASS_DESCRIPTOR: ("gdtr", "ldtr", "idtr", "tr"),
    c.REGCLASS_SEGMENT: ("es", "cs", "ss", "ds", "fs", "gs"),
}
# REGCLASS_SPECIAL: bit 0 the flags, bit 1 the SSE control/status register, bits 8-15 the opmask
# registers; with REG_HIGH16, bits 0-7 the tile registers.
_SPECIAL = ("flags", "mxcsr", None, None, None, None, None, None) + tuple(f"k{n}" for n in range(8))
_SPECIAL_HIGH16 = tuple(f"tmm{n}" for n in range(8))


def _pick(names, n):
    return names[n] if n < len(names) else None


def register_name(regclass, number, size=0, position=0, default_size=64):
    """The name of register `number` (0..31) of `regclass` (one REGCLASS_* value), for an operand of
    `size` bits; `position` 1 is the high byte of ax..bx. None when the register has no name."""
    high16 = number >= 16
    n = number & 15
    if regclass == c.REGCLASS_SSE:
        return f"{_VECTOR_PREFIX.get(size, 'xmm')}{number}"
    if regclass == c.REGCLASS_SPECIAL:
        return _pick(_SPECIAL_HIGH16 if high16 else _SPECIAL, n)
    if high16:
        if regclass == c.REGCLASS_GENERAL:  # r16..r31 (APX)
            return f"r{number}" + {8: "b", 16: "w", 32: "d"}.get(size or default_size, "")
        return None
    if regclass == c.REGCLASS_GENERAL:
        if size == 8 and position == 1:
            return _pick(_GENERAL8_HIGH, n)
        return _GENERAL.get(size, _GENERAL[default_size])[n]
    return _pick(_FIXED_NAMES.get(regclass, ()), n)


_CLASSES = (
    c.REGCLASS_MMX,
    c.REGCLASS_GENERAL,
    c.REGCLASS_X87,
    c.REGCLASS_SSE,
    c.REGCLASS_CR,
    c.REGCLASS_DR,
    c.REGCLASS_SPECIAL,
    c.REGCLASS_DESCRIPTOR,
    c.REGCLASS_SEGMENT,
)


def registers(value, size=0, position=0, default_size=64):
    """Names of the registers that a Kind or ImplicitRegs value names (class bits + register bits, and
    REG_HIGH16 for registers 16..31). Bits without a name are left out."""
    bits = value & c.REG_BITS
    if not bits:
        return ()
    base = 16 if value & c.REG_HIGH16 else 0
    names = []
    for regclass in _CLASSES:
        if value & regclass:
            for bit in range(16):
                if bits >> bit & 1:
                    name = register_name(regclass, base + bit, size, position, default_size)
                    if name is not None:
                        names.append(name)
    return tuple(names)


def address_register(bit_value, address_size):
    """The general register of a MemoryInfo Base or Index register bit, at the address size."""
    if not bit_value or bit_value & (bit_value - 1):
        return None
    return _GENERAL.get(address_size, _GENERAL64)[bit_value.bit_length() - 1]


# ---- The vector prefix: PrefixInfo.Reserved ------------------------------------------------------------
def vector_field(reserved, name):
    """One field of PrefixInfo.Reserved by its header name ("MASK" reads VECTOR_MASK_SHIFT/_MASK)."""
    shift, mask = c.VECTOR_FIELDS[name]
    return reserved >> shift & mask


def vector_encoding(reserved):
    return vector_field(reserved, "ENCODING")


def vector_length(reserved):
    return 128 << vector_field(reserved, "LENGTH")


def vector_w(reserved):
    return vector_field(reserved, "W")


def vector_vvvv(reserved):
    """The register number vvvv names, or None when it names no operand."""
    return vector_field(reserved, "VVVV") if vector_field(reserved, "VVVV_USED") else None


def vector_mask(reserved):
    """The opmask register ("k1".."k7"), None without masking."""
    k = vector_field(reserved, "MASK")
    return f"k{k}" if k else None


def vector_zeroing(reserved):
    return bool(vector_field(reserved, "ZEROING"))


def vector_broadcast(reserved):
    """N of an embedded {1toN} broadcast, None without one."""
    return 1 << vector_field(reserved, "BROADCAST_LOG2") if vector_field(reserved, "BROADCAST") else None


def vector_rounding(reserved):
    return ROUNDINGS.get(vector_field(reserved, "ROUNDING"))


def vector_map(reserved):
    return vector_field(reserved, "MAP")
