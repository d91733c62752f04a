"""The C interface of the decoder: the packed record, the constants and the entry points (ctypes).

Everything here mirrors the public header x86dec.h; the tests check the layout against the header's own
pinned offsets and every constant against its #define.
"""

import ctypes
import os

# ---- Results and FormatOptions ---------------------------------------------------------------------------
DECODE_OUT_OF_BLOCK = 0
DECODE_UNKNOWN_OPCODE = -1

TAB_ON = 0x1
SYNTAX_INTEL = 0x000
SYNTAX_INTEL_SHORT = 0x100
SYNTAX_INTEL_BARE = 0x200
SYNTAX_ATT = 0x400
NUMBER_SUFFIX_H = 0x0
NUMBER_PREFIX_0X = 0x10000
SEGMENTS_SHOWN = 0x1000000
DECODE_MODERN = 0x100000000
TEXT_NONE = 0x200000000
DECODE_AMD = 0x400000000

# ---- Instruction sets (high half of CategoryCode) and kinds (low half) -------------------------------------
SET_GENERAL = 0x10000
SET_X87 = 0x20000
SET_MMX = 0x40000
SET_SSE = 0x80000
SET_SSE2 = 0x100000
SET_SSE3 = 0x200000
SET_SSSE3 = 0x400000
SET_SSE41 = 0x800000
SET_SSE42 = 0x1000000
SET_SYSTEM = 0x2000000
SET_VMX = 0x4000000
SET_UNDOCUMENTED = 0x8000000
SET_AMD = 0x10000000
SET_AVX = 0x20000000
SET_AES = 0x40000000
SET_CLMUL = 0x80000000

KIND_TRANSFER = 1
KIND_ARITH = 2
KIND_LOGIC = 3
KIND_SHIFT = 4
KIND_BITBYTE = 5
KIND_CONTROL = 6
KIND_STRING = 7
KIND_IO = 8
KIND_FLAGCTL = 10
KIND_SEGREG = 11
KIND_MISC = 12
KIND_COMPARE = 13
KIND_LOGEXP = 14
KIND_TRIG = 15
KIND_LEGACYFPU = 16
KIND_LOADCONST = 17
KIND_FPUCTL = 18
KIND_STATE = 19
KIND_CONVERT = 20
KIND_SHUFFLE = 21
KIND_INT128 = 23
KIND_SIMDINT = 24
KIND_CACHE = 25
KIND_SPECIALLOAD = 27
KIND_ADDSUB = 28
KIND_HORIZONTAL = 29
KIND_SYNC = 30
KIND_SIGN = 32
KIND_BLEND = 33
KIND_PTEST = 34
KIND_MINMAX = 35
KIND_HSEARCH = 36
KIND_QWORDEQ = 37
KIND_STREAMLOAD = 38
KIND_INSERTEXTRACT = 39
KIND_DOTPRODUCT = 40
KIND_SAD = 41
KIND_CRC = 42
KIND_ROUNDING = 43
KIND_FMA = 44
KIND_GATHER = 45
KIND_CRYPTO = 46
KIND_TILE = 47
KIND_MASK = 48
KIND_ATOMIC = 49

# ---- Operand kinds, register classes and register bits ------------------------------------------------
ARG_NONE = 0x10000000
ARG_REGISTER = 0x20000000
ARG_MEMORY = 0x40000000
ARG_CONSTANT = 0x80000000
ARG_RELATIVE = 0x4000000
ARG_ABSOLUTE = 0x8000000

REGCLASS_MMX = 0x10000
REGCLASS_GENERAL = 0x20000
REGCLASS_X87 = 0x40000
REGCLASS_SSE = 0x80000
REGCLASS_CR = 0x100000
REGCLASS_DR = 0x200000
REGCLASS_SPECIAL = 0x400000
REGCLASS_DESCRIPTOR = 0x800000
REGCLASS_SEGMENT = 0x1000000
REG_HIGH16 = 0x2000000  # with a class: the register bits name registers 16..31 (tiles with SPECIAL)
REG_BITS = 0xFFFF  # REG_BIT0..REG_BIT15
REG_K0 = 0x100  # REGCLASS_SPECIAL: k0..k7 are REG_BIT8..REG_BIT15
REG_TMM0 = REG_HIGH16 | 0x1

