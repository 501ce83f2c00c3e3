#!/bin/sh
# The tool is a client of the shared library only: it links libzoracat,
# calls only the functions the library exports, and holds no function of
# the library's own (no rule compiled into it, nothing it could bind to
# instead of the library).
#   exports_only.sh TOOL LIBRARY EXPORTS_FILE
set -eu
tool=$1 library=$2 allowed=$3
status=0
if ! readelf -d "$tool" | grep -qE 'NEEDED.*\[libzoracat\.so'; then
  echo "the tool does not link the shared library" >&2; status=1
fi
# What the tool takes from the library: its undefined symbols that the
# library defines, each one of the exports.
undefined=$(nm -D --undefined-only "$tool" | awk '{ print $NF }' | sed 's/@.*//' | sort -u)
provided=$(nm -D --defined-only "$library" | awk '{ print $3 }' | sed 's/@.*//' | sort -u)
used=$(printf '%s\n' "$undefined" | grep -xF "$provided" || true)
if [ -z "$used" ]; then
  echo "the tool calls nothing of the library" >&2; status=1
fi
unlisted=$(printf '%s\n' "$used" | grep -vxF -f "$allowed" || true)
if [ -n "$unlisted" ]; then
  echo "the tool uses symbols of the library that are not exports:" >&2; echo "$unlisted" >&2; status=1
fi
# No function of the library defined inside the tool: none of its exports,
# nothing of its internal namespaces or of the parser inside it.
defined=$(nm --defined-only "$tool" | awk '{ print $3 }')
copies=$(printf '%s\n' "$defined" | grep -xF -f "$allowed" || true)
internals=$(printf '%s\n' "$defined" | c++filt | grep -E '^((typeinfo|vtable|guard variable) for )?(catalog|sensorfile|productrecord|zoracat|pugi)::' || true)
if [ -n "$copies$internals" ]; then
  echo "functions of the library defined in the tool:" >&2; printf '%s\n%s\n' "$copies" "$internals" >&2; status=1
fi
exit $status
