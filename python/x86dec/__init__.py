"""x86dec: an x86 instruction decoder for 16-, 32- and 64-bit code.

    >>> import x86dec
    >>> for ins in x86dec.disasm(bytes.fromhex("4889c8c3"), address=0x1000):
    ...     print(hex(ins.address), ins.text)
    0x1000 mov rax, rcx
    0x1003 ret

`disasm` sweeps a buffer linearly and yields one `Instruction` per instruction; `decode` decodes one.
The package is pure Python over the decoder's C interface (ctypes); the shared library ships inside it.
"""

import array
import ctypes
import re
import struct
from collections import namedtuple
from itertools import accumulate, chain, repeat
from operator import itemgetter

from . import _abi, _names
from ._abi import DecodeRecord

__all__ = [
    "disasm",
    "decode",
    "Instruction",
    "Operand",
    "Memory",
    "Prefixes",
    "Rex",
    "Category",
    "Layout",
    "version",
    "feature_summary",
]

_MASK64 = (1 << 64) - 1
_SYNTAXES = {
    "intel": _abi.SYNTAX_INTEL,
    "short": _abi.SYNTAX_INTEL_SHORT,
    "bare": _abi.SYNTAX_INTEL_BARE,
    "att": _abi.SYNTAX_ATT,
}
_NUMBERS = {"h": _abi.NUMBER_SUFFIX_H, "0x": _abi.NUMBER_PREFIX_0X}
_MODES = (16, 32, 64)

# A sweep decodes in batches: a small first one, so that taking a few instructions is quick, then larger
# ones up to the last size, which keeps a batch's records within the processor's caches.
_FIRST_BATCH = 16
_LAST_BATCH = 512


def version():
    """The decoder's version and revision: ("4.1", "172")."""
    return _abi.EngineVersion().decode(), _abi.EngineRevision().decode()


# ---- Arguments -------------------------------------------------------------------------------------------
class _PyBuffer(ctypes.Structure):
    """Python's Py_buffer, through which the address of a buffer's bytes is read."""

    _fields_ = [
        ("buf", ctypes.c_void_p),
        ("obj", ctypes.c_void_p),
        ("len", ctypes.c_ssize_t),
        ("itemsize", ctypes.c_ssize_t),
        ("readonly", ctypes.c_int),
        ("ndim", ctypes.c_int),
        ("format", ctypes.c_char_p),
        ("shape", ctypes.c_void_p),
        ("strides", ctypes.c_void_p),
        ("suboffsets", ctypes.c_void_p),
        ("internal", ctypes.c_void_p),
    ]


_GetBuffer = ctypes.pythonapi.PyObject_GetBuffer
_GetBuffer.argtypes = (ctypes.py_object, ctypes.POINTER(_PyBuffer), ctypes.c_int)
_GetBuffer.restype = ctypes.c_int
_ReleaseBuffer = ctypes.pythonapi.PyBuffer_Release
_ReleaseBuffer.argtypes = (ctypes.POINTER(_PyBuffer),)
_ReleaseBuffer.restype = None


def _code_view(code):
    """A one-dimensional byte view of `code` (bytes, bytearray, memoryview, mmap, array, ...) and the
    address of its first byte: the decoder reads the caller's memory in place, read-only buffers too. Only
    a view with gaps between its items (a strided slice) is copied, as the decoder needs the bytes in one
    piece. The view pins the buffer (a bytearray cannot be resized, an mmap not closed) until released."""
    if isinstance(code, str):
        raise TypeError("code must be a bytes-like object, not str (use bytes.fromhex for hex text)")
    try:
        view = memoryview(code)
    except TypeError:
        raise TypeError(f"code must be a bytes-like object, not {type(code).__name__}") from None
    if not view.c_contiguous:
        view = memoryview(view.tobytes())
    if view.ndim != 1 or view.format != "B":
        view = view.cast("B")
    buffer = _PyBuffer()
    _GetBuffer(view, ctypes.byref(buffer), 0)  # PyBUF_SIMPLE: the bytes in one piece
    address = buffer.buf or 0
    _ReleaseBuffer(ctypes.byref(buffer))  # the view itself keeps the bytes where they are
    return view, address


