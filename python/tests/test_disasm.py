"""disasm and decode: texts and fields in each mode and syntax, the sweep rules, bad arguments."""

import array
import json
import random

import pytest

import x86dec


def one(hex_bytes, **options):
    ins = x86dec.decode(bytes.fromhex(hex_bytes), **options)
    assert ins is not None, hex_bytes
    return ins


# (options, bytes, text)
TEXTS = [
    (dict(mode=64), "4889c8", "mov rax, rcx"),
    (dict(mode=64), "c3", "ret"),
    (dict(mode=64, tab=True), "c3", "ret"),
    (dict(mode=64, tab=True), "01c8", "add        eax, ecx"),
    (dict(mode=64), "f0480fc10b", "lock xadd qword ptr [rbx], rcx"),
    (dict(mode=64, address=0x1000), "488b0510000000", "mov rax, qword ptr [0000000000001017h]"),
    (dict(mode=64, address=0x1000), "7405", "je 00001007h"),
    (dict(mode=64, numbers="0x"), "b878563412", "mov eax, 0x12345678"),
    (dict(mode=64), "40 88e0", "mov al, spl"),
    (dict(mode=64), "660fefc1", "pxor xmm0, xmm1"),
    (dict(mode=32), "668b45f8", "mov ax, word ptr [ebp-08h]"),
    (dict(mode=32, syntax="short"), "668b45f8", "mov ax, w [ebp-08h]"),
    (dict(mode=32, syntax="bare"), "668b45f8", "mov ax, word [ebp-08h]"),
    (dict(mode=32, syntax="att"), "668b45f8", "movw -08h(%ebp), %ax"),
    (dict(mode=32, segments=True), "8b00", "mov eax, dword ptr ds:[eax]"),
    (dict(mode=32), "d9c1", "fld st(1)"),  # st(0) implied (the default decoder names it)
    (dict(mode=32, syntax="bare"), "d9c1", "fld st1"),
    (dict(mode=32), "f0011867", "lock add dword ptr [eax], ebx"),
    (dict(mode=16), "8b00", "mov ax, word ptr [bx+si]"),
    (dict(mode=16), "ebfd", "jmp 0000FFFFh"),  # address 0 is address 0: 16-bit targets wrap
    (dict(mode=64), "06", "???"),
    (dict(mode=64, modern=False), "4889c8", "mov rax, rcx"),
]


@pytest.mark.parametrize("options, hex_bytes, text", TEXTS)
def test_texts(options, hex_bytes, text):
    assert one(hex_bytes, **options).text == text


def test_fields_of_a_register_move():
    ins = one("4889c8", address=0x400000)
    assert (ins.address, ins.length, ins.bytes) == (0x400000, 3, b"\x48\x89\xc8")
    assert (ins.mnemonic, ins.valid) == ("mov", True)
    assert ins.category == x86dec.Category(("general",), "transfer")
    assert ins.opcode == 0x89 and ins.branch is None and ins.target is None and ins.immediate is None
    assert [(op.text, op.kind, op.registers, op.size, op.access) for op in ins.operands] == [
        ("rax", "register", ("rax",), 64, "w"),
        ("rcx", "register", ("rcx",), 64, "r"),
    ]
    assert ins.prefixes.rex == x86dec.Rex(1, 0, 0, 0) and ins.prefixes.count == 1
    assert ins.flags == {}


def test_fields_of_memory_operands():
    ins = one("668b45f8", mode=32)
    memory = ins.operands[1].memory
    assert memory == x86dec.Memory("ebp", None, 0, -8, "ss")
    assert ins.prefixes.operand_size == "used"
    # Base and index at the address size, which a 67 prefix changes.
    assert one("8b044b").operands[1].memory == x86dec.Memory("rbx", "rcx", 2, 0, "ds")
    assert one("678b044b").operands[1].memory == x86dec.Memory("ebx", "ecx", 2, 0, "ds")
    rip = one("488b0510000000", address=0x1000)
    assert rip.operands[1].memory.base == "rip" and rip.operands[1].relative
    assert rip.target == 0x1017
    # The implicit operands of a string instruction have no text.
    movs = one("f3a4")
    assert [(op.text, op.memory.base, op.memory.segment, op.access) for op in movs.operands] == [
        ("", "rdi", "es", "w"),
        ("", "rsi", "ds", "r"),
    ]
    assert movs.prefixes.rep == "used" and movs.flags == {"DF": ("tested",)}
    # rcx counts the repetitions.
    assert movs.implicit_registers == ("rcx", "rsi", "rdi")


