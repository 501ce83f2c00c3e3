#!/bin/sh
# Builds the Debian packages with scripts/package and checks them with
# dpkg-deb and lintian: the four packages of VERSION, the files each holds
# (and no other: the copyright file and Debian changelog included), their
# Depends (Debian's libraries from dpkg-shlibdeps, our own on
# the same version of libzoracat0), the shlibs file and ldconfig trigger of
# libzoracat0, each package's changelog entry of VERSION, that the tool holds no path of the source tree, and that host
# programs build from the unpacked packages and from a multiarch prefix.
#   check_packages.sh SOURCEDIR WORKDIR VERSION
set -eu
source=$1 work=$2 version=$3
major=${version%%.*}
rm -rf "$work"
mkdir -p "$work/debs"
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
lib=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
release=$version-1
status=0
problem() { echo "check_packages: $*" >&2; status=1; }
# The directory already holds an older build of two of the packages, which
# are replaced, and another project's package, which stays.
: >"$work/debs/libzoracat${major}_0.0.1-1_$arch.deb"
: >"$work/debs/zoracat-tools_0.0.1-1_$arch.deb"
: >"$work/debs/libzoracat-extra_1.0-1_$arch.deb"
ZORACAT_PACKAGE_BUILD=$work/build "$source/scripts/package" "$work/debs" >/dev/null
cd "$work/debs"
[ -f "libzoracat-extra_1.0-1_$arch.deb" ] || problem "another project's package in the directory was removed"
rm -f "libzoracat-extra_1.0-1_$arch.deb"