def _check_address(address):
    if isinstance(address, bool) or not isinstance(address, int):
        raise TypeError(f"address must be an int, not {type(address).__name__}")
    if not 0 <= address <= _MASK64:
        raise ValueError(f"address must be between 0 and 2**64 - 1, not {address:#x}")
    return address


def _check_mode(mode):
    if isinstance(mode, bool) or not isinstance(mode, int):
        raise TypeError(f"mode must be an int (16, 32 or 64), not {type(mode).__name__}")
    if mode not in _MODES:
        raise ValueError(f"mode must be 16, 32 or 64, not {mode}")
    return mode


def _format_options(syntax, numbers, modern, segments, tab, vendor="intel"):
    try:
        options = _SYNTAXES[syntax]
    except (KeyError, TypeError):
        raise ValueError(f"unknown syntax {syntax!r}: use 'intel', 'short', 'bare' or 'att'") from None
    try:
        options |= _NUMBERS[numbers]
    except (KeyError, TypeError):
        raise ValueError(f"unknown number format {numbers!r}: use 'h' (12h) or '0x' (0x12)") from None
    if vendor not in ("intel", "amd"):
        raise ValueError(f"unknown vendor {vendor!r}: use 'intel' or 'amd'")
    if modern:
        options |= _abi.DECODE_MODERN
        if vendor == "amd":
            options |= _abi.DECODE_AMD
    if segments:
        options |= _abi.SEGMENTS_SHOWN
    if tab:
        options |= _abi.TAB_ON
    return options


# ---- Reading the record ------------------------------------------------------------------------------------
_RECORD_SIZE = ctypes.sizeof(DecodeRecord)
assert array.array("i").itemsize == 4  # the results, int32_t
_INFO = struct.Struct("<II16si12sQQI")  # InstructionInfo
_OPERAND = struct.Struct("<32sIIIIIIIqI")  # OperandInfo with its MemoryInfo
_PREFIXES = struct.Struct("<II18B")  # PrefixInfo: Count, Reserved, 13 states, RexInfo
_TEXT = struct.Struct("<64s")
_RESERVED = struct.Struct("<I")
assert _INFO.size == ctypes.sizeof(_abi.InstructionInfo)
assert _OPERAND.size == ctypes.sizeof(_abi.OperandInfo)
assert _PREFIXES.size == ctypes.sizeof(_abi.PrefixInfo)

_AT_TEXT = DecodeRecord.Text.offset
_AT_INFO = DecodeRecord.Instruction.offset
_AT_MNEMONIC = _AT_INFO + _abi.InstructionInfo.MnemonicText.offset
_AT_OPERANDS = (DecodeRecord.Operand1.offset, DecodeRecord.Operand2.offset, DecodeRecord.Operand3.offset)
_AT_PREFIXES = DecodeRecord.Prefixes.offset
_AT_RESERVED = _AT_PREFIXES + _abi.PrefixInfo.Reserved.offset
_PREFIX_FIELDS = ("lock", "operand_size", "address_size", "repne", "rep", "fs", "ss", "gs", "es", "cs", "ds")

