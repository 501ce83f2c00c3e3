#!/bin/sh
# Makes the ABI dumps of a release that tests/abi/check_abi.sh compares
# every build with: builds the libraries of COMMIT (taken with git archive,
# so no work tree is touched) with debug info in a scratch directory, and
# dumps libzoracat and libtamrix, restricted to their public headers, into
# OUTDIR as zoracat-VERSION.dump and tamrix-VERSION.dump (VERSION from the
# commit's project()).  A release that must break the ABI takes a new
# SONAME and a new dump; the dumps of the old SONAME are then removed.
#   tests/abi/dump_release.sh COMMIT OUTDIR
set -eu
commit=$1 out=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/abi_dump.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/src"
git -C "$here/../.." archive "$commit" | tar -x -C "$scratch/src"
cmake -S "$scratch/src" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Debug -DZORACAT_BUILD_TESTS=OFF \
  -DZORACAT_BUILD_TOOL=OFF -DZORACAT_BUILD_BENCH=OFF -DZORACAT_BUILD_EXAMPLES=OFF \
  -DZORACAT_BUILD_PYTHON=OFF >/dev/null
cmake --build "$scratch/build" -j "$(nproc)" --target zoracat tamrix >/dev/null
version=$(sed -n 's/^#define ZORACAT_VERSION_STRING "\(.*\)"$/\1/p' "$scratch/build/include/zoracat_version.h")
headers=$(find "$scratch/src/include" "$scratch/src/tamrix" "$scratch/build/include" -name '*.h' -o -name '*.hpp')
for library in zoracat tamrix; do
  # shellcheck disable=SC2086 # one header a word
  abi_dump "$(readlink -f "$scratch/build/lib$library.so")" "$version" "$out/$library-$version.dump" $headers
  if grep -q "$scratch" "$out/$library-$version.dump"; then
    echo "dump_release: the dump of lib$library names the scratch directory" >&2
    exit 1
  fi
done
echo "dump_release: $out/zoracat-$version.dump, $out/tamrix-$version.dump"