ACCESS_READ = 1
ACCESS_WRITE = 2

SEG_UNKNOWN = 0
SEG_ES = 1
SEG_DS = 2
SEG_FS = 3
SEG_GS = 4
SEG_CS = 5
SEG_SS = 6

# ---- Branch kinds, prefix states, flag effects --------------------------------------------------------
BRANCH_NONE = 0
BRANCH_JO = 1
BRANCH_JNO = -1
BRANCH_JC = 2
BRANCH_JNC = -2
BRANCH_JE = 3
BRANCH_JNE = -3
BRANCH_JA = 4
BRANCH_JNA = -4
BRANCH_JS = 5
BRANCH_JNS = -5
BRANCH_JP = 6
BRANCH_JNP = -6
BRANCH_JL = 7
BRANCH_JNL = -7
BRANCH_JG = 8
BRANCH_JNG = -8
BRANCH_JECXZ = 10
BRANCH_JMP = 11
BRANCH_CALL = 12
BRANCH_RET = 13

PFX_ABSENT = 0
PFX_USED = 1
PFX_SEEN = 2
PFX_IGNORED = 4
PFX_MANDATORY = 8

FX_TESTED = 0x1
FX_MODIFIED = 0x2
FX_RESET = 0x4
FX_SET = 0x8
FX_UNDEFINED = 0x10
FX_RESTORED = 0x20

# ---- PrefixInfo.Reserved: the vector prefix (VEX, EVEX) under DECODE_MODERN -----------------------------
ENCODING_LEGACY = 0
ENCODING_VEX = 1
ENCODING_EVEX = 2
ENCODING_XOP = 3
ROUNDING_NONE = 0
ROUNDING_RN_SAE = 1
ROUNDING_RD_SAE = 2
ROUNDING_RU_SAE = 3
ROUNDING_RZ_SAE = 4
ROUNDING_SAE = 5
# Each field of PrefixInfo.Reserved as its shift and its width mask (after the shift), as the header names
# them (VECTOR_<FIELD>_SHIFT, VECTOR_<FIELD>_MASK); the tests check them, and that no field of the header
# is missing here.
VECTOR_ENCODING_SHIFT = 0
VECTOR_ENCODING_MASK = 3
VECTOR_LENGTH_SHIFT = 2
VECTOR_LENGTH_MASK = 3
VECTOR_W_SHIFT = 4
VECTOR_W_MASK = 1
VECTOR_VVVV_SHIFT = 5
VECTOR_VVVV_MASK = 31
VECTOR_VVVV_USED_SHIFT = 10
VECTOR_VVVV_USED_MASK = 1
VECTOR_MASK_SHIFT = 11
VECTOR_MASK_MASK = 7
VECTOR_ZEROING_SHIFT = 14
VECTOR_ZEROING_MASK = 1
VECTOR_BROADCAST_SHIFT = 15
VECTOR_BROADCAST_MASK = 1
VECTOR_ROUNDING_SHIFT = 16
VECTOR_ROUNDING_MASK = 7
VECTOR_BROADCAST_LOG2_SHIFT = 19
VECTOR_BROADCAST_LOG2_MASK = 7
VECTOR_MAP_SHIFT = 22
VECTOR_MAP_MASK = 15
# The fields by name ("MASK": (11, 7)), from the constants above.
VECTOR_FIELDS = {
    name[len("VECTOR_") : -len("_SHIFT")]: (shift, globals()[name[: -len("SHIFT")] + "MASK"])
    for name, shift in list(globals().items())
    if name.startswith("VECTOR_") and name.endswith("_SHIFT")
}