# Fields read alone, where an attribute needs one value and not the whole structure.
_U32 = struct.Struct("<I")
_I32 = struct.Struct("<i")
_U64 = struct.Struct("<Q")
_EFFECTS = struct.Struct("<12s")
_AT_CATEGORY = _AT_INFO + _abi.InstructionInfo.CategoryCode.offset
_AT_OPCODE = _AT_INFO + _abi.InstructionInfo.OpcodeValue.offset
_AT_BRANCH = _AT_INFO + _abi.InstructionInfo.BranchKind.offset
_AT_FLAGS = _AT_INFO + _abi.InstructionInfo.Flags.offset
_AT_TARGET = _AT_INFO + _abi.InstructionInfo.TargetAddress.offset
_AT_IMMEDIATE = _AT_INFO + _abi.InstructionInfo.ImmediateValue.offset
_AT_IMPLICIT = _AT_INFO + _abi.InstructionInfo.ImplicitRegs.offset
# The three operands lie one after the other: their Kinds are read with one struct, their bytes as one key.
assert _AT_OPERANDS[1] - _AT_OPERANDS[0] == _AT_OPERANDS[2] - _AT_OPERANDS[1] == _OPERAND.size
_KINDS = struct.Struct("<I%dxI%dxI" % ((_OPERAND.size - 4,) * 2))
_AT_KINDS = _AT_OPERANDS[0] + _abi.OperandInfo.Kind.offset
_ALL_OPERANDS = struct.Struct("<%ds" % (3 * _OPERAND.size))
_AT_ADDRESS_PREFIX = _AT_PREFIXES + _abi.PrefixInfo.AddressSizePrefix.offset  # the 67 prefix's state

# The values an attribute derives from record fields repeat across real code (the same registers, flag
# effects, prefixes), so each is made once per distinct field value and kept in a cache (cleared when it
# grows past _CACHE_LIMIT entries). Only immutable values are kept; a mutable result (flags' dict, the
# operand list) is a fresh copy every time.
_CACHE_LIMIT = 1 << 16


def _cached(cache, key, make, *args):
    value = cache.get(key)
    if value is None:
        if len(cache) >= _CACHE_LIMIT:
            cache.clear()
        value = cache[key] = make(*args)
    return value


_CATEGORIES = {}
_FLAG_EFFECTS = {}
_IMPLICIT = {}
_OPERANDS = {}
_OPERAND_LISTS = {}
_PREFIX_VALUES = {}


def _text(raw):
    """A NUL-terminated text field as a str."""
    return raw.split(b"\0", 1)[0].decode("latin-1")


Category = namedtuple("Category", "sets kind")
Category.__doc__ = "The instruction sets (names such as 'general', 'sse2') and the kind ('arith', or None)."
Memory = namedtuple("Memory", "base index scale displacement segment")
Memory.__doc__ = """The addressing parts of a memory operand: base and index register names (None when
absent; the base of a RIP-relative operand is 'rip'), scale (0 without an index), displacement and segment."""
Operand = namedtuple("Operand", "text kind relative registers size access memory")
Operand.__doc__ = """One operand: its text ('' for an implicit operand), kind ('register', 'memory' or
'constant'), relative (a relative branch target or a RIP-relative address), the registers it names, its
size in bits, its access ('r', 'w', 'rw' or ''), and for a memory operand its Memory."""
Rex = namedtuple("Rex", "w r x b")
# Where the parts of an instruction lie (offsets from its first byte, sizes in bytes; 0 = absent), as a
# hooking engine or a relocator needs them: the relative branch offset is the first immediate.
Layout = namedtuple(
    "Layout",
    "prefix_count opcode_offset modrm_offset displacement_offset displacement_size immediate_offset "
    "immediate_size immediate2_offset immediate2_size relative_branch rip_relative",
)
_LAYOUT = struct.Struct("<12B")
Prefixes = namedtuple("Prefixes", ("count",) + _PREFIX_FIELDS + ("branch_taken", "branch_not_taken", "rex"))
Prefixes.__doc__ = """The prefixes: count of prefix bytes, then for each legacy prefix how the instruction
used it ('used', 'seen', 'ignored', 'mandatory'; None when absent), the branch hints, and the REX prefix
(a Rex, or None)."""


class _TextColumn:
    """One NUL-terminated text field of every record of a batch, read in one pass of a regular expression:
    for each record, a lookahead takes the field's characters up to its NUL, then the record is skipped
    whole (a fixed repeat of "." that the matcher does at once)."""

    def __init__(self, offset, width):
        self.pattern = re.compile(b"(?s)(?=.{%d}([^\\0]{0,%d})).{%d}" % (offset, width, _RECORD_SIZE))

    def texts(self, records, count):
        text = b"\n".join(self.pattern.findall(records, 0, count * _RECORD_SIZE)).decode("latin-1") + "\n"
        while " \n" in text:
            text = text.replace(" \n", "\n")
        return text.split("\n")[:count]


