#!/bin/sh
# Runs the Python package's tests over its sources and a shared library built by CMake, without installing
# anything (the test suite's python_package test):
#   python/tests/run_with_library.sh BUILD/libx86dec.so
# Exits 77 (skipped) where no Python 3 with pytest is found: /usr/bin/python3 first, then python3.
set -eu
library=$1
here=$(cd "$(dirname "$0")" && pwd)
python=
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import pytest' 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [ -z "$python" ]; then
  echo "no Python 3 with pytest (Debian: apt-get install python3-pytest): skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/x86dec"
cp "$here"/../x86dec/*.py "$work/x86dec/"
cp "$library" "$work/x86dec/libx86dec.so.4"  # the name it has in the package (setup.py)
cd "$work"
# -rs: the summary names every skipped test and its reason.
PYTHONPATH="$work" "$python" -m pytest -q -rs -p no:cacheprovider "$here"
