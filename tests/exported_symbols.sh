#!/bin/sh
# Checks that the shared libraries export exactly the documented API:
# every exported symbol is listed in the allow-list, and nothing of the
# parsers used inside (pugixml, RapidJSON) or the C++ runtime leaks.
# Symbols that a sanitizer build adds are not ours and are left out.
set -eu
zoracat=$1 tamrix=$2 allowed=$3
exported=$(mktemp)
trap 'rm -f "$exported"' EXIT
for lib in "$zoracat" "$tamrix"; do
  nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVWiu]$/ { print $3 }'
done | sed 's/@.*//' | grep -Ev '^__(odr_asan|asan|ubsan|sancov)' | sort -u > "$exported"
status=0
# The parsers' own symbols (their namespaces, typeinfo and vtables); the
# catalogue's typed exports merely take a pugi::xml_node parameter.
if c++filt < "$exported" |
   grep -E '^((typeinfo|typeinfo name|vtable|VTT|guard variable) for )?(pugi|rapidjson)::|RAPIDJSON'; then
  echo "parser symbols are exported" >&2; status=1
fi
# A host needs pugixml (RapidJSON is header-only) and nothing else: the
# data-root check's units test comes from its caller.
if readelf -d "$zoracat" | grep -E 'NEEDED.*\[libudunits'; then
  echo "libzoracat needs UDUNITS-2" >&2; status=1
fi
extra=$(grep -vxF -f "$allowed" "$exported" || true)
if [ -n "$extra" ]; then
  echo "symbols exported but not in the API:" >&2; echo "$extra" >&2; status=1
fi
missing=$(grep -vxF -f "$exported" "$allowed" || true)
if [ -n "$missing" ]; then
  echo "API symbols not exported:" >&2; echo "$missing" >&2; status=1
fi
exit $status
