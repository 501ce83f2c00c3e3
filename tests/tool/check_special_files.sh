#!/bin/sh
# zoracat check on data files that exist but cannot be read: a FIFO, a
# directory, a device and files without read permission.  Each is an error
# at its file (never a hang, never a silent pass), with the real reason.
# zoracat aliases and zoracat product name the alias files among them,
# which the lookup skips as if they were absent.
#   check_special_files.sh TOOL SAMPLEROOT OUTDIR
# Root reads every file, so as root the tool runs as the unprivileged user
# 65534 (the files it must reach are open to others).
set -eu
tool=$1 sample=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
root=$out/root
cp -R "$sample" "$root"
chmod -R a+rX "$out"

rm "$root/seawifs/zelta_sensor_info.dat" "$root/common/product_alias.json" "$root/common/GCMDKeywords.xml"
mkfifo "$root/seawifs/zelta_sensor_info.dat"
mkdir "$root/common/product_alias.json"
ln -s /dev/zero "$root/common/GCMDKeywords.xml"
chmod 000 "$root/modis/aqua/product_alias.json" "$root/oci/zelta_sensor_info.dat"

run=
if [ "$(id -u)" = 0 ]; then
  run="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
failed=0
# expect NAME STATUS STREAM ARGS...: the tool's run with ARGS ends with
# STATUS and writes to STREAM (stdout or stderr) what $out/NAME.expected holds.
expect() {
  name=$1 expected=$2 stream=$3
  shift 3
  status=0 wrong=0
  # shellcheck disable=SC2086
  timeout 60 $run "$tool" "$@" --data-root "$root" >"$out/$name.stdout" 2>"$out/$name.stderr" || status=$?
  if [ "$status" != "$expected" ]; then
    echo "$name: exit status $status, expected $expected"
    wrong=1
  fi
  if ! diff -u "$out/$name.expected" "$out/$name.$stream"; then
    wrong=1
  fi
  if [ "$wrong" != 0 ]; then
    failed=1
    echo "--- standard error of $name:"
    cat "$out/$name.stderr"
  fi
}

cat >"$out/check.expected" <<'EXPECTED'
common/product_alias.json: error: cannot be read (Is a directory): the alias loader skips it as if it were absent
common/GCMDKeywords.xml: error: cannot be read (Is a character device, not a regular file): getGCMDKeywords ends the process when it is asked for a suite
modis/aqua/product_alias.json: error: cannot be read (Permission denied): the alias loader skips it as if it were absent
seawifs/zelta_sensor_info.dat: error: cannot be read (Is a FIFO, not a regular file): rdsensorinfo cannot load it
oci/zelta_sensor_info.dat: error: cannot be read (Permission denied): rdsensorinfo cannot load it
zoracat check: 5 errors, 0 warnings, 2 files checked
EXPECTED
expect check 1 stdout check

cat >"$out/aliases.expected" <<'EXPECTED'
zoracat: common/product_alias.json: cannot be read (Is a directory): the alias loader skips it as if it were absent
zoracat: modis/aqua/product_alias.json: cannot be read (Permission denied): the alias loader skips it as if it were absent
EXPECTED
expect aliases 0 stderr aliases --sensor MODISA

# BT_11um is an alias of modis/aqua's file only.
cp "$out/aliases.expected" "$out/product.expected"
echo 'zoracat: no product "BT_11um" for MODISA' >>"$out/product.expected"
expect product 1 stderr product BT_11um --sensor MODISA
exit "$failed"
