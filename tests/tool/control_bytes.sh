#!/bin/sh
# Every control byte (0x01 to 0x1f, and 0x7f) in a name, through each
# message of the tool that echoes the name: the message stays one line with
# no control byte in it, the byte shown escaped ("a\x01b", "a\tb", ...).
#   control_bytes.sh TOOL ROOT OUTDIR
set -eu
tool=$1 root=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
failed=0
byte=1
while [ "$byte" -le 127 ]; do
  name=$(printf "a\\$(printf %o "$byte")b")
  for command in product keywords sensor bands; do
    set -- "$command" "$name"
    [ "$command" = product ] && set -- "$@" --sensor SeaWiFS
    status=0
    # The runner is a command with its options: split into words on purpose.
    # shellcheck disable=SC2086
    ${ZORACAT_TOOL_RUNNER:-} "$tool" --data-root "$root" "$@" >"$out/stdout" 2>"$out/stderr" || status=$?
    lines=$(wc -l <"$out/stderr")
    raw=$(tr -d '\n' <"$out/stderr" | tr -d '\001-\037\177' | wc -c)
    whole=$(tr -d '\n' <"$out/stderr" | wc -c)
    if [ "$status" = 0 ] || [ "$lines" != 1 ] || [ "$raw" != "$whole" ] || ! grep -q -F '"a\' "$out/stderr"; then
      echo "byte $byte through \"$command\": status $status, $lines lines, $((whole - raw)) raw control bytes:"
      od -c "$out/stderr" | head -5
      failed=1
    fi
  done
  # From 0x1f straight to 0x7f.
  if [ "$byte" = 31 ]; then byte=127; else byte=$((byte + 1)); fi
done
exit "$failed"
