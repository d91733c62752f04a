"""Register names of every class (ymm/zmm by size, registers 16-31, opmask and tile registers), the fields
of the vector prefix, and the ELF reader."""

import pytest

import header
import x86dec
from x86dec import _abi, elf

SSE, GENERAL, SPECIAL = _abi.REGCLASS_SSE, _abi.REGCLASS_GENERAL, _abi.REGCLASS_SPECIAL
HIGH16 = _abi.REG_HIGH16


def synthetic(reserved=0, operands=(), mode=64):
    """An Instruction over a record written by hand: the fields the decoders of VEX and EVEX fill."""
    record = _abi.DecodeRecord()
    record.Prefixes.Reserved = reserved
    for slot, (kind, size) in zip((record.Operand1, record.Operand2, record.Operand3), operands):
        slot.Kind, slot.Size = kind, size
    records = bytearray(bytes(record))
    return tuple.__new__(x86dec.Instruction, ("", 0, 1, x86dec._Batch(b"\x90", 0, mode, 0, records, [1]), 0))


@pytest.mark.parametrize(
    "kind, size, names",
    [
        (SSE | 0x8, 128, ("xmm3",)),
        (SSE | 0x8, 256, ("ymm3",)),
        (SSE | 0x8, 512, ("zmm3",)),
        (SSE | HIGH16 | 0x2, 512, ("zmm17",)),
        (SSE | HIGH16 | 0x8000, 128, ("xmm31",)),
        (SPECIAL | 0x200, 64, ("k1",)),
        (SPECIAL | 0xFF00, 64, tuple(f"k{n}" for n in range(8))),
        (SPECIAL | HIGH16 | 0x4, 8192, ("tmm2",)),
        (SPECIAL | 0x3, 32, ("flags", "mxcsr")),
        (GENERAL | 0x1000, 32, ("r12d",)),
        (GENERAL | 0x1000, 8, ("r12b",)),
        (GENERAL | 0x10, 8, ("spl",)),
        (GENERAL | 0xFF, 16, ("ax", "cx", "dx", "bx", "sp", "bp", "si", "di")),
        (_abi.REGCLASS_CR | 0x100, 64, ("cr8",)),
        (_abi.REGCLASS_DR | 0x80, 64, ("dr7",)),
        (_abi.REGCLASS_MMX | 0x20, 64, ("mm5",)),
        (_abi.REGCLASS_DESCRIPTOR | 0x8, 16, ("tr",)),
        (_abi.REGCLASS_MMX | _abi.REGCLASS_X87 | SSE, 512, ()),  # the state-save areas name no register
    ],
)
def test_register_names(kind, size, names):
    operand = synthetic(operands=[(_abi.ARG_REGISTER | kind, size)]).operands[0]
    assert (operand.kind, operand.registers) == ("register", names)


def reserved(encoding, length=0, w=0, vvvv=None, mask=0, zeroing=0, broadcast_log2=0, rounding=0,
             opcode_map=0):
    """PrefixInfo.Reserved from its fields, packed with the header's shifts (not the package's)."""
    fields = dict(ENCODING=encoding, LENGTH=length, W=w, MASK=mask, ZEROING=zeroing, ROUNDING=rounding,
                  MAP=opcode_map)
    if vvvv is not None:
        fields.update(VVVV=vvvv, VVVV_USED=1)
    if broadcast_log2:
        fields.update(BROADCAST=1, BROADCAST_LOG2=broadcast_log2)
    layout = header.vector_fields()
    value = 0
    for name, field in fields.items():
        shift, width = layout[name]
        assert field <= width, name
        value |= field << shift
    return value


FIELDS = (
    "encoding", "vector_length", "vector_w", "vvvv", "mask", "zeroing", "broadcast", "rounding", "opcode_map"
)


@pytest.mark.parametrize(
    "fields, expected",
    [
        (None, ("legacy", None, None, None, None, False, None, None, None)),
        (dict(encoding=1, length=1, vvvv=2, opcode_map=1), ("vex", 256, 0, 2, None, False, None, None, 1)),
        (
            dict(encoding=2, length=2, w=1, vvvv=17, mask=3, zeroing=1, broadcast_log2=4, opcode_map=2),
            ("evex", 512, 1, 17, "k3", True, 16, None, 2),
        ),
        (
            dict(encoding=2, length=2, rounding=4, opcode_map=5),
            ("evex", 512, 0, None, None, False, None, "rz-sae", 5),
        ),
        (dict(encoding=2, rounding=5, opcode_map=1), ("evex", 128, 0, None, None, False, None, "sae", 1)),
    ],
)
@pytest.mark.skipif(not header.HEADER.exists(), reason="the repository's header is not beside the tests")
def test_vector_prefix_fields(fields, expected):
    ins = synthetic(reserved=reserved(**fields) if fields else 0)
    assert tuple(getattr(ins, name) for name in FIELDS) == expected
    assert tuple(ins.to_dict()[name] for name in FIELDS) == expected


def test_elf_sections_of_the_packaged_library():
    sections = elf.sections(_abi.LIBRARY_PATH)
    text = elf.section(_abi.LIBRARY_PATH, ".text")
    assert text in sections and text.executable and text.mode == 64 and text.address > 0
    assert not elf.section(_abi.LIBRARY_PATH, ".rodata").executable
    with open(_abi.LIBRARY_PATH, "rb") as f:
        assert elf.sections(f.read()) == sections
    instructions = list(x86dec.disasm(text.data, text.address, text.mode))
    assert sum(i.length for i in instructions) > len(text.data) - 15
    assert sum(i.valid for i in instructions) > 0.99 * len(instructions)
    with pytest.raises(KeyError):
        elf.section(_abi.LIBRARY_PATH, ".nonexistent")
    with pytest.raises(ValueError, match="not an ELF file"):
        elf.sections(b"MZ" + bytes(100))
