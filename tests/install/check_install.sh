#!/bin/sh
# Installs the build tree into a scratch prefix, then builds host programs
# against it as their authors would, with the compiler's default flags (so
# Debian's --as-needed applies): through pkg-config with a runtime path to
# the prefix, and through the CMake package.  Each host runs with an empty
# environment (no LD_LIBRARY_PATH): the runtime paths alone must find the
# libraries.  host.c calls zoracat only, host_tamrix.c tamrix too.
#   check_install.sh BUILDDIR SOURCEDIR WORKDIR VERSION [CFLAGS]
# CFLAGS: extra C flags (the sanitizers of a sanitizer build, whose runtime
# must come first).
set -eu
build=$1 source=$2 work=$3 version=$4 cflags=${5:-}
. "$(dirname "$0")/install_prefix.sh"
install_prefix "$build" "$work"
root=$prefix/share/zoracat/sample

run() { # PROGRAM [ARGUMENT...]: runs with no environment at all
  env -i "$@" || { echo "check_install: $1 failed (status $?)" >&2; exit 1; }
}

for host in host host_tamrix; do
  # shellcheck disable=SC2046 # pkg-config prints several words
  cc $cflags -o "$work/$host-pkgconfig" "$source/$host.c" \
    $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs zoracat) -Wl,-rpath,"$libdir"
done
run "$work/host-pkgconfig" "$root"
run "$work/host_tamrix-pkgconfig"

cmake -S "$source" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="$cflags" \
  -DZORACAT_EXPECTED_VERSION="$version" >/dev/null
cmake --build "$work/cmake" >/dev/null
run "$work/cmake/host" "$root"
run "$work/cmake/host_tamrix"

# The zoracat-only host shows why libzoracat needs its own runtime path:
# with --as-needed it does not list libtamrix itself.
if readelf -d "$work/host-pkgconfig" | grep -q 'NEEDED.*libtamrix'; then
  echo "check_install: note: this compiler does not link with --as-needed" >&2
fi
readelf -d "$libdir/libzoracat.so" | grep -q 'R.*PATH.*\[\$ORIGIN\]' || {
  echo "check_install: libzoracat.so has no runtime path \$ORIGIN" >&2
  exit 1
}