_MNEMONICS = _TextColumn(_AT_MNEMONIC, 16)


def _c_buffer(array):
    """A bytearray as a C array over the same memory."""
    return (ctypes.c_char * len(array)).from_buffer(array)


class _Batch:
    """One call of DecodeSweep: the bytes its instructions cover (a copy of at most 15 bytes an
    instruction, never the caller's buffer), the runtime address of the first, the records (a bytearray,
    which struct reads quickly) and the results its instructions read from."""

    __slots__ = ("code", "address", "mode", "options", "records", "results", "mnemonics")

    def __init__(self, code, address, mode, options, records, results):
        self.code = code
        self.address = address
        self.mode = mode
        self.options = options
        self.records = records
        self.results = results
        self.mnemonics = None


try:  # the accessor of namedtuple fields, quicker than a property
    from collections import _tuplegetter as _field
except ImportError:  # pragma: no cover

    def _field(index, doc):
        return property(itemgetter(index), doc=doc)


class Instruction(tuple):
    """One decoded instruction. `text`, `address` and `length` are stored; every other attribute is read
    from the decoder's record when asked for. (A tuple underneath, for speed: its items are internal.) An
    instruction keeps its batch of records and the bytes of that batch's instructions, never the buffer it
    was decoded from."""

    __slots__ = ()

    text = _field(0, "The instruction's text, trailing blanks stripped.")
    address = _field(1, "The runtime address of its first byte.")
    length = _field(2, "Its length in bytes (1 for an undefined opcode).")

    def _unpack(self, layout, offset):
        return layout.unpack_from(self[3].records, self[4] * _RECORD_SIZE + offset)

    def __repr__(self):
        return f"<Instruction {self[1]:#x}: {self[0]}>"

    def __eq__(self, other):
        if not isinstance(other, Instruction):
            return NotImplemented
        return self[0:3] == other[0:3] and self.bytes == other.bytes

    def __ne__(self, other):
        equal = self.__eq__(other)
        return equal if equal is NotImplemented else not equal

    def __hash__(self):
        return hash((self[0], self[1], self.bytes))

    def __reduce__(self):
        raise TypeError("an Instruction reads from its decoder record and cannot be pickled: use to_dict()")

    @property
    def bytes(self):
        """The instruction's bytes."""
        batch = self[3]
        start = (self[1] - batch.address) & _MASK64
        return batch.code[start : start + self[2]]

    @property
    def valid(self):
        """False for an undefined opcode ("??? ", length 1)."""
        return self[3].results[self[4]] > 0

    @property
    def mnemonic(self):
        """The mnemonic ("mov"; "???" for an undefined opcode)."""
        batch = self[3]
        mnemonics = batch.mnemonics
        if mnemonics is None:  # read for the whole batch at once
            mnemonics = batch.mnemonics = _MNEMONICS.texts(batch.records, len(batch.results))
        return mnemonics[self[4]]

    def _field(self, layout, offset):
        return layout.unpack_from(self[3].records, self[4] * _RECORD_SIZE + offset)[0]

    @property
    def opcode(self):
        """The opcode: the byte, 0x0F00 + byte, 0x0F3800 + byte or 0x0F3A00 + byte (prefixes excluded)."""
        return self._field(_U32, _AT_OPCODE)

    @property
    def category(self):
        code = self._field(_U32, _AT_CATEGORY)
        return _cached(_CATEGORIES, code, _make_category, code)

    @property
    def branch(self):
        """The branch kind: 'jmp', 'call', 'ret', a condition ('je', 'jne', ... 'jecxz'), or None."""
        kind = self._field(_I32, _AT_BRANCH)
        return _names.BRANCHES.get(kind, kind or None)

    def _operand_kinds(self):
        return _KINDS.unpack_from(self[3].records, self[4] * _RECORD_SIZE + _AT_KINDS)

    @property
    def target(self):
        """The target of a relative branch or of a RIP-relative operand, a far branch's offset; else None."""
        target = self._field(_U64, _AT_TARGET)
        if target or any(kind & _abi.ARG_RELATIVE for kind in self._operand_kinds()):
            return target
        return None

    @property
    def immediate(self):
        """The immediate constant as the instruction extends it, or None."""
        value = self._field(_U64, _AT_IMMEDIATE)
        constant = _abi.ARG_CONSTANT | _abi.ARG_ABSOLUTE
        if value or any(kind & constant == constant for kind in self._operand_kinds()):
            return value
        return None

    @property
    def flags(self):
        """The status flags the instruction affects: {'CF': ('modified',), 'DF': ('tested',), ...}."""
        effects = self._field(_EFFECTS, _AT_FLAGS)
        return dict(_cached(_FLAG_EFFECTS, effects, _make_flag_effects, effects))

    @property
    def implicit_registers(self):
        """Registers the instruction changes without naming them (general ones at the mode's width)."""
        value, mode = self._field(_U32, _AT_IMPLICIT), self[3].mode
        return _cached(_IMPLICIT, (value, mode), _names.registers, value, 0, 0, mode)

    @property
    def operands(self):
        """The operands, in Intel order (implicit ones have an empty text)."""
        records, at, mode = self[3].records, self[4] * _RECORD_SIZE, self[3].mode
        address_size = mode if not records[at + _AT_ADDRESS_PREFIX] else 16 if mode == 32 else 32
        key = (_ALL_OPERANDS.unpack_from(records, at + _AT_OPERANDS[0])[0], address_size, mode)
        operands = _OPERAND_LISTS.get(key)
        if operands is None:
            operands = _cached(_OPERAND_LISTS, key, _make_operands, records, at, address_size, mode)
        return list(operands)

    @property
    def prefixes(self):
        fields = self._unpack(_PREFIXES, _AT_PREFIXES)
        return _cached(_PREFIX_VALUES, fields, _make_prefixes, fields)

    # ---- The vector prefix (VEX, EVEX), decoded with modern=True ------------------------------------------
    @property
    def _reserved(self):
        return self._unpack(_RESERVED, _AT_RESERVED)[0]

    @property
    def encoding(self):
        """'legacy', 'vex' or 'evex'."""
        value = _names.vector_encoding(self._reserved)
        return _names.ENCODINGS.get(value, value)

    def _vector(self, field):
        reserved = self._reserved
        return field(reserved) if _names.vector_encoding(reserved) else None

    @property
    def vector_length(self):
        """128, 256 or 512 bits for a VEX or EVEX instruction; None for a legacy one."""
        return self._vector(_names.vector_length)

    @property
    def vector_w(self):
        """The W bit of a VEX or EVEX prefix; None for a legacy instruction."""
        return self._vector(_names.vector_w)

    @property
    def vvvv(self):
        """The register number the vvvv field names, or None."""
        return self._vector(_names.vector_vvvv)

    @property
    def mask(self):
        """The opmask register of an EVEX instruction ('k1'..'k7'), or None."""
        return self._vector(_names.vector_mask)

    @property
    def zeroing(self):
        """True for zeroing-masking ({z})."""
        return bool(self._vector(_names.vector_zeroing))

    @property
    def broadcast(self):
        """N of an embedded {1toN} broadcast, or None."""
        return self._vector(_names.vector_broadcast)

    @property
    def rounding(self):
        """Embedded rounding or suppress-all-exceptions of a register form: 'rn-sae', 'rd-sae', 'ru-sae',
        'rz-sae' or 'sae'; None without."""
        return self._vector(_names.vector_rounding)

    @property
    def opcode_map(self):
        """The opcode map of a VEX or EVEX instruction (1: 0F, 2: 0F 38, 3: 0F 3A, 5, 6); None for legacy."""
        return self._vector(_names.vector_map)

    @property
    def layout(self):
        """Where its prefixes, opcode, ModRM byte, displacement and immediates lie (a Layout); None for an
        undefined opcode or an instruction longer than 255 bytes."""
        batch = self[3]
        if batch.results[self[4]] <= 0:
            return None
        code = self.bytes
        out = ctypes.create_string_buffer(_LAYOUT.size)
        if _abi.DecodeLength(code, len(code), batch.mode, batch.options & _abi.DECODE_MODERN, out) <= 0:
            return None
        fields = _LAYOUT.unpack(out.raw)
        if fields[0] == 0:  # longer than 255 bytes: no layout
            return None
        flags = fields[10]
        return Layout(
            *fields[1:10],
            bool(flags & _abi.LAYOUT_RELATIVE_BRANCH),
            bool(flags & _abi.LAYOUT_RIP_RELATIVE),
        )

    @property
    def features(self):
        """The CPU features it needs, as /proc/cpuinfo names them, sorted (("avx512bw", "avx512vl", "lm")
        for vpaddb ymm with EVEX in 64-bit code); () for an undefined opcode."""
        return _features_of(self[3].records, self[4])

    @property
    def record(self):
        """A copy of the decoder's DecodeRecord (ctypes), for fields this class does not name."""
        return DecodeRecord.from_buffer_copy(self[3].records, self[4] * _RECORD_SIZE)

    def to_dict(self):
        """Every field as JSON-ready values (bytes as a hex string)."""
        category = self.category
        return {
            "address": self[1],
            "length": self[2],
            "bytes": self.bytes.hex(),
            "text": self[0],
            "mnemonic": self.mnemonic,
            "valid": self.valid,
            "opcode": self.opcode,
            "category": {"sets": list(category.sets), "kind": category.kind},
            "branch": self.branch,
            "target": self.target,
            "immediate": self.immediate,
            "flags": {name: list(effects) for name, effects in self.flags.items()},
            "implicit_registers": list(self.implicit_registers),
            "operands": [
                dict(op._asdict(), registers=list(op.registers), memory=op.memory and op.memory._asdict())
                for op in self.operands
            ],
            "prefixes": dict(self.prefixes._asdict(), rex=self.prefixes.rex and self.prefixes.rex._asdict()),
            "encoding": self.encoding,
            "vector_length": self.vector_length,
            "vector_w": self.vector_w,
            "vvvv": self.vvvv,
            "mask": self.mask,
            "zeroing": self.zeroing,
            "broadcast": self.broadcast,
            "rounding": self.rounding,
            "opcode_map": self.opcode_map,
            "layout": self.layout and self.layout._asdict(),
        }


