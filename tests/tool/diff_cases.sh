#!/bin/sh
# zoracat diff on pairs of small data roots: the root roots/diff_base against
# a copy of it changed by one edit per case (a table: the edit, the exit
# status and the whole standard output expected), a root against itself, and
# a root that cannot be read.
#   diff_cases.sh TOOL WELLFORMED BASE OUT
# ZORACAT_TOOL_RUNNER, when set, is a command put before the tool.
set -eu
tool=$1 wellformed=$2 base=$3 out=$4
rm -rf "$out"
mkdir -p "$out"
failed=0

# A fresh copy of the base root, for one case's edit.
copy() { rm -rf "$out/$1" && cp -R "$base" "$out/$1"; }
# Replaces the text FROM by TO in FILE of a case's copy (FROM and TO are sed
# patterns without "|").
change() { sed -i "s|$3|$4|" "$out/$1/$2"; }

# compare NAME OLD NEW STATUS [OPTION...]: runs the diff, expects the status
# and, on standard output, the text of $out/NAME.expected.
compare() {
  name=$1 old=$2 new=$3 expected=$4
  shift 4
  status=0
  # The runner is a command with its options: split into words on purpose.
  # shellcheck disable=SC2086
  ${ZORACAT_TOOL_RUNNER:-} "$tool" diff "$old" "$new" "$@" >"$out/$name.stdout" 2>"$out/$name.stderr" || status=$?
  if [ "$status" != "$expected" ]; then
    echo "$name: exit status $status, expected $expected"
    cat "$out/$name.stderr"
    failed=1
  fi
  if ! diff -u "$out/$name.expected" "$out/$name.stdout"; then
    echo "$name: standard output differs (above)"
    failed=1
  fi
}

# case NAME STATUS: the case's copy against the base root, expecting the
# lines that follow on standard input.
case_() {
  cat >"$out/$1.expected"
  compare "$1" "$base" "$out/$1" "$2"
}

# ---- no change: the root against itself and against a copy laid out otherwise
: >"$out/itself.expected"
compare itself "$base" "$base" 0
copy reindented
sed -i 's/^  *//' "$out/reindented/common/product.xml"
case_ reindented 0 </dev/null

# ---- names
copy name_gained
change name_gained common/product.xml '<product name="dn">' '<product name="poc"><units>mg m^-3</units><category>Biology</category><algorithm><description>POC</description></algorithm></product>\n  <product name="dn">'
case_ name_gained 1 <<'END'
SeaWiFS:
  names gained: poc
END

copy numbered_gained
change numbered_gained seawifs/zelta_sensor_info.dat 'Nbands = 3' 'Nbands = 4\nLambda(4) = 670\nF0(4) = 150.0\nTau_r(4) = 0.04'
case_ numbered_gained 1 <<'END'
SeaWiFS:
  Rrs_<wave>: 412..670 gained 670
  Nbands 3 -> 4
  NbandsVIS 3 -> 4
  wavelengths gained 670
END

copy numbered_lost
change numbered_lost common/product.xml '<paramDesignator>visible' '<paramDesignator>uv'
case_ numbered_lost 1 <<'END'
SeaWiFS:
  Rrs_<wave>: 412..555 lost (all 3)
END

# ---- records
copy field_changed
change field_changed common/product.xml '<validMax>0.015' '<validMax>0.02'
case_ field_changed 1 <<'END'
SeaWiFS:
  Rrs_<wave> at 412..555: validMax 0.015 -> 0.02
END

copy text_changed
change text_changed common/product.xml '<units>mg m^-3' '<units>mg/m^3'
case_ text_changed 1 <<'END'
SeaWiFS:
  chl: units "mg m^-3" -> "mg/m^3"
END
# A text of the same length: its letters count, not only its length.
copy text_same_length
change text_same_length common/product.xml '<units>mg m^-3' '<units>mg m^-2'
case_ text_same_length 1 <<'END'
SeaWiFS:
  chl: units "mg m^-3" -> "mg m^-2"
END

# CF problems that appear and go with a change: said once for the names of
# a template that share them.
copy cf_problem
change cf_problem common/product.xml '<validMin>0<' '<validMin>-40000<'
case_ cf_problem 1 <<'END'
SeaWiFS:
  Rrs_<wave> at 412..555: validMin 0 -> -40000
  Rrs_<wave> at 412..555: CF problem appears: fill_in_range (fill value -32767 lies inside the valid range -40000..0.015, so data equal to it read back as missing)
