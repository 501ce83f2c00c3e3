# Sourced by check_abi.sh and dump_release.sh: the one way an ABI dump of
# this project is made, so that a release's dump and a build's compare.
#
# ABI_DUMP LIBRARY VERSION OUTPUT HEADER...: dumps the shared library
# LIBRARY (the real file, not a link) with abi-dumper, restricted to the
# public headers given, as version VERSION into OUTPUT.  A dump names files
# by their base names only: no path of the machine that made it.
abi_dump() {
  dump_library=$1 dump_version=$2 dump_output=$3
  shift 3
  printf '%s\n' "$@" >"$dump_output.headers"
  abi-dumper "$dump_library" -o "$dump_output" -lver "$dump_version" -public-headers "$dump_output.headers" \
    -sort >"$dump_output.log" 2>&1 || {
    cat "$dump_output.log" >&2
    return 1
  }
  rm -f "$dump_output.headers" "$dump_output.log"
}

# HAS_DEBUG_INFO LIBRARY: whether abi-dumper can read LIBRARY's types.
has_debug_info() {
  readelf -S "$1" 2>/dev/null | grep -q '\.debug_info'
}
