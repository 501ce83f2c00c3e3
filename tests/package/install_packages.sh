#!/bin/sh
# Installs the Debian packages of DEBDIR on this machine with apt-get,
# as a user would, and uses them: a C host built with
# `pkg-config --cflags --libs zoracat` and one built through the CMake
# package run with an empty environment, `zoracat check` runs on the
# installed sample data root, `man -w zoracat` finds the manual page, and
# Debian's python3 imports the zoracat package and looks a product up.  Then
# it purges the packages again, leaving the machine as it found it.
# It changes the system, so it runs only as root and only when asked: in CI
# (CI=true) or with --yes; never from the ordinary test command.  It refuses
# when any zoracat package is installed already.
#   install_packages.sh DEBDIR [--yes]
set -eu
debs=$(cd "$1" && pwd -P)
here=$(cd "$(dirname "$0")" && pwd -P)
if [ "${CI:-}" != true ] && [ "${2:-}" != --yes ]; then
  echo "install_packages: installs packages on this machine; run it in CI (CI=true) or with --yes" >&2
  exit 2
fi
if [ "$(id -u)" != 0 ]; then
  echo "install_packages: needs root (apt-get install)" >&2
  exit 2
fi
packages=$(for deb in "$debs"/*.deb; do dpkg-deb -f "$deb" Package; done)
for package in $packages; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q ' installed$'; then
    echo "install_packages: $package is installed already; not touching it" >&2
    exit 2
  fi
done
work=$(mktemp -d)
export DEBIAN_FRONTEND=noninteractive
apt="apt-get -q -y -o DPkg::Lock::Timeout=300"
# shellcheck disable=SC2086 # one argument per package
restore() {
  $apt purge $packages >/dev/null || echo "install_packages: could not purge $packages" >&2
  rm -rf "$work"
}
trap restore EXIT
$apt install --no-install-recommends "$debs"/*.deb >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }

cd "$work"
root=/usr/share/zoracat/sample
# shellcheck disable=SC2046 # pkg-config prints several words
cc -o host "$here/../install/host.c" $(pkg-config --cflags --libs zoracat)
env -i ./host "$root"
cmake -S "$here/../install" -B cmake -DZORACAT_EXPECTED_VERSION="$(pkg-config --modversion zoracat)" >/dev/null
cmake --build cmake >/dev/null
env -i ./cmake/host "$root"
env -i ./cmake/host_tamrix
env -i PATH=/usr/bin:/bin zoracat --version
env -i PATH=/usr/bin:/bin zoracat check
env -i /usr/bin/python3 -c "import zoracat; print(zoracat.open('$root').product('chlor_a', 'SeaWiFS').units)"
if command -v man >/dev/null 2>&1; then
  man -w zoracat
  man -w 5 zoracat-data
else
  test -f /usr/share/man/man1/zoracat.1.gz
  test -f /usr/share/man/man5/zoracat-data.5.gz
fi
echo "install_packages: installed, used and removed: $(echo $packages)"