END
cat >"$out/cf_problem_goes.expected" <<'END'
SeaWiFS:
  Rrs_<wave> at 412..555: validMin -40000 -> 0
  Rrs_<wave> at 412..555: CF problem goes: fill_in_range
END
compare cf_problem_goes "$out/cf_problem" "$base" 1
# The check's CF findings: one diff already says per name is not said again
# among the new findings (above); a gained name's is.
copy cf_name_gained
change cf_name_gained common/product.xml '<product name="dn">' '<product name="poc"><units>mg m^-3</units><category>Biology</category><range><validMin>-40000</validMin><validMax>40</validMax></range><algorithm><description>POC</description></algorithm></product>\n  <product name="dn">'
case_ cf_name_gained 1 <<'END'
SeaWiFS:
  names gained: poc
new findings:
  common/product.xml:29: warning: pair "poc": fill value -32767 lies inside the valid range -40000..40, so data equal to it read back as missing
END

# A sensor named, here one without a band file in either root: the names
# that need no band.
cat >"$out/sensor_named.expected" <<'END'
MODISA:
  chl: units "mg m^-3" -> "mg/m^3"
END
compare sensor_named "$base" "$out/text_changed" 1 --sensor modisa

# ---- aliases
copy alias_gained
change alias_gained common/product_alias.json '^{' '{\n  "rrs_blue": { "name": "Rrs_443", "prefix": "rrs_blue", "suffix": "" },'
case_ alias_gained 1 <<'END'
SeaWiFS:
  alias gained: rrs_blue -> Rrs_443 (common/product_alias.json)
END

copy alias_retargeted
change alias_retargeted common/product_alias.json '"name": "chl"' '"name": "Rrs_443"'
case_ alias_retargeted 1 <<'END'
SeaWiFS:
  alias chlorophyll: chl -> Rrs_443 (common/product_alias.json)
END

copy alias_moved
mv "$out/alias_moved/common/product_alias.json" "$out/alias_moved/seawifs/product_alias.json"
case_ alias_moved 1 <<'END'
SeaWiFS:
  alias chlorophyll: (common/product_alias.json -> seawifs/product_alias.json)
END

# ---- bands
copy array_changed
change array_changed seawifs/zelta_sensor_info.dat 'F0(2) = 190.0' 'F0(2) = 199.5'
change array_changed seawifs/zelta_sensor_info.dat 'F0(3) = 185.0' 'F0(3) = 186.0'
case_ array_changed 1 <<'END'
SeaWiFS:
  Fobar: bands 2 (443 nm), 3 (555 nm) changed; largest relative change 5% at band 2 (443 nm): 190 -> 199.5
END

# A band inserted in the middle: the others are matched by wavelength, so no
# array changes.
copy band_inserted
cat >"$out/band_inserted/seawifs/zelta_sensor_info.dat" <<'END'
Nbands = 4
Lambda(1) = 412
Lambda(2) = 443
Lambda(3) = 490
Lambda(4) = 555
F0(1) = 170.0
F0(2) = 190.0
F0(3) = 195.0
F0(4) = 185.0
Tau_r(1) = 0.31
Tau_r(2) = 0.23
Tau_r(3) = 0.16
Tau_r(4) = 0.09
END
case_ band_inserted 1 <<'END'
SeaWiFS:
  Rrs_<wave>: 412..555 gained 490
  Nbands 3 -> 4
  NbandsVIS 3 -> 4
  wavelengths gained 490
END

copy band_file_removed
rm "$out/band_file_removed/seawifs/zelta_sensor_info.dat"
case_ band_file_removed 1 <<'END'
SeaWiFS:
  Rrs_<wave>: 412..555 lost (all 3)
  band file removed: seawifs/zelta_sensor_info.dat
END

# ---- keyword suites
copy suites_changed
change suites_changed common/GCMDKeywords.xml '<keyword>EARTH SCIENCE &gt; OCEANS &gt; OCEAN OPTICS</keyword>' '<keyword>EARTH SCIENCE \&gt; OCEANS \&gt; OCEAN COLOR</keyword>'
change suites_changed common/GCMDKeywords.xml '</GCMDKeywords>' '  <suite name="SST"><keyword>SEA SURFACE TEMPERATURE</keyword></suite>\n</GCMDKeywords>'
case_ suites_changed 1 <<'END'
keyword suites:
  suite gained: SST (1 keyword)
  suite OC: gained "EARTH SCIENCE > OCEANS > OCEAN COLOR"; lost "EARTH SCIENCE > OCEANS > OCEAN OPTICS"
END

