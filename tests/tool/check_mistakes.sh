#!/bin/sh
# Each mistake that the library reads without a word, made in a copy of the
# bundled sample data root, makes zoracat check --strict fail with a finding
# at the file and line of the mistake.
#   check_mistakes.sh TOOL SAMPLEROOT OUTDIR
set -eu
tool=$1 sample=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
failed=0

# fresh: a new copy of the sample root in $root.
fresh() {
  root=$out/$1
  cp -R "$sample" "$root"
}
# lineOf FILE PATTERN: the first line of FILE (under $root) matching PATTERN.
lineOf() { grep -n -m 1 -e "$2" "$root/$1" | cut -d: -f1; }
# expect NAME FILE LINE TEXT: the check fails and reports TEXT at FILE:LINE.
expect() {
  status=0
  # The runner is a command with its options: split into words on purpose.
  # shellcheck disable=SC2086
  ${ZORACAT_TOOL_RUNNER:-} "$tool" check --strict --data-root "$root" >"$out/$1.stdout" 2>&1 || status=$?
  if [ "$status" != 1 ] || ! grep -q -F -e "$2:$3: " "$out/$1.stdout" ||
     ! grep -F -e "$2:$3: " "$out/$1.stdout" | grep -q -F -e "$4"; then
    echo "$1: expected \"$2:$3: ...$4...\", exit status $status:"
    cat "$out/$1.stdout"
    failed=1
  fi
}
catalogue=common/product.xml
seawifs=seawifs/zelta_sensor_info.dat

# mistake NAME FILE PATTERN EDIT TEXT: in a fresh copy, EDIT (a sed command)
# on the first line of FILE that matches PATTERN, then expect TEXT there.
mistake() {
  fresh "$1"
  line=$(lineOf "$2" "$3")
  sed -i "${line}$4" "$root/$2"
  expect "$1" "$2" "$line" "$5"
}
mistake comma_decimal $catalogue '<validMax>0.1</validMax>' 's|0.1|0,1|' '"validMax" "0,1" is read as 0'
mistake misspelled_unit $catalogue '<units>' 's|units>|unit>|g' 'did you mean "units"?'
mistake misspelled_validMin $catalogue '<validMin>' 's|validMin>|validmin>|g' 'did you mean "validMin"?'
mistake misspelled_paramDesignator $catalogue '<paramDesignator>' 's|paramDesignator>|paramDesignater>|g' \
  'did you mean "paramDesignator"?'
mistake integer_too_large $catalogue '<cat_ix>' 's|<cat_ix>[0-9]*<|<cat_ix>99999999999<|' 'lies outside the 32-bit range'
mistake trailing_text $catalogue '<rank>' 's|</rank>|x</rank>|' 'the conversion stops at "x"'
mistake infinite $catalogue '<displayMax>' 's|<displayMax>[^<]*<|<displayMax>1e999<|' 'is not finite'
mistake type_without_rule $catalogue '<type>ubyte</type>' 's|ubyte|uchar|' 'no fill-value rule'
# The CF rule: a valid range that packs outside the type, reported at each
# pair that writes it (the line of its algorithm), and with the numbers it
# holds for where a range of some wavelengths sets it.
# firstAlgorithmOf NAME: the line of the first algorithm of product NAME.
firstAlgorithmOf() {
  awk -v from="$(lineOf $catalogue "<product name=\"$1\">")" 'NR > from && /<algorithm/ { print NR; exit }' \
    "$root/$catalogue"
}
fresh cf_range_outside_type
sed -i "$(lineOf $catalogue '<product name="ndvi">'),/<\/product>/s|<scaleFactor>1.0e-4</scaleFactor>|<scaleFactor>3.0e-5</scaleFactor>|" \
  "$root/$catalogue"
expect cf_range_outside_type $catalogue "$(firstAlgorithmOf ndvi)" \
  'pair "ndvi": valid range -1..1 packs to -33333..33333, outside short -32768..32767'
fresh cf_range_of_some_numbers
sed -i "$(lineOf $catalogue '<range min="600" max="725">')s|\$|<validMax>1.0</validMax>|" "$root/$catalogue"
expect cf_range_of_some_numbers $catalogue "$(firstAlgorithmOf Rrs)" \
  'pair "Rrs_<wave>" with numbers 600 to 725: valid range -0.01..1 packs to -30000..475000, outside short'
mistake lambda_typo $seawifs '^Lambda(2)' 's|= 443|= 4430|' 'count as emissive'
mistake lambda_twice $seawifs '^Lambda(3)' 's|Lambda(3)|Lambda(2)|' 'sets the wavelength of band 2 again'
mistake value_comma $seawifs '^F0(1)' 's|\.|,|' 'is read as 162: the conversion stops at ",0923"'
mistake alias_member common/product_alias.json '"prefix"' 's|"prefix"|"prefx"|' 'did you mean "prefix"?'
mistake keyword_element common/GCMDKeywords.xml '<keyword>' 's|keyword>|Keyword>|g' 'did you mean "keyword"?'
# Two suites on one line: the misspelled name attribute of the first does not
# hide that the second has none.
mistake suites_on_one_line common/GCMDKeywords.xml '<GCMDKeywords>' 's|<GCMDKeywords>|&<suite nmae="x"/><suite/>|' \
  'suite without a "name" attribute is never found'