# ---- APX (REX2, EVEX map 4) under DECODE_MODERN ------------------------------------------------------
REX_STATE_REX = 1
REX_STATE_REX2 = 2
APX_REX2_SHIFT = 26
APX_REX2_MASK = 1
APX_ND_SHIFT = 27
APX_ND_MASK = 1
APX_NF_SHIFT = 28
APX_NF_MASK = 1
APX_ZU_SHIFT = 29
APX_ZU_MASK = 1
APX_PPX_SHIFT = 30
APX_PPX_MASK = 1
APX_SCC_SHIFT = 11
APX_SCC_MASK = 15
APX_DFV_SHIFT = 16
APX_DFV_MASK = 15
APX_DFV_CF = 1
APX_DFV_ZF = 2
APX_DFV_SF = 4
APX_DFV_OF = 8

# ---- InstructionLayout.Flags --------------------------------------------------------------------------
LAYOUT_RELATIVE_BRANCH = 1
LAYOUT_RIP_RELATIVE = 2

# ---- CPU features (InstructionFeatures, FeatureName) ----------------------------------------------------
FEATURE_FPU = 1
FEATURE_CMOV = 2
FEATURE_CX8 = 3
FEATURE_CX16 = 4
FEATURE_MMX = 5
FEATURE_SSE = 6
FEATURE_SSE2 = 7
FEATURE_LM = 8
FEATURE_PNI = 9
FEATURE_SSSE3 = 10
FEATURE_SSE4_1 = 11
FEATURE_SSE4_2 = 12
FEATURE_POPCNT = 13
FEATURE_ABM = 14
FEATURE_MOVBE = 15
FEATURE_LAHF_LM = 16
FEATURE_FXSR = 17
FEATURE_TSC = 18
FEATURE_MSR = 19
FEATURE_CPUID = 20
FEATURE_SEP = 21
FEATURE_SYSCALL = 22
FEATURE_CLFLUSH = 23
FEATURE_MONITOR = 24
FEATURE_RDTSCP = 25
FEATURE_XSAVE = 26
FEATURE_XSAVEOPT = 27
FEATURE_XSAVEC = 28
FEATURE_XSAVES = 29
FEATURE_AVX = 30
FEATURE_AVX2 = 31
FEATURE_FMA = 32
FEATURE_F16C = 33
FEATURE_BMI1 = 34
FEATURE_BMI2 = 35
FEATURE_ADX = 36
FEATURE_AES = 37
FEATURE_PCLMULQDQ = 38
FEATURE_SHA_NI = 39
FEATURE_RDRAND = 40
FEATURE_RDSEED = 41
FEATURE_3DNOWPREFETCH = 42
FEATURE_PREFETCHWT1 = 43
FEATURE_FSGSBASE = 44
FEATURE_RDPID = 45
FEATURE_CLFLUSHOPT = 46
FEATURE_CLWB = 47
FEATURE_INVPCID = 48
FEATURE_MOVDIRI = 49
FEATURE_MOVDIR64B = 50
FEATURE_CLDEMOTE = 51
FEATURE_WAITPKG = 52
FEATURE_SERIALIZE = 53
FEATURE_TSXLDTRK = 54
FEATURE_RTM = 55
FEATURE_ENQCMD = 56
FEATURE_PTWRITE = 57
FEATURE_PKU = 58
FEATURE_SMAP = 59
FEATURE_IBT = 60
FEATURE_SHSTK = 61
FEATURE_UINTR = 62
FEATURE_HRESET = 63
FEATURE_WBNOINVD = 64
FEATURE_PCONFIG = 65
FEATURE_SGX = 66
FEATURE_VMX = 67
FEATURE_SMX = 68
FEATURE_SVM = 69
FEATURE_AVX512F = 70
FEATURE_AVX512VL = 71
FEATURE_AVX512BW = 72
FEATURE_AVX512DQ = 73
FEATURE_AVX512CD = 74
FEATURE_AVX512_VNNI = 75
FEATURE_AVX512_FP16 = 76
FEATURE_AVX512_BF16 = 77
FEATURE_AVX512VBMI = 78
FEATURE_AVX512_VBMI2 = 79
FEATURE_AVX512IFMA = 80
FEATURE_AVX512_BITALG = 81
FEATURE_AVX512_VPOPCNTDQ = 82
FEATURE_AVX512_VP2INTERSECT = 83
FEATURE_AVX512ER = 84
FEATURE_AVX512PF = 85
FEATURE_AVX512_4FMAPS = 86
FEATURE_AVX512_4VNNIW = 87
FEATURE_VAES = 88
FEATURE_VPCLMULQDQ = 89
FEATURE_GFNI = 90
FEATURE_AVX_VNNI = 91
FEATURE_AVX_IFMA = 92
FEATURE_AVX_VNNI_INT8 = 93
FEATURE_AVX_VNNI_INT16 = 94
FEATURE_AVX_NE_CONVERT = 95
FEATURE_CMPCCXADD = 96
FEATURE_SHA512 = 97
FEATURE_SM3 = 98
FEATURE_SM4 = 99
FEATURE_AMX_TILE = 100
FEATURE_AMX_INT8 = 101
FEATURE_AMX_BF16 = 102
FEATURE_AMX_FP16 = 103
FEATURE_AMX_COMPLEX = 104
FEATURE_XOP = 105
FEATURE_FMA4 = 106
FEATURE_TBM = 107
FEATURE_3DNOW = 108
FEATURE_3DNOWEXT = 109
FEATURE_SSE4A = 110
FEATURE_CLZERO = 111
FEATURE_MWAITX = 112
FEATURE_RDPRU = 113
FEATURE_LWP = 114
FEATURE_APX_F = 115
FEATURE_INVLPGB = 116
FEATURE_MCOMMIT = 117
FEATURE_SEV_SNP = 118
FEATURE_COUNT = 119