# ---- check findings: new ones, and old ones that only moved
copy finding_new
change finding_new common/product.xml '<category>Biology' '<unit>mg</unit>\n    <category>Biology'
case_ finding_new 1 <<'END'
new findings:
  common/product.xml:6: warning: "unit" in product "chl" is not read; did you mean "units"?
END
copy finding_moved
change finding_moved common/product.xml '<products>' '<products>\n  <!-- a comment moves every line -->'
change finding_moved common/product.xml '<category>Biology' '<unit>mg</unit>\n    <category>Biology'
: >"$out/finding_moved.expected"
compare finding_moved "$out/finding_new" "$out/finding_moved" 0

# A finding OLD has once and NEW twice: one of them is new.
copy finding_once
change finding_once common/product.xml '<category>Biology' '<range min="400" max="500"><displayMax>1</displayMax></range>\n    <category>Biology'
copy finding_twice
change finding_twice common/product.xml '<category>Biology' '<range min="400" max="500"><displayMax>1</displayMax></range>\n    <range min="400" max="500"><displayMax>2</displayMax></range>\n    <category>Biology'
cat >"$out/finding_twice.expected" <<'END'
new findings:
  common/product.xml:7: warning: range for 400 to 500 never applies: its pairs are unnumbered, read with number -1
END
compare finding_twice "$out/finding_once" "$out/finding_twice" 1

# ---- the JSON form of one case (the paths as given)
json_case() {
  name=$1
  shift
  sed -e "s|@BASE@|$base|g" -e "s|@OUT@|$out|g" >"$out/$name.expected"
  compare "$name" "$base" "$out/$1" 1 --json
  "$wellformed" json "$out/$name.stdout" || failed=1
}
json_case field_changed_json field_changed <<'END'
{
  "old": "@BASE@",
  "new": "@OUT@/field_changed",
  "changed": true,
  "sensorsCompared": [
    "SeaWiFS"
  ],
  "sensors": [
    {
      "sensor": "SeaWiFS",
      "sensorId": 0,
      "names": {
        "gained": [],
        "lost": []
      },
      "records": [
        {
          "name": "Rrs_412",
          "fields": [
            {
              "field": "validMax",
              "old": 0.015,
              "new": 0.02
            }
          ],
          "cfProblems": {
            "appear": [],
            "go": []
          }
        },
        {
          "name": "Rrs_443",
          "fields": [
            {
              "field": "validMax",
              "old": 0.015,
              "new": 0.02
            }
          ],
          "cfProblems": {
            "appear": [],
            "go": []
          }
        },
        {
          "name": "Rrs_555",
          "fields": [
            {
              "field": "validMax",
              "old": 0.015,
              "new": 0.02
            }
          ],
          "cfProblems": {
            "appear": [],
            "go": []
          }
        }
      ],
      "aliases": {
        "gained": [],
        "lost": [],
        "changed": []
      },
      "bands": {
        "file": {
          "old": "seawifs/zelta_sensor_info.dat",
          "new": "seawifs/zelta_sensor_info.dat"
        },
        "counts": [],
        "wavelengths": {
          "gained": [],
          "lost": []
        },
        "arrays": []
      }
    }
  ],
  "keywordSuites": {
    "gained": [],
    "lost": [],
    "changed": []
  },
  "newFindings": []
}
END

# The CF problems in JSON: as zoracat cdl --json writes them, one per name.
# shellcheck disable=SC2086
${ZORACAT_TOOL_RUNNER:-} "$tool" diff "$base" "$out/cf_problem" --json >"$out/cf_problem_json.stdout" || true
"$wellformed" json "$out/cf_problem_json.stdout" || failed=1
if [ "$(grep -c '"problem": "fill_in_range"' "$out/cf_problem_json.stdout")" != 3 ] ||
  ! grep -q '"finding": "fill value -32767 lies inside the valid range -40000..0.015' "$out/cf_problem_json.stdout"; then
  echo "cf_problem_json: the CF problems of the three Rrs names are not in the JSON"
  failed=1
fi

# ---- trouble: a root that cannot be read, with its findings
copy broken
change broken common/product.xml '<category>Biology</category>' ''
: >"$out/broken.expected"
compare broken "$base" "$out/broken" 2
grep -q 'cannot compare' "$out/broken.stderr" || { echo "broken: no trouble said"; failed=1; }
grep -q 'common/product.xml:[0-9]*: error: product "chl" has no "category" element' "$out/broken.stderr" ||
  { echo "broken: the root's findings are not said"; failed=1; }
: >"$out/missing.expected"
compare missing "$base" "$out/no-such-root" 2

exit "$failed"
