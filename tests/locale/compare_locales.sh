#!/bin/sh
# Runs the locale host over a data root in the "C" locale and in the
# decimal-comma locale de_DE.UTF-8 (found through LOCPATH), and fails unless
# both read every field and array alike.
#   compare_locales.sh HOST LOCPATH DATAROOT
set -eu
host=$1 locpath=$2
export ZORADATAROOT=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
env -u LANGUAGE LC_ALL=C "$host" >"$out/c"
env -u LANGUAGE LOCPATH="$locpath" LC_ALL=de_DE.UTF-8 "$host" --expect-decimal-comma >"$out/comma"
if ! diff -u "$out/c" "$out/comma"; then
  echo "compare_locales: the decimal-comma locale reads other numbers" >&2
  exit 1
fi
echo "compare_locales: $(wc -l <"$out/c") fields and arrays read alike"