def _make_category(code):
    return Category(_names.bit_names(code, _names.SETS), _names.KINDS.get(code & 0xFFFF))


def _make_flag_effects(effects):
    """(flag name, effect names) of each flag an instruction affects, from FlagEffects' bytes."""
    return tuple(
        (name, _names.effect_names(effect)) for name, effect in zip(_names.FLAG_NAMES, effects) if effect
    )


def _make_operand(fields, address_size, mode):
    """An Operand from the fields of an OperandInfo (see _OPERAND)."""
    text, kind, size, position, access, base, index, scale, displacement, segment = fields
    relative = bool(kind & _abi.ARG_RELATIVE)
    memory = None
    names = ()
    if kind & _abi.ARG_MEMORY:
        kind_name = "memory"
        if relative:
            base_name = "rip" if address_size == 64 else "eip"
        else:
            base_name = _names.address_register(base, address_size)
        memory = Memory(
            base_name,
            _names.address_register(index, address_size),
            scale,
            displacement,
            _names.SEGMENTS.get(segment),
        )
    elif kind & _abi.ARG_REGISTER:
        kind_name = "register"
        names = _names.registers(kind, size, position, mode)
    else:
        kind_name = "constant"
    rights = ("r" if access & _abi.ACCESS_READ else "") + ("w" if access & _abi.ACCESS_WRITE else "")
    return Operand(_text(text), kind_name, relative, names, size, rights, memory)


