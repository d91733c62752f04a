/* The public header compiles as C99; its layout assertions are checked by the compiler. */
#include "core/x86dec.h"

int x86dec_header_check(DecodeRecord* record) { return record->Operand1.Kind == ARG_NONE; }
