"""CPU features: Instruction.features and feature_summary."""

import pytest

import x86dec
from x86dec import _abi


@pytest.mark.parametrize(
    "hex_bytes, mode, modern, expected",
    [
        ("62f17d28fcc1", 64, True, ("avx512bw", "avx512vl", "lm")),  # vpaddb ymm (EVEX)
        ("62f17d48fcc1", 64, True, ("avx512bw", "lm")),  # vpaddb zmm
        ("c4e27150c2", 64, True, ("avx_vnni", "lm")),  # vpdpbusd (VEX)
        ("62f2750850c2", 64, True, ("avx512_vnni", "avx512vl", "lm")),  # vpdpbusd (EVEX)
        ("c4e265dcc1", 64, True, ("lm", "vaes")),  # vaesenc ymm (VEX)
        ("0f44c1", 32, False, ("cmov",)),  # cmove, without DECODE_MODERN
        ("660ffcc1", 32, True, ("sse2",)),  # paddb xmm
        ("9f", 32, True, ()),  # lahf outside 64-bit code
        ("9f", 64, True, ("lahf_lm", "lm")),
        ("0f04", 64, True, ()),  # undefined
    ],
)
def test_instruction_features(hex_bytes, mode, modern, expected):
    instruction = x86dec.decode(bytes.fromhex(hex_bytes), mode=mode, modern=modern)
    assert instruction.features == expected


def test_features_of_a_sweep_match_single_decodes():
    code = bytes.fromhex("0f44c1c5fdfec162f17c4858c1f30fb8c190")
    swept = [i.features for i in x86dec.disasm(code)]
    single = [x86dec.decode(code[i.address :]).features for i in x86dec.disasm(code)]
    assert swept == single == [("cmov", "lm"), ("avx2", "lm"), ("avx512f", "lm"), ("lm", "popcnt"), ("lm",)]


def test_feature_summary():
    # cmove; vpaddd ymm (VEX) twice; vaddps zmm; sha1nexte; an undefined byte; nop
    code = bytes.fromhex("0f44c1c5fdfec1c5fdfec162f17c4858c10f38c8c10f0490")
    summary = x86dec.feature_summary(code, address=0x1000)
    assert summary["features"]["avx2"] == (2, 0x1003)
    assert summary["features"]["avx512f"] == (1, 0x100B)
    assert summary["features"]["lm"] == (6, 0x1000)
    assert summary["level"] == "x86-64-v4"
    assert summary["outside"] == ["sha_ni"]
    assert x86dec.feature_summary(bytes.fromhex("90"), mode=32) == {"features": {}, "level": None, "outside": []}


def test_feature_names():
    assert _abi.FeatureName(0) is None
    assert _abi.FeatureName(_abi.FEATURE_COUNT) is None
    assert _abi.FeatureName(_abi.FEATURE_AVX512F) == b"avx512f"
    assert _abi.FeatureName(_abi.FEATURE_PNI) == b"pni"
