#!/bin/sh
# zoracat check on data files that exist but cannot be read: a FIFO, a
# directory, a device and files without read permission.  Each is an error
# at its file (never a hang, never a silent pass), with the real reason.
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
status=0
# shellcheck disable=SC2086
timeout 60 $run "$tool" check --data-root "$root" >"$out/stdout" 2>"$out/stderr" || status=$?

cat >"$out/expected" <<'EXPECTED'
common/product_alias.json: error: cannot be read (Is a directory): the alias loader skips it as if it were absent
common/GCMDKeywords.xml: error: cannot be read (Is a character device, not a regular file): getGCMDKeywords ends the process when it is asked for a suite
modis/aqua/product_alias.json: error: cannot be read (Permission denied): the alias loader skips it as if it were absent
seawifs/zelta_sensor_info.dat: error: cannot be read (Is a FIFO, not a regular file): rdsensorinfo cannot load it
oci/zelta_sensor_info.dat: error: cannot be read (Permission denied): rdsensorinfo cannot load it
zoracat check: 5 errors, 0 warnings, 2 files checked
EXPECTED
failed=0
if [ "$status" != 1 ]; then
  echo "exit status $status, expected 1"
  failed=1
fi
if ! diff -u "$out/expected" "$out/stdout"; then
  failed=1
fi
if [ "$failed" != 0 ]; then
  echo "--- standard error of the run:"
  cat "$out/stderr"
fi
exit "$failed"