expected="libzoracat${major}_${release}_$arch.deb libzoracat-dev_${release}_$arch.deb zoracat-tools_${release}_$arch.deb
python3-zoracat_${release}_$arch.deb"
found=$(ls ./*.deb | sed 's|^\./||' | sort | tr '\n' ' ')
[ "$found" = "$(printf '%s\n' $expected | sort | tr '\n' ' ')" ] || problem "packages: $found, expected $expected"

# FILES PACKAGE: its files and links, one a line (directories left out).
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort; }
# CHECK_FILES PACKAGE EXPECTED...: exactly these files.
check_files() {
  package=$1
  shift
  printf '%s\n' "$@" | sort >"$package.expected"
  files "$package"_*.deb >"$package.files"
  diff -u "$package.expected" "$package.files" >&2 || problem "$package does not hold the expected files"
}
# DOCS PACKAGE: the files Debian policy asks of every package, and its
# lintian overrides.
docs() { echo "usr/share/doc/$1/copyright usr/share/doc/$1/changelog.Debian.gz usr/share/lintian/overrides/$1"; }
# shellcheck disable=SC2046 # docs gives several paths
check_files "libzoracat$major" "$lib/libzoracat.so.$major" "$lib/libzoracat.so.$version" \
  "$lib/libtamrix.so.$major" "$lib/libtamrix.so.$version" $(docs "libzoracat$major")
# shellcheck disable=SC2046
check_files libzoracat-dev $(docs libzoracat-dev) usr/include/zoracat.h usr/include/zoracat_root.h \
  usr/include/zoracat_process.h usr/include/zoracat.hpp usr/include/zoracat_cf.h usr/include/zoracat_version.h \
  usr/include/tamrix.h usr/share/man/man5/zoracat-data.5.gz \
  "$lib/libzoracat.so" "$lib/libtamrix.so" "$lib/pkgconfig/zoracat.pc" \
  "$lib/cmake/zoracat/zoracatConfig.cmake" "$lib/cmake/zoracat/zoracatConfigVersion.cmake" \
  "$lib/cmake/zoracat/zoracatTargets.cmake" "$lib/cmake/zoracat/zoracatTargets-relwithdebinfo.cmake"
# The tool package holds the bundled sample data root as the source tree has it.
# shellcheck disable=SC2046
check_files zoracat-tools $(docs zoracat-tools) usr/bin/zoracat usr/share/man/man1/zoracat.1.gz \
  $(cd "$source/data/sample" && find . -type f | sed 's|^\./|usr/share/zoracat/sample/|')

# The Python package where Debian's python3 finds it, with its extension for
# that interpreter.
extension=_zoracat$(/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
check_files python3-zoracat $(docs python3-zoracat) \
  $(for file in __init__.py _types.py _types.pyi _zoracat.pyi py.typed "$extension"; do
  echo "usr/lib/python3/dist-packages/zoracat/$file"; done)

# The .so links of the development package point at the libraries' SONAMEs.
for library in zoracat tamrix; do
  dpkg-deb -c libzoracat-dev_*.deb | grep "$lib/lib$library.so -> lib$library.so.$major\$" >/dev/null ||
    problem "lib$library.so does not point at lib$library.so.$major"
done

# DEPENDS PACKAGE: its Depends, one package name (with its version) a line.
depends() { dpkg-deb -f "$1"_*.deb Depends | tr ',' '\n' | sed 's/^ *//'; }
for package in libzoracat-dev zoracat-tools python3-zoracat; do
  depends $package | grep -qxF "libzoracat$major (= $release)" ||
    problem "$package does not depend on libzoracat$major (= $release)"
done
for needed in libc6 libstdc++6 libpugixml1v5; do
  depends "libzoracat$major" | grep -q "^$needed " || problem "libzoracat$major does not depend on $needed"
done
for needed in libc6 libstdc++6 libudunits2-0; do
  depends zoracat-tools | grep -q "^$needed " || problem "zoracat-tools does not depend on $needed"
done
# The tool reads the data root only through the shared library.
depends zoracat-tools | grep -q '^libpugixml' && problem "zoracat-tools depends on pugixml itself"
depends "libzoracat$major" | grep -q '^libudunits' && problem "libzoracat$major depends on UDUNITS-2"
for needed in python3 python3-numpy libstdc++6; do
  depends python3-zoracat | grep -q "^$needed\( \|\$\)" || problem "python3-zoracat does not depend on $needed"
done
depends "libzoracat$major" | grep -q '^libzoracat' && problem "libzoracat$major depends on itself"

# No path of the building machine in the packaged tool.
dpkg-deb -x zoracat-tools_*.deb tools-root
if grep -qF "$source" tools-root/usr/bin/zoracat; then
  problem "the packaged tool holds the source tree's path $source"
fi

# Host programs build from the unpacked library and development packages,
# wherever they are unpacked, and from a private prefix with the same
# multiarch library directory (the packages' build installed there).
dpkg-deb -x "libzoracat${major}"_*.deb unpacked
dpkg-deb -x libzoracat-dev_*.deb unpacked
"$source/tests/install/check_hosts.sh" unpacked/usr "$source/data/sample" hosts-unpacked "$version" ||
  problem "host programs do not build from the unpacked packages"
cmake --install "$work/build" --prefix "$work/multiarch" >/dev/null
[ -f "$work/multiarch/${lib#usr/}/pkgconfig/zoracat.pc" ] ||
  problem "the multiarch prefix has no ${lib#usr/}/pkgconfig/zoracat.pc"
"$source/tests/install/check_hosts.sh" "$work/multiarch" "$work/multiarch/share/zoracat/sample" hosts-multiarch \
  "$version" || problem "host programs do not build from a prefix with the library directory ${lib#usr/}"

dpkg-deb -I "libzoracat${major}"_*.deb shlibs >"shlibs"
for library in zoracat tamrix; do
  grep -qxF "lib$library $major libzoracat$major (>= $release)" shlibs || problem "no shlibs line for lib$library"
done
dpkg-deb -I "libzoracat${major}"_*.deb triggers | grep -qxF 'activate-noawait ldconfig' ||
  problem "libzoracat$major does not activate the ldconfig trigger"

# Each package's Debian changelog begins with the entry of this version.
for package in "libzoracat$major" libzoracat-dev zoracat-tools python3-zoracat; do
  dpkg-deb --fsys-tarfile "$package"_*.deb | tar -xOf - "./usr/share/doc/$package/changelog.Debian.gz" |
    gzip -dc | head -n 1 | grep -q "^zoracat ($release) " ||
    problem "the changelog of $package does not begin with zoracat ($release)"
done

# Debian's package checker: no error and no warning (each that cannot be
# mended is overridden, with the reason, in cmake/debian/).
lintian --fail-on error,warning --tag-display-limit 0 ./*.deb >lintian.log 2>&1 || {
  grep -v '^running with root privileges' lintian.log >&2
  problem "lintian finds errors or warnings"
}
exit $status