SWEEP_LINE_BYTES = 64


def SWEEP_LINES_SIZE(capacity):
    return capacity * SWEEP_LINE_BYTES + 1


# ---- The packed record ----------------------------------------------------------------------------------
class _Packed(ctypes.LittleEndianStructure):
    _pack_ = 1


class FlagEffects(_Packed):
    _fields_ = [
        (name, ctypes.c_uint8)
        for name in ("OF", "SF", "ZF", "AF", "PF", "CF", "TF", "IF", "DF", "NT", "RF", "Reserved")
    ]


class InstructionInfo(_Packed):
    _fields_ = [
        ("CategoryCode", ctypes.c_uint32),
        ("OpcodeValue", ctypes.c_uint32),
        ("MnemonicText", ctypes.c_char * 16),
        ("BranchKind", ctypes.c_int32),
        ("Flags", FlagEffects),
        ("TargetAddress", ctypes.c_uint64),
        ("ImmediateValue", ctypes.c_uint64),
        ("ImplicitRegs", ctypes.c_uint32),
    ]


class MemoryInfo(_Packed):
    _fields_ = [
        ("Base", ctypes.c_uint32),
        ("Index", ctypes.c_uint32),
        ("Scale", ctypes.c_uint32),
        ("Displacement", ctypes.c_int64),
    ]


class OperandInfo(_Packed):
    _fields_ = [
        ("Text", ctypes.c_char * 32),
        ("Kind", ctypes.c_uint32),
        ("Size", ctypes.c_uint32),
        ("Position", ctypes.c_uint32),
        ("Access", ctypes.c_uint32),
        ("Memory", MemoryInfo),
        ("Segment", ctypes.c_uint32),
    ]


class RexInfo(_Packed):
    _fields_ = [(name, ctypes.c_uint8) for name in ("W", "R", "X", "B", "State")]


class PrefixInfo(_Packed):
    _fields_ = [("Count", ctypes.c_uint32), ("Reserved", ctypes.c_uint32)]
    _fields_ += [
        (name, ctypes.c_uint8)
        for name in (
            "Lock",
            "OperandSizePrefix",
            "AddressSizePrefix",
            "Repne",
            "Rep",
            "FS",
            "SS",
            "GS",
            "ES",
            "CS",
            "DS",
            "BranchTaken",
            "BranchNotTaken",
        )
    ]
    _fields_ += [("Rex", RexInfo)]


