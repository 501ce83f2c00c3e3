#!/bin/sh
# The manual page zoracat-data(5) formats without a warning and lays out as a
# reader meets it: its sections in order at the left margin, its message
# subsections, the version in the footer, no line wider than the terminal
# page, no roff request or escape left in the text, no word hyphenated (the
# names, paths and messages it quotes must read exactly).
#   data_page.sh PAGE VERSION
set -eu
page=$1 version=$2
status=0
problem() { echo "data_page: $*" >&2; status=1; }

warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
[ -z "$warnings" ] || problem "groff warns:
$warnings"

# The page as man(1) shows it, without bold and underline.
text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
[ -n "$text" ] || { problem "the page renders as nothing"; exit 1; }
first=$(printf '%s\n' "$text" | sed -n '1p')
last=$(printf '%s\n' "$text" | sed '/^ *$/d' | sed -n '$p')
case $first in "ZORACAT-DATA(5)"*"File Formats"*"ZORACAT-DATA(5)") ;; *) problem "header line: $first" ;; esac
case $last in "zoracat $version "*"ZORACAT-DATA(5)") ;; *) problem "footer line: $last" ;; esac

# Sections and subsections, each once and in this order.
headings=$(printf '%s\n' "$text" | sed -n 's/^\([A-Z][A-Z ]*[A-Z]\)$/\1/p; s/^   \([A-Z][a-z].*\)$/   \1/p')
expected="NAME
SYNOPSIS
DESCRIPTION
THE PRODUCT CATALOGUE
   Product elements
   Algorithm elements
   Numbering
   Full names
   Ranges
   Fill values by type
   Descriptions
   Rules that surprise
PRODUCT ALIASES
BAND CHARACTERISTICS
KEYWORD SUITES
MESSAGES
   The catalogue
   Alias files
   Band characteristics
   Keyword suites
   Storage
   Verbose output
SEE ALSO"
if [ "$headings" != "$expected" ]; then
  problem "the headings are not as expected:"
  printf '%s\n' "$headings" | diff -u /dev/fd/3 - 3<<EXPECTED >&2 || true
$expected
EXPECTED
fi

# Body text indented under its heading, no line past 80 columns.
printf '%s\n' "$text" | awk 'length($0) > 80 { print "line " NR " is " length($0) " columns wide" }' >&2
wide=$(printf '%s\n' "$text" | awk 'length($0) > 80' | wc -l)
[ "$wide" -eq 0 ] || problem "$wide lines are wider than 80 columns"

# Nothing of the source shows: no request, no font or character escape, no
# unsubstituted configure variable, no hyphen that groff put in a word.
leaked=$(printf '%s\n' "$text" | grep -n -e '^\.' -e '\\f' -e '\\(' -e '\\\*' -e '@[A-Z_]*@' -e "$(printf '\342\200\220')\$" || true)
[ -z "$leaked" ] || problem "source or hyphenation shows in the text:
$leaked"

# A few messages, word for word, on one line each as a host would match them.
for message in 'ZORADATAROOT environment variable is not defined.' \
  '-E- rdsensorinfo.cpp: ZORADATAROOT env variable undefined.' \
  'productInfo.cpp Line 299: could not open product XML file = PATH' \
  '-E- productAlias.cpp: alias file PATH: PROBLEM (file ignored)'; do
  printf '%s\n' "$text" | grep -qF -- "$message" || problem "no line holds the message: $message"
done
exit $status