def _make_operands(records, at, address_size, mode):
    """The Operands of the record at offset `at` (each one made once, see _OPERANDS)."""
    operands = []
    for offset in _AT_OPERANDS:
        fields = _OPERAND.unpack_from(records, at + offset)
        kind = fields[1]
        if kind & _abi.ARG_NONE or not kind:
            continue
        key = (fields, address_size, mode)
        operands.append(_cached(_OPERANDS, key, _make_operand, fields, address_size, mode))
    return tuple(operands)


def _make_prefixes(fields):
    count, _, *states = fields
    legacy = [_names.PREFIX_STATES.get(state, state or None) for state in states[:11]]
    w, r, x, b, rex_state = states[13:]
    rex = Rex(w, r, x, b) if rex_state else None
    return Prefixes(count, *legacy, bool(states[11]), bool(states[12]), rex)


# ---- CPU features -------------------------------------------------------------------------------------------
_FEATURE_NAMES = tuple(
    (_abi.FeatureName(n) or b"").decode() for n in range(_abi.FEATURE_COUNT)
)  # index: FEATURE_* number ("" for 0)
# The x86-64 psABI levels and the features each adds to the one below.
FEATURE_LEVELS = (
    ("x86-64", ("cmov", "cx8", "fpu", "fxsr", "mmx", "syscall", "sse", "sse2", "lm")),
    ("x86-64-v2", ("cx16", "lahf_lm", "popcnt", "pni", "sse4_1", "sse4_2", "ssse3")),
    ("x86-64-v3", ("avx", "avx2", "bmi1", "bmi2", "f16c", "fma", "abm", "movbe", "xsave")),
    ("x86-64-v4", ("avx512f", "avx512bw", "avx512cd", "avx512dq", "avx512vl")),
)


