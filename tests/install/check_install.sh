#!/bin/sh
# Installs the build tree into a scratch prefix, then builds and runs host
# programs against it (check_hosts.sh: through pkg-config and through the
# CMake package, with an empty environment), and checks that libzoracat
# carries the runtime path that finds libtamrix beside it.
#   check_install.sh BUILDDIR SOURCEDIR WORKDIR VERSION [CFLAGS]
# CFLAGS: extra C flags (the sanitizers of a sanitizer build, whose runtime
# must come first).
set -eu
build=$1 source=$2 work=$3 version=$4 cflags=${5:-}
. "$(dirname "$0")/install_prefix.sh"
install_prefix "$build" "$work"
"$source/check_hosts.sh" "$prefix" "$prefix/share/zoracat/sample" "$work/hosts" "$version" "$cflags"

# The zoracat-only host shows why libzoracat needs its own runtime path:
# with --as-needed it does not list libtamrix itself.
if readelf -d "$work/hosts/host-pkgconfig" | grep -q 'NEEDED.*libtamrix'; then
  echo "check_install: note: this compiler does not link with --as-needed" >&2
fi
readelf -d "$libdir/libzoracat.so" | grep -q 'R.*PATH.*\[\$ORIGIN\]' || {
  echo "check_install: libzoracat.so has no runtime path \$ORIGIN" >&2
  exit 1
}
