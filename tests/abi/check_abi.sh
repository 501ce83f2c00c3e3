#!/bin/sh
# Hosts built against an earlier release keep running: each library of the
# build keeps the SONAME of the releases dumped beside this script and is
# binary compatible with each of them (abi-compliance-checker -binary; an
# addition is compatible, a removed or changed symbol or type is not).
#   check_abi.sh WORKDIR SOURCEDIR GENERATEDINCLUDEDIR LIBRARY...
# Exit status 77 (reported as skipped) where abi-dumper or
# abi-compliance-checker is missing (scripts/deps --ci installs them) or a
# library has no debug info to read.
set -eu
work=$1 source=$2 generated=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/abi_dump.sh"
for tool in abi-dumper abi-compliance-checker; do
  command -v "$tool" >/dev/null 2>&1 || { echo "check_abi: skipped: $tool is not installed" >&2; exit 77; }
done
mkdir -p "$work"
headers=$(find "$source/include" "$source/tamrix" "$generated" -name '*.h' -o -name '*.hpp')
status=0
for library in "$@"; do
  file=$(readlink -f "$library")
  has_debug_info "$file" || { echo "check_abi: skipped: $file has no debug info" >&2; exit 77; }
  name=$(basename "$file" | sed 's/^lib\([^.]*\)\.so.*/\1/')
  soname=$(readelf -d "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  # shellcheck disable=SC2086 # one header a word
  abi_dump "$file" current "$work/$name-current.dump" $headers
  found=0
  for release in "$here/$name"-*.dump; do
    [ -e "$release" ] || continue
    found=1
    version=$(basename "$release" .dump | sed "s/^$name-//")
    expected=lib$name.so.${version%%.*}
    if [ "$soname" != "$expected" ]; then
      echo "check_abi: lib$name has the SONAME $soname, release $version $expected" >&2
      status=1
      continue
    fi
    report=$work/$name-$version.xml
    if abi-compliance-checker -l "$name" -old "$release" -new "$work/$name-current.dump" -binary \
        -report-format xml -report-path "$report" >"$work/$name-$version.log" 2>&1; then
      echo "check_abi: lib$name is binary compatible with $version"
    else
      echo "check_abi: lib$name is not binary compatible with $version:" >&2
      cat "$work/$name-$version.log" >&2
      grep -v "^[[:space:]]*$" "$report" >&2 || true
      status=1
    fi
  done
  [ $found = 1 ] || { echo "check_abi: no release dump of lib$name in $here" >&2; status=1; }
done
exit $status
