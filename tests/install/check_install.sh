#!/bin/sh
# Installs the build tree into a scratch prefix, then builds and runs a C host
# program against it twice: once through pkg-config, once through the CMake
# package.  An optional fourth argument gives extra C flags (the sanitizers
# of a sanitizer build, whose runtime must come first).
set -eu
build=$1 source=$2 work=$3 cflags=${4:-}
rm -rf "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(find "$prefix" -name zoracat.pc -exec dirname {} \; | head -n 1)
export PKG_CONFIG_PATH=$libdir
export LD_LIBRARY_PATH=$(dirname "$libdir")
export ZORADATAROOT=$prefix/share/zoracat/sample
cc $cflags -o "$work/host-pkgconfig" "$source/host.c" $(pkg-config --cflags --libs zoracat)
"$work/host-pkgconfig"
cmake -S "$source" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="$cflags" >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/host"
