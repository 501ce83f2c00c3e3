#!/bin/sh
# zoracat check --strict raises no false alarm: the bundled sample data root,
# and a copy of it written otherwise but read the same (re-indented, with
# comments, exponent notation and CRLF line ends), give 0 findings.
#   check_clean_variants.sh TOOL SAMPLEROOT OUTDIR
set -eu
tool=$1 sample=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
variant=$out/variant
cp -R "$sample" "$variant"

numbers='validMin\|validMax\|displayMin\|displayMax\|scaleFactor\|addOffset\|fillValue'
for xml in "$variant/common/product.xml" "$variant/common/GCMDKeywords.xml"; do
  # Exponent notation, numbers on lines of their own, tabs before the
  # indentation, comments between elements.
  sed -e "s#<\($numbers\)>\(-\{0,1\}[0-9][0-9.]*\)</#<\1>\2e0</#g" \
      -e "s#<\($numbers\)>\([^<]*\)</\($numbers\)>#<\1>\n\t\t  \2\n\t\t</\3>#g" \
      -e 's|^\( *\)<|\t\1<|' \
      -e 's|</algorithm>|</algorithm> <!-- end of the algorithm -->|' \
      -e 's|^\(\t *\)<suite |\1<!-- a suite -->\n\1<suite |' \
      -e 's|^\(\t *\)<product |\1<!-- a product -->\n\1<product |' \
      "$xml" >"$xml.new"
  mv "$xml.new" "$xml"
done
for dat in $(find "$variant" -name zelta_sensor_info.dat); do
  # Band values in exponent notation, keys indented with tabs and blanks,
  # indented comments.
  awk '/^[A-Za-z_0-9]+\([0-9]+\) *= *[-+0-9.eE]+ *$/ {
         split($0, part, "="); key = part[1]; gsub(/ /, "", key)
         printf "\t %s\t=  %.9e\n", key, part[2] + 0
         if (key ~ /^Lambda/) print "   # the wavelength of a band"
         next }
       { print }' "$dat" >"$dat.new"
  mv "$dat.new" "$dat"
done
for json in $(find "$variant" -name product_alias.json); do
  sed -e 's|^|\t|' -e 's|": |"  :  |g' "$json" >"$json.new"
  mv "$json.new" "$json"
done
# CRLF line ends everywhere.
for file in $(find "$variant" -type f); do
  sed -e 's|$|\r|' "$file" >"$file.new"
  mv "$file.new" "$file"
done

failed=0
for root in "$sample" "$variant"; do
  status=0
  # The runner is a command with its options: split into words on purpose.
  # shellcheck disable=SC2086
  ${ZORACAT_TOOL_RUNNER:-} "$tool" check --strict --data-root "$root" >"$out/stdout" 2>"$out/stderr" || status=$?
  if [ "$status" != 0 ] || ! grep -q '^zoracat check: 0 errors, 0 warnings, 7 files checked$' "$out/stdout"; then
    echo "zoracat check --strict on $root: exit status $status"
    cat "$out/stdout" "$out/stderr"
    failed=1
  fi
done
# The variant must really be written otherwise.
grep -q 'e0' "$variant/common/product.xml" && grep -q "$(printf '\r')" "$variant/seawifs/zelta_sensor_info.dat" &&
  grep -q 'e+02' "$variant/seawifs/zelta_sensor_info.dat" || { echo "the variant was not rewritten"; failed=1; }
exit "$failed"
