#!/bin/sh
# The tool holds one copy of each rule: it links the rules archive (with the
# handle interface) and not the shared library, and exports none of the
# library's functions, so that nothing it loads can bind to its copies.
#   exports_nothing.sh TOOL EXPORTS_FILE
set -eu
tool=$1 allowed=$2
status=0
if readelf -d "$tool" | grep -E 'NEEDED.*\[libzoracat\.so'; then
  echo "the tool links the shared library besides the rules" >&2; status=1
fi
exported=$(nm -D --defined-only "$tool" | awk '{ print $3 }' | sed 's/@.*//' | grep -xF -f "$allowed" || true)
if [ -n "$exported" ]; then
  echo "library functions exported from the tool:" >&2; echo "$exported" >&2; status=1
fi
exit $status
