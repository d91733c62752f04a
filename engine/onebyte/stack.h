// Stack, frame and conversion instructions without a ModRM byte: push and pop of a segment register,
// pusha/popa, push of an immediate, pushf/popf, enter, leave, and the accumulator sign extensions.
#pragma once

#include "core/decoding.h"

namespace x86dec {

void SegmentPushPop(DecodeRecord* r);     // 06 07 0E 16 17 1E 1F
void PushPopAll(DecodeRecord* r);         // 60 pusha, 61 popa
void PushImmediate(DecodeRecord* r);      // 68
void PushByteImmediate(DecodeRecord* r);  // 6A
void PushPopFlags(DecodeRecord* r);       // 9C pushf, 9D popf
void Enter(DecodeRecord* r);              // C8
void Leave(DecodeRecord* r);              // C9
void ConvertShape(DecodeRecord* r);       // 98 cbw/cwde/cdqe, 99 cwd/cdq/cqo

inline constexpr Slot kStackSlots[] = {
    {0x06, SegmentPushPop},
    {0x07, SegmentPushPop},
    {0x0E, SegmentPushPop},
    {0x16, SegmentPushPop},
    {0x17, SegmentPushPop},
    {0x1E, SegmentPushPop},
    {0x1F, SegmentPushPop},
    {0x60, PushPopAll},
    {0x61, PushPopAll},
    {0x68, PushImmediate},
    {0x6A, PushByteImmediate},
    {0x9C, PushPopFlags},
    {0x9D, PushPopFlags},
    {0xC8, Enter},
    {0xC9, Leave},
    {0x98, ConvertShape},
    {0x99, ConvertShape},
};

}  // namespace x86dec