def test_fields_of_branches_flags_and_registers():
    call = one("e810000000")
    assert (call.branch, call.target, call.category.kind) == ("call", 0x15, "control")
    assert call.operands[0].kind == "constant" and call.operands[0].relative
    assert (one("7405").branch, one("7505").branch, one("c3").branch) == ("je", "jne", "ret")
    add = one("01c8")
    assert add.flags["CF"] == ("modified",) and set(add.flags) == {"OF", "SF", "ZF", "AF", "PF", "CF"}
    assert one("b878563412").immediate == 0x12345678
    assert one("88e0").operands[1].registers == ("ah",)
    assert one("d9c1", mode=32).operands[1].registers == ("st1",)
    assert one("660f3817c1").category == x86dec.Category(("sse41",), "ptest")
    assert one("668cd8", mode=32).operands[1].registers == ("ds",)


def test_to_dict_is_json():
    record = json.loads(json.dumps(one("f0480fc10b", address=0x10).to_dict()))
    assert record["text"] == "lock xadd qword ptr [rbx], rcx"
    assert record["bytes"] == "f0480fc10b" and record["address"] == 0x10
    assert record["prefixes"]["lock"] == "used"
    assert record["prefixes"]["rex"] == {"w": 1, "r": 0, "x": 0, "b": 0}
    assert record["operands"][0]["memory"]["base"] == "rbx"
    assert record["encoding"] == "legacy" and record["vector_length"] is None


def test_the_modern_option_reaches_the_decoder():
    assert one("90").record.FormatOptions & x86dec._abi.DECODE_MODERN
    assert not one("90", modern=False).record.FormatOptions & x86dec._abi.DECODE_MODERN


LAYOUTS = [
    # mov rax, [rip+0x10]: the displacement is RIP-relative
    ("488b0510000000", dict(prefix_count=1, opcode_offset=1, modrm_offset=2, displacement_offset=3,
                            displacement_size=4, rip_relative=True)),
    # call rel32: the immediate is the branch offset
    ("e800010000", dict(opcode_offset=0, immediate_offset=1, immediate_size=4, relative_branch=True)),
    # enter 8, 1: two immediates
    ("c8080001", dict(immediate_offset=1, immediate_size=2, immediate2_offset=3, immediate2_size=1)),
    # vblendvps xmm0, xmm1, [rax+8], xmm3: a VEX prefix is not a prefix byte; the is4 byte is the immediate
    ("c4e3714a400830", dict(prefix_count=0, opcode_offset=3, modrm_offset=4, displacement_offset=5,
                            displacement_size=1, immediate_offset=6, immediate_size=1)),
]


@pytest.mark.parametrize("hex_bytes, expected", LAYOUTS)
def test_layout(hex_bytes, expected):
    layout = one(hex_bytes).layout._asdict()
    assert {name: layout[name] for name in expected} == expected
    absent = set(layout) - set(expected) - {"prefix_count", "opcode_offset"}
    assert all(not layout[name] for name in absent), layout


def test_no_layout_for_an_undefined_opcode():
    assert one("0f0b").layout is not None and one("0f04").layout is None


# ---- The sweep -------------------------------------------------------------------------------------------
def sweep(hex_bytes, **options):
    code = bytes.fromhex(hex_bytes)
    return [(ins.address, ins.text, ins.length, ins.valid) for ins in x86dec.disasm(code, **options)]


def test_sweep_rules():
    # An undefined opcode: one invalid instruction of one byte, and the sweep goes on.
    assert sweep("4889c8 06 c3", address=0x1000) == [
        (0x1000, "mov rax, rcx", 3, True),
        (0x1003, "???", 1, False),
        (0x1004, "ret", 1, True),
    ]
    # An instruction cut off by the end of the bytes ends the sweep.
    assert sweep("4889c8 4889") == [(0, "mov rax, rcx", 3, True)]
    assert sweep("0f") == [] and sweep("") == []
    assert x86dec.decode(b"\x48\x89") is None and x86dec.decode(b"") is None
    # Addresses wrap at 2**64, and the instruction at address 0 has its targets counted from 0.
    assert sweep("90 e810000000", address=2**64 - 1) == [
        (2**64 - 1, "nop", 1, True),
        (0, "call 00000015h", 5, True),
    ]


FIELDS = ("address", "text", "length", "valid", "bytes", "mnemonic", "operands", "prefixes", "flags")


