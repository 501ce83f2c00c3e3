#!/bin/sh
# Runs one golden case of the zoracat tool and compares what it printed.
#   run_case.sh TOOL WELLFORMED CASEDIR SAMPLEROOT ROOTS OUTDIR
# A case directory holds:
#   args     the arguments, one per line (an empty file: none)
#   status   the expected exit status
#   stdout   (optional) the expected standard output
#   stderr   (optional) the expected standard error
#   env      (optional) VAR=VALUE lines for the run; ZORADATAROOT is unset
#            otherwise
#   check    (optional) lines "json FILE" or "xml FILE": files that must be
#            well-formed; FILE "stdout" is the standard output
#   output   (optional) a file to give the run as its standard output in
#            place of one to compare, such as /dev/full (which cannot be
#            written)
# In all of them @SAMPLE@ stands for the bundled sample data root, @ROOTS@
# for the test data roots and @OUT@ for the case's scratch directory (the
# working directory of the run).
# ZORACAT_TOOL_RUNNER, when set, is a command put before the tool: the memory
# check runs the tool under valgrind that way.
set -eu
tool=$1 wellformed=$2 case=$3 sample=$4 roots=$5 out=$6
rm -rf "$out"
mkdir -p "$out"

expand() { sed -e "s|@SAMPLE@|$sample|g" -e "s|@ROOTS@|$roots|g" -e "s|@OUT@|$out|g" "$1"; }

unset ZORADATAROOT
if [ -f "$case/env" ]; then
  expand "$case/env" >"$out/env.expanded"
  while IFS= read -r assignment || [ -n "$assignment" ]; do
    export "$assignment"
  done <"$out/env.expanded"
fi

expand "$case/args" >"$out/args.expanded"
set --
while IFS= read -r argument || [ -n "$argument" ]; do
  set -- "$@" "$argument"
done <"$out/args.expanded"

status=0
output=$out/stdout
if [ -f "$case/output" ]; then
  output=$(expand "$case/output")
  : >"$out/stdout"
fi
# The runner is a command with its options: split into words on purpose.
# shellcheck disable=SC2086
(cd "$out" && ${ZORACAT_TOOL_RUNNER:-} "$tool" "$@" >"$output" 2>"$out/stderr") || status=$?

failed=0
expected=$(cat "$case/status")
if [ "$status" != "$expected" ]; then
  echo "exit status $status, expected $expected"
  failed=1
fi
for stream in stdout stderr; do
  if [ -f "$case/$stream" ]; then
    expand "$case/$stream" >"$out/$stream.expected"
    if ! diff -u "$out/$stream.expected" "$out/$stream" >"$out/$stream.diff"; then
      echo "$stream differs:"
      cat "$out/$stream.diff"
      failed=1
    fi
  fi
done
if [ -f "$case/check" ]; then
  expand "$case/check" >"$out/check.expanded"
  while read -r kind file || [ -n "$kind" ]; do
    [ "$file" = stdout ] && file=$out/stdout
    "$wellformed" "$kind" "$file" || failed=1
  done <"$out/check.expanded"
fi
if [ "$failed" != 0 ]; then
  echo "--- standard error of the run:"
  cat "$out/stderr"
fi
exit "$failed"
