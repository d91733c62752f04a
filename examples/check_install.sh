#!/bin/sh
# Installs a build tree into a temporary prefix, builds the example against it through find_package
# (shared and static) and through pkg-config, and runs each build and the installed x86dis.
# Usage: examples/check_install.sh BUILD_DIR
set -eu
BUILD=$(cd "$1" && pwd)
EXAMPLES=$(cd "$(dirname "$0")" && pwd)
CC=${CC:-cc}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PREFIX="$WORK/prefix"

step() { echo "== $*"; }
fail() { echo "FAIL: $*"; exit 1; }

# The example's output: the version line, six instruction lines, the cut-off line.
check_output() {
  out=$("$1") || fail "$1 exited with $?"
  echo "$out" | grep -qx 'x86dec 4.1 (revision 172)' || fail "$1: no version line"
  echo "$out" | grep -qx '401000  mov rbp, rsp' || fail "$1: no first instruction"
  echo "$out" | grep -qx '401006  mov rax, qword ptr \[000000000040101Dh\]' || fail "$1: no RIP-relative target"
  echo "$out" | grep -qx '40100f  ??? ' || fail "$1: no undefined byte"
  echo "$out" | grep -qx '401010  (truncated: 2 bytes left)' || fail "$1: no cut-off line"
  echo "   $1: ok"
}

step "install into $PREFIX"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || { cat "$WORK/install.log"; fail "install"; }
[ -f "$PREFIX/include/x86dec.h" ] || fail "no include/x86dec.h"
[ -x "$PREFIX/bin/x86dis" ] || fail "no bin/x86dis"
PC=$(find "$PREFIX" -name x86dec.pc | head -n 1)
[ -n "$PC" ] || fail "no x86dec.pc"

step "find_package(x86dec)"
cmake -S "$EXAMPLES" -B "$WORK/cmake" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_BUILD_TYPE=Release \
  >"$WORK/configure.log" 2>&1 || { cat "$WORK/configure.log"; fail "configure the example"; }
cmake --build "$WORK/cmake" >"$WORK/build.log" 2>&1 || { cat "$WORK/build.log"; fail "build the example"; }
check_output "$WORK/cmake/decode_loop"
check_output "$WORK/cmake/decode_loop_static"

step "pkg-config x86dec"
export PKG_CONFIG_PATH="$(dirname "$PC")"
[ "$(pkg-config --modversion x86dec)" = "4.1" ] || fail "pkg-config version"
LIBDIR=$(pkg-config --variable=libdir x86dec)
# shellcheck disable=SC2046
$CC -std=c99 -Wall -Wextra -Wpedantic -Werror $(pkg-config --cflags x86dec) "$EXAMPLES/decode_loop.c" \
  -o "$WORK/decode_loop_pc" $(pkg-config --libs x86dec) -Wl,-rpath,"$LIBDIR" || fail "build with pkg-config"
check_output "$WORK/decode_loop_pc"
# shellcheck disable=SC2046
$CC -std=c99 $(pkg-config --cflags x86dec) "$EXAMPLES/decode_loop.c" -o "$WORK/decode_loop_pc_static" \
  "$LIBDIR/libx86dec.a" || fail "build with pkg-config, static"
check_output "$WORK/decode_loop_pc_static"

step "installed x86dis"
[ "$("$PREFIX/bin/x86dis" "48 89 e5")" = "00000000: 48 89 E5                      mov rbp, rsp" ] || fail "x86dis"
echo "installed package checks passed"
