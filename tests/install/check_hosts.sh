#!/bin/sh
# Builds the host programs of this directory against an installed zoracat
# tree, wherever it stands (a private prefix, an unpacked Debian package), as
# their authors would, with the compiler's default flags (so Debian's
# --as-needed applies): through pkg-config with a runtime path to the
# library directory, and through the CMake package.  First pkg-config must
# name the tree's own directories: its prefix, include directory (the one
# with zoracat.h) and library directory (the one with libzoracat.so), however
# deep that is, and its flags must point into the tree alone.  Each host runs
# with an empty environment (no LD_LIBRARY_PATH): the runtime paths alone
# must find the libraries.  host.c calls zoracat only, host_tamrix.c tamrix
# too.
#   check_hosts.sh PREFIX DATAROOT WORKDIR VERSION [CFLAGS]
# VERSION: the version the CMake package must declare.
# CFLAGS: extra C flags (the sanitizers of a sanitizer build, whose runtime
# must come first).
set -eu
source=$(cd "$(dirname "$0")" && pwd -P)
prefix=$(cd "$1" && pwd -P) root=$2 work=$3 version=$4 cflags=${5:-}
rm -rf "$work"
mkdir -p "$work"
fail() { echo "check_hosts: $*" >&2; exit 1; }

pc=$(find "$prefix" -name zoracat.pc)
[ -n "$pc" ] || fail "no zoracat.pc under $prefix"
pcdir=$(dirname "$pc")
library=$(find "$prefix" -name libzoracat.so)
[ -n "$library" ] || fail "no libzoracat.so under $prefix"
libdir=$(dirname "$library")
pkgconfig() { PKG_CONFIG_PATH=$pcdir pkg-config "$@" zoracat; }
# VARIABLE EXPECTED: the directory pkg-config gives for VARIABLE, physically.
expect_directory() {
  value=$(pkgconfig --variable="$1")
  found=$(cd "$value" 2>/dev/null && pwd -P) || fail "zoracat.pc's $1 is $value, which does not exist"
  [ "$found" = "$2" ] || fail "zoracat.pc's $1 is $value ($found), expected $2"
}
expect_directory prefix "$prefix"
expect_directory includedir "$prefix/include"
expect_directory libdir "$libdir"
[ -f "$(pkgconfig --variable=includedir)/zoracat.h" ] || fail "no zoracat.h in zoracat.pc's includedir"
for flag in $(pkgconfig --cflags-only-I --libs-only-L); do
  directory=$(cd "${flag#-[IL]}" && pwd -P)
  case "$directory/" in
    "$prefix"/*) ;;
    *) fail "zoracat.pc's flag $flag points outside $prefix" ;;
  esac
done

run() { # PROGRAM [ARGUMENT...]: runs with no environment at all
  env -i "$@" || fail "$1 failed (status $?)"
}

for host in host host_tamrix; do
  # shellcheck disable=SC2046 # pkg-config prints several words
  cc $cflags -o "$work/$host-pkgconfig" "$source/$host.c" $(pkgconfig --cflags --libs) -Wl,-rpath,"$libdir"
done
run "$work/host-pkgconfig" "$root"
run "$work/host_tamrix-pkgconfig"

cmake -S "$source" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="$cflags" \
  -DZORACAT_EXPECTED_VERSION="$version" >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log" >&2; fail "the CMake package of $prefix is not found"; }
# The package found is the tree's own, however deep its library directory.
grep -qxF "zoracat_DIR:PATH=$libdir/cmake/zoracat" "$work/cmake/CMakeCache.txt" ||
  fail "the CMake package found is not $libdir/cmake/zoracat: $(grep zoracat_DIR "$work/cmake/CMakeCache.txt")"
cmake --build "$work/cmake" >/dev/null
run "$work/cmake/host" "$root"
run "$work/cmake/host_tamrix"
# The imported targets name the tree's files, however it was moved.
for host in host host_tamrix; do
  grep -qF -- "$libdir/libzoracat.so" "$work/cmake/CMakeFiles/$host.dir/link.txt" ||
    fail "the CMake package's zoracat::zoracat is not $libdir/libzoracat.so"
done
