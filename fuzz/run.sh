#!/usr/bin/env bash
# Builds the fuzz target with clang (AddressSanitizer, UBSan, libFuzzer) and runs it for SECONDS
# (default 120; CI runs 600) on one core, starting from the committed seed corpus. The corpus in the repository is
# not modified: new inputs go to a scratch copy, findings to build-fuzz/findings/.
#
#   fuzz/run.sh [SECONDS] [extra libFuzzer options...]
#   FUZZ_BUILD_DIR=... FUZZ_CXX=clang++-14 FUZZ_NICE=19 fuzz/run.sh 1800
#
# Exits non-zero when the target finds a crash, a sanitizer report or a broken invariant; the input is
# then in the findings directory (replay it with: build-fuzz/fuzz/x86dec_fuzz FILE).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-120}"
shift || true
build="${FUZZ_BUILD_DIR:-build-fuzz}"

# clang and its libFuzzer runtime: a fresh machine may lack them; Debian's packages bring them.
if [ -z "${FUZZ_CXX:-}" ] && { ! command -v clang++-14 >/dev/null ||
     ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; }; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "installing clang-14 and libclang-rt-14-dev"
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang-14 libclang-rt-14-dev >/dev/null
  else
    echo "fuzz/run.sh needs clang-14 and libclang-rt-14-dev (or FUZZ_CXX=a clang with libFuzzer)" >&2
    exit 1
  fi
fi
cxx="${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++)}"
cc="${FUZZ_CC:-$(command -v clang-14 || command -v clang)}"
nice_level="${FUZZ_NICE:-19}"

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DX86DEC_BUILD_FUZZ=ON -DX86DEC_BUILD_TESTS=OFF >/dev/null
nice -n "$nice_level" cmake --build "$build" --target x86dec_fuzz -j2

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
findings="$build/findings"
mkdir -p "$findings"

echo "fuzzing for ${seconds}s on $(git rev-parse --short HEAD 2>/dev/null || echo '?')"
# The lines for each new or reduced input are left out (thousands in two minutes); reports are kept.
# -timeout=120: one input that runs longer than 120 s is a finding (a hang). An input takes microseconds;
# the limit is a hang guard that no slow or loaded machine comes near.
set +e
ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
  nice -n "$nice_level" "$build/fuzz/x86dec_fuzz" "$scratch" fuzz/corpus \
  -max_total_time="$seconds" -max_len=512 -timeout=120 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$@" 2>&1 | grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE) '
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  echo "fuzzing: FINDING (exit $status); the input is in $findings/" >&2
  exit "$status"
fi
echo "fuzzing: no finding in ${seconds}s"