def test_a_long_sweep_is_the_same_as_decoding_one_by_one():
    # Random bytes across many batches: every instruction, kept after the sweep has moved on, still reads
    # its own record.
    generator = random.Random(14)
    for mode in (16, 32, 64):
        code = bytes(generator.randrange(256) for _ in range(6000))
        swept = list(x86dec.disasm(code, address=0x8000, mode=mode, syntax="att"))
        offset, expected = 0, []
        while True:
            ins = x86dec.decode(code[offset:], address=0x8000 + offset, mode=mode, syntax="att")
            if ins is None:
                break
            expected.append(ins)
            offset += ins.length
        assert len(swept) == len(expected) > 1000
        for a, b in zip(swept, expected):
            for field in FIELDS:
                assert getattr(a, field) == getattr(b, field), (field, a, b)
        assert swept == expected
        # Instructions kept from a sweep whose other instructions were dropped as it went on.
        kept = [ins for n, ins in enumerate(x86dec.disasm(code, 0x8000, mode, "att")) if n % 300 == 0]
        assert [(ins.address, ins.mnemonic, ins.operands) for ins in kept] == [
            (ins.address, ins.mnemonic, ins.operands) for ins in expected[::300]
        ]
        # The texts read in bulk are the record's own.
        for ins in swept[::7]:
            record = ins.record
            assert ins.text == record.Text.decode().rstrip(" ")
            assert ins.mnemonic == record.Instruction.MnemonicText.decode().rstrip(" ")


def test_bytes_like_inputs():
    expected = sweep("4889c8c3")
    raw = bytes.fromhex("4889c8c3")
    for code in (bytearray(raw), memoryview(raw), array.array("B", raw)):
        assert [(i.address, i.text, i.length, i.valid) for i in x86dec.disasm(code)] == expected


# ---- Bad arguments -----------------------------------------------------------------------------------------
@pytest.mark.parametrize(
    "arguments, error, message",
    [
        (dict(code="4889c8"), TypeError, "bytes-like"),
        (dict(code=12), TypeError, "bytes-like object, not int"),
        (dict(code=None), TypeError, "bytes-like"),
        (dict(mode=8), ValueError, "mode must be 16, 32 or 64"),
        (dict(mode="64"), TypeError, "mode must be an int"),
        (dict(syntax="masm"), ValueError, "unknown syntax 'masm'"),
        (dict(numbers="d"), ValueError, "unknown number format 'd'"),
        (dict(address=-1), ValueError, "address must be between 0 and 2**64 - 1"),
        (dict(address=2**64), ValueError, "address must be between"),
        (dict(address=1.5), TypeError, "address must be an int"),
    ],
)
def test_bad_arguments(arguments, error, message):
    arguments = dict(dict(code=b"\x90"), **arguments)
    code = arguments.pop("code")
    for function in (x86dec.disasm, x86dec.decode):
        with pytest.raises(error, match=message.replace("*", r"\*")):
            function(code, **arguments)  # disasm checks when called, before the first instruction


def test_values_shared_between_instructions_stay_right():
    # The readers keep what they derive from a record's fields for the next instruction with the same
    # fields: the mode and the address size are part of what they derive it from, and what a caller gets
    # is its own to change.
    assert one("50", mode=64).implicit_registers != one("50", mode=32).implicit_registers
    wide, narrow = one("8b07", mode=32), one("678b07", mode=32)
    assert wide.operands[1].memory.base == "edi" and narrow.operands[1].memory.base == "bx"
    first, second = list(x86dec.disasm(bytes.fromhex("4801c84801c8")))
    first.operands.append("changed")
    first.flags["CF"] = "changed"
    assert len(second.operands) == 2 and second.flags["CF"] == ("modified",)
    # Every operand as the record's own fields give it, over random bytes in every mode.
    generator = random.Random(21)
    for mode in (16, 32, 64):
        code = bytes(generator.randrange(256) for _ in range(3000))
        for ins in x86dec.disasm(code, mode=mode):
            record = ins.record
            operands = (record.Operand1, record.Operand2, record.Operand3)
            present = [op for op in operands if op.Kind and not op.Kind & x86dec._abi.ARG_NONE]
            assert [(op.text, op.size) for op in ins.operands] == [
                (op.Text.decode("latin-1"), op.Size) for op in present
            ], ins
            assert ins.category == x86dec.Category(*ins.category)
            assert ins.immediate in (None, record.Instruction.ImmediateValue)
