#!/bin/sh
# Installs the build tree into a scratch prefix, then builds and runs a C host
# program against it twice: once through pkg-config, once through the CMake
# package.
set -eu
build=$1 source=$2 work=$3
rm -rf "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(find "$prefix" -name zoracat.pc -exec dirname {} \; | head -n 1)
export PKG_CONFIG_PATH=$libdir
export LD_LIBRARY_PATH=$(dirname "$libdir")
cc -o "$work/host-pkgconfig" "$source/host.c" $(pkg-config --cflags --libs zoracat)
"$work/host-pkgconfig"
cmake -S "$source" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/host"
