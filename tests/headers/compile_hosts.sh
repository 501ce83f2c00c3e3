#!/bin/sh
# Builds a host of each interface against the public headers in one
# language level, warnings as errors, and runs it on the sample data root:
#   C89, C99, C11:        the process-wide host and the handle host against
#                         zoracat.h, the handle host against zoracat_root.h
#                         alone
#   C++98, C++17, C++20:  the same three, compiled as C++, and the host of
#                         the C++ steps
#   compile_hosts.sh LEVEL WORKDIR SAMPLEROOT LIBDIR CC CXX [FLAGS]
# LEVEL is a -std= value (c89 ... c++20); FLAGS holds the include options
# and whatever else the build adds (the sanitizers of a sanitizer build,
# whose runtime must come first).
set -eu
level=$1 work=$2 sample=$3 libdir=$4 cc=$5 cxx=$6 flags=${7:-}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
warnings="-std=$level -pedantic -Wall -Wextra -Werror"
status=0

# BUILD NAME COMPILER SOURCE [OPTION...]: compiles and links one host.
build() {
  name=$1 compiler=$2 source=$3
  shift 3
  # shellcheck disable=SC2086 # the flags are words
  if ! $compiler $warnings $flags "$@" -o "$work/$name" "$source" -L"$libdir" -lzoracat -ltamrix \
      -Wl,-rpath,"$libdir"; then
    echo "compile_hosts: $name does not build as $level" >&2
    status=1
    return 1
  fi
}
# RUN NAME [ARGUMENT...]: runs one host on the sample data root.
run() {
  name=$1
  shift
  ZORADATAROOT=$sample "$work/$name" "$@" || { echo "compile_hosts: $name ($level) failed" >&2; status=1; }
}

case $level in
c++*)
  build process "$cxx" "$here/process_host.c" -x c++ && run process
  build handle "$cxx" "$here/handle_host.c" -x c++ && run handle "$sample"
  build handle_root_only "$cxx" "$here/handle_host.c" -x c++ -DZORACAT_ROOT_ONLY && run handle_root_only "$sample"
  build cpp "$cxx" "$here/cpp_host.cpp" && run cpp
  ;;
*)
  build process "$cc" "$here/process_host.c" && run process
  build handle "$cc" "$here/handle_host.c" && run handle "$sample"
  build handle_root_only "$cc" "$here/handle_host.c" -DZORACAT_ROOT_ONLY && run handle_root_only "$sample"
  ;;
esac
exit $status
