#!/bin/sh
# Installs the build tree into a scratch prefix and runs the installed tool
# with no data root given: it must use the sample data root installed beside
# it, and find the installed library without help.
#   installed.sh BUILDDIR WORKDIR
set -eu
build=$1 work=$2
. "$(dirname "$0")/../install/install_prefix.sh"
install_prefix "$build" "$work"
unset ZORADATAROOT LD_LIBRARY_PATH
"$prefix/bin/zoracat" keywords PAR >"$work/stdout" 2>"$work/stderr"
expected_root="$prefix/share/zoracat/sample"
echo "zoracat: data root $expected_root (the bundled sample data root)" >"$work/stderr.expected"
diff -u "$work/stderr.expected" "$work/stderr"
grep -q "PHOTOSYNTHETICALLY AVAILABLE RADIATION" "$work/stdout"
