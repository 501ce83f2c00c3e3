#!/bin/sh
# Configures, builds and runs the host project of this directory, which
# holds zoracat as a subproject, with find_package() of GoogleTest, Google
# Benchmark, CLI11, pybind11 and Python disabled (a REQUIRED search for any
# of them then fails the configure step).
#   check_subproject.sh SOURCEDIR WORKDIR
set -eu
source=$1 work=$2
rm -rf "$work"
disabled=""
for package in GTest benchmark CLI11 pybind11 Python Python3; do
  disabled="$disabled -DCMAKE_DISABLE_FIND_PACKAGE_$package=ON"
done
# shellcheck disable=SC2086 # one argument per package
cmake -S "$source/tests/subproject" -B "$work" -DZORACAT_SOURCE_DIR="$source" \
  $disabled >"$work.log" 2>&1 || {
  cat "$work.log" >&2
  exit 1
}
cmake --build "$work" -j 4 >"$work.log" 2>&1 || { cat "$work.log" >&2; exit 1; }
env -i "$work/host" "$source/data/sample"
env -i "$work/host_tamrix"
