# Sourced by the install checks: install_prefix BUILDDIR WORKDIR installs
# the build tree into WORKDIR/prefix (WORKDIR made afresh) and sets prefix
# (its physical path), pcdir (where zoracat.pc is) and libdir.
install_prefix() {
  rm -rf "$2"
  mkdir -p "$2"
  cmake --install "$1" --prefix "$2/prefix" >/dev/null
  prefix=$(cd "$2/prefix" && pwd -P)
  pcdir=$(dirname "$(find "$prefix" -name zoracat.pc)")
  libdir=$(dirname "$pcdir")
}
