// General-register instructions in VEX form: BMI1, BMI2 and CMPccXADD. VEX.L must be 0; W1 selects
// 64-bit registers in 64-bit code and is ignored elsewhere.
#pragma once

#include "vector/forms.h"

namespace x86dec::vec {

// clang-format off
inline constexpr auto kGeneralForms = std::to_array<Form>({
    {M0F38, 0xE0, P66, Wy, LZ, "cmpoxadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xE1, P66, Wy, LZ, "cmpnoxadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xE2, P66, Wy, LZ, "cmpbxadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xE3, P66, Wy, LZ, "cmpnbxadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xE4, P66, Wy, LZ, "cmpzxadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xE5, P66, Wy, LZ, "cmpnzxadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xE6, P66, Wy, LZ, "cmpbexadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xE7, P66, Wy, LZ, "cmpnbexadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xE8, P66, Wy, LZ, "cmpsxadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xE9, P66, Wy, LZ, "cmpnsxadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xEA, P66, Wy, LZ, "cmppxadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xEB, P66, Wy, LZ, "cmpnpxadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xEC, P66, Wy, LZ, "cmplxadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xED, P66, Wy, LZ, "cmpnlxadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xEE, P66, Wy, LZ, "cmplexadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    {M0F38, 0xEF, P66, Wy, LZ, "cmpnlexadd ", {InOut(My), InOut(Gy), By}, KIND_ATOMIC, kAnyReg, kMode64, FlagRow::kCmpXadd},
    Form{M0F38, 0xF2, NP, Wy, LZ, "andn ", {Gy, By, Ey}, KIND_LOGIC, kAnyReg, kNoRule, FlagRow::kAndn} | Uses(FEATURE_BMI1),
    Form{M0F38, 0xF3, NP, Wy, LZ, "blsr ", {Out(By), Ey}, KIND_BITBYTE, 1, kNoRule, FlagRow::kBlsr} | Uses(FEATURE_BMI1),
    Form{M0F38, 0xF3, NP, Wy, LZ, "blsmsk ", {Out(By), Ey}, KIND_BITBYTE, 2, kNoRule, FlagRow::kBlsmsk} | Uses(FEATURE_BMI1),
    Form{M0F38, 0xF3, NP, Wy, LZ, "blsi ", {Out(By), Ey}, KIND_BITBYTE, 3, kNoRule, FlagRow::kBlsi} | Uses(FEATURE_BMI1),
    Form{M0F38, 0xF5, NP, Wy, LZ, "bzhi ", {Gy, Ey, By}, KIND_BITBYTE, kAnyReg, kNoRule, FlagRow::kBzhi} | Uses(FEATURE_BMI2),
    Form{M0F38, 0xF5, PF3, Wy, LZ, "pext ", {Gy, By, Ey}, KIND_BITBYTE} | Uses(FEATURE_BMI2),
    Form{M0F38, 0xF5, PF2, Wy, LZ, "pdep ", {Gy, By, Ey}, KIND_BITBYTE} | Uses(FEATURE_BMI2),
    Form{M0F38, 0xF6, PF2, Wy, LZ, "mulx ", {Gy, Out(By), Ey}, KIND_ARITH} | Uses(FEATURE_BMI2),
    Form{M0F38, 0xF7, NP, Wy, LZ, "bextr ", {Gy, Ey, By}, KIND_BITBYTE, kAnyReg, kNoRule, FlagRow::kBextr} | Uses(FEATURE_BMI1),
    Form{M0F38, 0xF7, P66, Wy, LZ, "shlx ", {Gy, Ey, By}, KIND_SHIFT} | Uses(FEATURE_BMI2),
    Form{M0F38, 0xF7, PF3, Wy, LZ, "sarx ", {Gy, Ey, By}, KIND_SHIFT} | Uses(FEATURE_BMI2),
    Form{M0F38, 0xF7, PF2, Wy, LZ, "shrx ", {Gy, Ey, By}, KIND_SHIFT} | Uses(FEATURE_BMI2),
    Form{M0F3A, 0xF0, PF2, Wy, LZ, "rorx ", {Gy, Ey, Ib}, KIND_SHIFT} | Uses(FEATURE_BMI2),
});
// clang-format on

}  // namespace x86dec::vec
