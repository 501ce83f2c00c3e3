#!/bin/sh
# Makes the decimal-comma locale de_DE.UTF-8 in the directory given, for the
# tests that run under it with LOCPATH pointing there (from Debian's locales
# package: its source files, compiled here, so the system needs none built).
set -eu
dir=$1
rm -rf "$dir"
mkdir -p "$dir"
localedef -i de_DE -f UTF-8 "$dir/de_DE.UTF-8"
