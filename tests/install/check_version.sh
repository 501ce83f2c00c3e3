#!/bin/sh
# The one version of project() shows everywhere: installs the build tree
# into a scratch prefix and checks that the header macros, zoracatVersion(),
# the SONAMEs and file names of both libraries, zoracat.pc, the CMake
# package's version file and `zoracat --version` all give VERSION.
#   check_version.sh BUILDDIR WORKDIR VERSION [CFLAGS]
set -eu
build=$1 work=$2 version=$3 cflags=${4:-}
. "$(dirname "$0")/install_prefix.sh"
install_prefix "$build" "$work"
status=0
expect() { # WHAT FOUND
  if [ "$2" != "$version" ]; then
    echo "check_version: $1 gives \"$2\", project() says \"$version\"" >&2
    status=1
  fi
}

cat >"$work/versions.c" <<'PROGRAM'
#include <stdio.h>
#include <tamrix.h>
#include <zoracat.h>
#define TEXT(x) #x
#define NUMBER(x) TEXT(x)
int main(void) {
    printf("%s\n%s\n%s\n%s\n", ZORACAT_VERSION_STRING,
           NUMBER(ZORACAT_VERSION_MAJOR) "." NUMBER(ZORACAT_VERSION_MINOR) "." NUMBER(ZORACAT_VERSION_PATCH),
           TAMRIX_VERSION_STRING, zoracatVersion());
    return 0;
}
PROGRAM
# shellcheck disable=SC2046 # pkg-config prints several words
cc $cflags -o "$work/versions" "$work/versions.c" \
  $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs zoracat) -Wl,-rpath,"$libdir"
env -i "$work/versions" >"$work/versions.out"
expect "ZORACAT_VERSION_STRING" "$(sed -n 1p "$work/versions.out")"
expect "ZORACAT_VERSION_MAJOR.MINOR.PATCH" "$(sed -n 2p "$work/versions.out")"
expect "TAMRIX_VERSION_STRING" "$(sed -n 3p "$work/versions.out")"
expect "zoracatVersion()" "$(sed -n 4p "$work/versions.out")"

for library in zoracat tamrix; do
  file=$libdir/lib$library.so.$version
  if [ -f "$file" ]; then
    soname=$(readelf -d "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    expect "the SONAME of lib$library" "${soname#lib$library.so.}.${version#*.}"
  else
    echo "check_version: no $file" >&2
    status=1
  fi
done
expect "zoracat.pc" "$(PKG_CONFIG_PATH=$pcdir pkg-config --modversion zoracat)"
expect "zoracatConfigVersion.cmake" "$(cmake -DPACKAGE_FIND_VERSION="$version" \
  -P "$(dirname "$0")/print_package_version.cmake" "$libdir/cmake/zoracat/zoracatConfigVersion.cmake" 2>&1)"
if [ -x "$prefix/bin/zoracat" ]; then
  tool=$(env -i "$prefix/bin/zoracat" --version)
  expect "zoracat --version" "${tool#zoracat }"
fi
exit $status