mistake count_too_high $seawifs '^Nbands' 's|= 8|= 88|' 'bands 9 to 88 have no "Lambda" line'
[ "$(grep -c "^$seawifs:" "$out/count_too_high.stdout")" = 1 ] ||
  { echo "count_too_high: more than one finding"; cat "$out/count_too_high.stdout"; failed=1; }

# What the readers cut short: a NUL byte ends the XML text, nested markup
# cuts a value to its first piece, a line of 100 KB arrives in pieces (one
# finding for it), a later band count below 1 loses every band, a band file
# cut after its "Lambda" lines has no value of a family every other file sets.
mistake nul_after_product $catalogue '</product>' 's|$|</products>\x00|' 'a NUL byte, where the XML parser stops'
mistake nul_after_suite common/GCMDKeywords.xml '</suite>' 's|$|</GCMDKeywords>\x00|' 'a NUL byte'
mistake nested_markup $catalogue '<description>' 's|</description>|<b>bold</b> text</description>|' \
  'nested markup cuts off "bold text"'
mistake long_line $seawifs '^F0(1)' "s|\$| $(head -c 100000 /dev/zero | tr '\0' x)|" 'is read in pieces'
[ "$(grep -c "^$seawifs:" "$out/long_line.stdout")" = 1 ] ||
  { echo "long_line: more than one finding"; head -c 2000 "$out/long_line.stdout"; failed=1; }
fresh later_count_below_one
echo 'Nbands = -1' >>"$root/$seawifs"
expect later_count_below_one $seawifs "$(wc -l <"$root/$seawifs" | awk '{ print $1 }')" 'is below 1: every band is lost'
fresh cut_after_lambda
sed -i "$(grep -n '^Lambda' "$root/$seawifs" | tail -n 1 | cut -d: -f1)q" "$root/$seawifs"
expect cut_after_lambda $seawifs "$(lineOf $seawifs '^Nbands')" 'none of the 8 reflective bands has a F0, Tau_r'

fresh missing_closing_tag
line=$(lineOf $catalogue '<algorithm')
closing=$(awk -v from="$line" 'NR > from && /<\/algorithm>/ { print NR; exit }' "$root/$catalogue")
sed -i "${closing}d" "$root/$catalogue"
status=0
# shellcheck disable=SC2086
${ZORACAT_TOOL_RUNNER:-} "$tool" check --data-root "$root" >"$out/missing_closing_tag.stdout" 2>&1 || status=$?
[ "$status" = 1 ] && grep -q -F "\"algorithm\" (opened on line $line)" "$out/missing_closing_tag.stdout" ||
  { echo "missing_closing_tag: the open element is not named, exit status $status"; cat "$out/missing_closing_tag.stdout"; failed=1; }

fresh lambda_missing
sed -i '/^Lambda(5)/d' "$root/$seawifs"
expect lambda_missing $seawifs "$(lineOf $seawifs '^F0(5)')" 'band 5 has no "Lambda" line'

fresh cut_short
head -c "$(($(wc -c <"$sample/$seawifs") * 2 / 3))" "$sample/$seawifs" >"$root/$seawifs"
expect cut_short $seawifs "$(wc -l <"$root/$seawifs" | awk '{ print $1 + 1 }')" 'the last line has no line end'
grep -q "$seawifs:.*reflective bands have" "$out/cut_short.stdout" ||
  { echo "cut_short: no band reported without its values"; failed=1; }

# An empty file does not parse at its first line.
fresh empty_catalogue
: >"$root/$catalogue"
expect empty_catalogue $catalogue 1 'No document element found'

# A file in UTF-16: the parser converts it, so its findings give no line
# (never a wrong one), after a note that says why.
fresh utf16_catalogue
sed -i 's|units>|unit>|g' "$root/$catalogue"
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$root/$catalogue"; } >"$root/converted" &&
  mv "$root/converted" "$root/$catalogue"
status=0
# shellcheck disable=SC2086
${ZORACAT_TOOL_RUNNER:-} "$tool" check --strict --data-root "$root" >"$out/utf16_catalogue.stdout" 2>&1 || status=$?
findings=$(grep "^$catalogue:" "$out/utf16_catalogue.stdout" || true)
if [ "$status" != 1 ] || ! echo "$findings" | grep -q -F "$catalogue: note: read as UTF-16 (little-endian)" ||
   ! echo "$findings" | grep -q -F "$catalogue: warning: \"unit\" in product" ||
   echo "$findings" | grep -q "^$catalogue:[0-9]"; then
  echo "utf16_catalogue: expected findings without a line after a note on the encoding, exit status $status:"
  cat "$out/utf16_catalogue.stdout"
  failed=1
fi

exit "$failed"