def _features_of(records, index):
    """The sorted feature names of record `index` of a batch's records."""
    bits = (ctypes.c_uint64 * 4)()
    record = (ctypes.c_char * _RECORD_SIZE).from_buffer(records, index * _RECORD_SIZE)
    if not _abi.InstructionFeatures(ctypes.addressof(record), bits):
        return ()
    return tuple(
        sorted(_FEATURE_NAMES[n] for n in range(1, _abi.FEATURE_COUNT) if bits[n // 64] >> (n % 64) & 1)
    )


def feature_summary(code, address=0, mode=64, modern=True):
    """The CPU features the instructions of `code` need (arguments as for disasm): a dict with "features"
    ({name: (instructions, first address)}), "level" (the lowest x86-64 psABI level that covers the
    features of the levels: "x86-64", "x86-64-v2" .. "x86-64-v4", None for none) and "outside" (the
    sorted features of no level). Every instruction counts, code reached only after a CPUID check too."""
    found = {}
    for instruction in disasm(code, address, mode, modern=modern):
        for name in instruction.features:
            count, first = found.get(name, (0, instruction.address))
            found[name] = (count + 1, first)
    level = None
    for name, members in FEATURE_LEVELS:
        if any(feature in found for feature in members):
            level = name
    levelled = {feature for _, members in FEATURE_LEVELS for feature in members}
    return {"features": found, "level": level, "outside": sorted(set(found) - levelled)}


# ---- The sweep --------------------------------------------------------------------------------------------
def _batches(view, pointer, address, mode, options):
    """Sweeps the bytes of `view` (at `pointer`) with DecodeSweep, one batch a call, and yields for each
    batch an iterator over its Instructions (disasm chains them: a Python frame resumes once a batch, not
    once an instruction). The view is released when the sweep ends or is dropped."""
    try:
        size = len(view)
        offset = 0
        consumed = ctypes.c_size_t()
        capacity = _FIRST_BATCH
        results = lines = None
        while True:
            if results is None or len(results) < capacity:
                results = array.array("i", bytes(4 * capacity))  # int32_t; read back with one tolist()
                lines = ctypes.create_string_buffer(_abi.SWEEP_LINES_SIZE(capacity))
            records = bytearray(capacity * _RECORD_SIZE)  # kept by the batch's instructions
            start = (address + offset) & _MASK64
            arrays = (_c_buffer(records), results.buffer_info()[0], lines, capacity)
            count = _abi.DecodeSweep(pointer + offset, size - offset, start, mode, options, *arrays, consumed)
            if count:
                covered = bytes(view[offset : offset + consumed.value])  # the batch's own copy
                batch = _Batch(covered, start, mode, options, records, results[:count].tolist())
                lengths = batch.results
                if -1 in lengths:  # an undefined opcode (DECODE_UNKNOWN_OPCODE) covers one byte
                    lengths = list(map(abs, lengths))
                text = lines.value.decode("latin-1")  # every text followed by a newline
                while " \n" in text:  # trailing blanks: "ret ", or the padding of tab=True
                    text = text.replace(" \n", "\n")
                addresses = accumulate(lengths, initial=start)
                if start + consumed.value > _MASK64:
                    addresses = map(_MASK64.__and__, addresses)
                yield map(Instruction, zip(text.split("\n"), addresses, lengths, repeat(batch), range(count)))
            offset += consumed.value
            if count < capacity:
                return  # the end of the bytes, or an instruction cut off by it
            capacity = min(capacity * 4, _LAST_BATCH)
    finally:
        view.release()


def disasm(code, address=0, mode=64, syntax="intel", numbers="h", modern=True, *, segments=False, tab=False,
           vendor="intel"):
    """Decodes `code` in a linear sweep and yields an Instruction for each instruction. `code` is any
    bytes-like object (bytes, bytearray, memoryview, mmap, array), read in place, not copied; while the
    sweep runs, a bytearray cannot be resized nor an mmap closed. `address` is the runtime address of the
    first byte (targets are computed from it); `mode` 16, 32 or 64; `syntax` 'intel' ("dword ptr [eax]"),
    'short' ("d [eax]"), 'bare' ("dword [ds:eax]") or 'att'; `numbers` 'h' (12h) or '0x' (0x12); `modern`
    decodes as a current processor does (VEX, EVEX and the newer instructions), and with `vendor` 'amd' as
    an AMD processor does where the two vendors differ; `segments` shows the segment of every memory
    operand; `tab` pads the mnemonic to 11 characters. An undefined opcode yields one invalid instruction
    of one byte ("???") and the sweep goes on; an instruction cut off by the end of `code` ends the sweep."""
    view, pointer = _code_view(code)
    options = _format_options(syntax, numbers, modern, segments, tab, vendor)
    return chain.from_iterable(_batches(view, pointer, _check_address(address), _check_mode(mode), options))


def decode(code, address=0, mode=64, syntax="intel", numbers="h", modern=True, *, segments=False, tab=False,
           vendor="intel"):
    """Decodes the instruction at the start of `code`: an Instruction, or None when `code` ends before the
    instruction does. The arguments are those of disasm; `code` is read in place, not copied."""
    view, pointer = (None, None) if type(code) is bytes else _code_view(code)
    address = _check_address(address)
    mode = _check_mode(mode)
    options = _format_options(syntax, numbers, modern, segments, tab, vendor)
    records = bytearray(_RECORD_SIZE)
    results = (ctypes.c_int32 * 1)()
    arrays = (_c_buffer(records), results, None, 1)
    if view is None:  # bytes: ctypes passes the address of its bytes
        if not _abi.DecodeSweep(code, len(code), address, mode, options, *arrays, None):
            return None
        own = code[: abs(results[0])]
    else:
        with view:
            if not _abi.DecodeSweep(pointer, len(view), address, mode, options, *arrays, None):
                return None
            own = bytes(view[: abs(results[0])])
    result = results[0]
    text = _text(_TEXT.unpack_from(records, _AT_TEXT)[0]).rstrip(" ")
    batch = _Batch(own, address, mode, options, records, [result])
    return tuple.__new__(Instruction, (text, address, abs(result), batch, 0))