class DecoderState(_Packed):
    """The decoder's working area: callers never read or write it."""

    _fields_ = [("Words", ctypes.c_uint32 * 40)]


class DecodeRecord(_Packed):
    _fields_ = [
        ("CodeAddress", ctypes.c_size_t),
        ("RuntimeAddress", ctypes.c_uint64),
        ("BufferLimit", ctypes.c_uint32),
        ("Text", ctypes.c_char * 64),
        ("Architecture", ctypes.c_uint32),
        ("FormatOptions", ctypes.c_uint64),
        ("Instruction", InstructionInfo),
        ("Operand1", OperandInfo),
        ("Operand2", OperandInfo),
        ("Operand3", OperandInfo),
        ("Prefixes", PrefixInfo),
        ("State", DecoderState),
    ]


class InstructionLayout(_Packed):
    _fields_ = [
        (name, ctypes.c_uint8)
        for name in (
            "Length",
            "PrefixCount",
            "OpcodeOffset",
            "ModRmOffset",
            "DisplacementOffset",
            "DisplacementSize",
            "ImmediateOffset",
            "ImmediateSize",
            "Immediate2Offset",
            "Immediate2Size",
            "Flags",
            "Reserved",
        )
    ]


# ---- The shared library, shipped inside the package --------------------------------------------------------
# Named by its soname: a name ending in ".so" would be taken for an extension module by the import
# machinery (pkgutil, pydoc would list a submodule "libx86dec" that fails to import).
LIBRARY_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "libx86dec.so.4")
if not os.path.exists(LIBRARY_PATH):
    raise ImportError(
        f"x86dec: the decoder's shared library is missing ({LIBRARY_PATH}): install the package with "
        "pip install --no-build-isolation ./python, which builds it"
    )
library = ctypes.CDLL(LIBRARY_PATH)

DecodeInstruction = library.DecodeInstruction
DecodeInstruction.restype = ctypes.c_int32
DecodeInstruction.argtypes = (ctypes.POINTER(DecodeRecord),)

DecodeSweep = library.DecodeSweep
DecodeSweep.restype = ctypes.c_size_t
DecodeSweep.argtypes = (
    ctypes.c_void_p,  # code
    ctypes.c_size_t,  # size
    ctypes.c_uint64,  # address
    ctypes.c_uint32,  # architecture
    ctypes.c_uint64,  # options
    ctypes.c_void_p,  # records (DecodeRecord[capacity] or NULL)
    ctypes.c_void_p,  # results (int32_t[capacity])
    ctypes.c_void_p,  # lines (SWEEP_LINES_SIZE(capacity) bytes or NULL)
    ctypes.c_size_t,  # capacity
    ctypes.POINTER(ctypes.c_size_t),  # consumed
)

DecodeLength = library.DecodeLength
DecodeLength.restype = ctypes.c_int32
DecodeLength.argtypes = (
    ctypes.c_void_p,  # code
    ctypes.c_uint32,  # limit
    ctypes.c_uint32,  # architecture
    ctypes.c_uint64,  # options (DECODE_MODERN is read)
    ctypes.c_void_p,  # InstructionLayout (12 bytes) or NULL
)

EngineVersion = library.EngineVersion
EngineVersion.restype = ctypes.c_char_p
EngineVersion.argtypes = ()
EngineRevision = library.EngineRevision
EngineRevision.restype = ctypes.c_char_p
EngineRevision.argtypes = ()

# The CPU features of a decoded record (FeatureSet: uint64_t Bits[4]).
InstructionFeatures = library.InstructionFeatures
InstructionFeatures.restype = ctypes.c_uint32
InstructionFeatures.argtypes = (ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint64 * 4))
FeatureName = library.FeatureName
FeatureName.restype = ctypes.c_char_p
FeatureName.argtypes = (ctypes.c_uint32,)
