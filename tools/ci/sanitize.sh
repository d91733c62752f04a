#!/usr/bin/env bash
# Builds the library and the unit tests under sanitizers and runs ctest on each build:
#   address   AddressSanitizer + UndefinedBehaviorSanitizer + libstdc++ bounds assertions (any report
#             fails the run)
#   thread    ThreadSanitizer, on the tests that decode from several threads (the others run on one
#             thread, where it can find nothing, and it slows them tenfold)
# Tests that install the package and build programs against it outside the build tree are left to the
# plain build: those programs are built without the sanitizer runtimes the libraries now need.
#
#   tools/ci/sanitize.sh            # both
#   tools/ci/sanitize.sh address    # one of them
#   SANITIZE_CXX=clang++-14 tools/ci/sanitize.sh    # another compiler (default: g++)
set -euo pipefail
cd "$(dirname "$0")/../.."

kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(address thread)
cxx="${SANITIZE_CXX:-g++}"
cc="${SANITIZE_CC:-gcc}"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

for kind in "${kinds[@]}"; do
  case "$kind" in
    address)
      flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS"
      select=(-E "${SANITIZE_EXCLUDE:-install}") ;;
    thread) flags="-fsanitize=thread"; select=(-R '[Tt]hread') ;;
    *) echo "unknown sanitizer '$kind' (address or thread)" >&2; exit 2 ;;
  esac
  build="build-$kind"
  echo "== $kind: $flags"
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  cmake --build "$build" -j2
  ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
  TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}" \
    ctest --test-dir "$build" --output-on-failure --no-tests=error -j2 "${select[@]}"
done
