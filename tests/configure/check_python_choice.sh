#!/bin/sh
# How a configure decides on the Python package, with a python3 that lacks
# NumPy first on PATH (as a pyenv, conda or virtualenv interpreter often
# does): a plain configure still succeeds and builds the package for
# Debian's /usr/bin/python3; ZORACAT_BUILD_PYTHON=AUTO with that interpreter
# named leaves the package out with one message that says what is missing
# and how to turn the package on; ON fails saying what is missing; OFF says
# nothing.  Only the libraries are configured (no tests, tool, benchmarks or
# examples), nothing is built.
#   check_python_choice.sh SOURCEDIR WORKDIR
set -eu
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work/bin"
status=0
problem() { echo "check_python_choice: $*" >&2; status=1; }

# Debian's interpreter without its site packages: no NumPy.
cat >"$work/bin/python3" <<'FAKE'
#!/bin/sh
exec /usr/bin/python3 -S "$@"
FAKE
# An interpreter that does not run at all.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/broken-python3"
chmod +x "$work/bin/python3" "$work/bin/broken-python3"
fake=$work/bin/python3

# CASE NAME EXPECTED-STATUS [CMAKE ARGUMENT...]: configures into WORKDIR/NAME
# with the fake interpreter first on PATH; its output is in WORKDIR/NAME.log.
configure() {
  name=$1 expected=$2
  shift 2
  found=0
  PATH="$work/bin:$PATH" cmake -S "$source" -B "$work/$name" -DZORACAT_BUILD_TESTS=OFF -DZORACAT_BUILD_TOOL=OFF \
    -DZORACAT_BUILD_BENCH=OFF -DZORACAT_BUILD_EXAMPLES=OFF "$@" >"$work/$name.log" 2>&1 || found=$?
  if [ "$found" != "$expected" ]; then
    cat "$work/$name.log" >&2
    problem "$name: the configure exits with $found, expected $expected"
  fi
}
# MESSAGES NAME: the lines of its output that speak of the Python package.
messages() { grep -c 'Python package' "$work/$1.log" || true; }
# SAYS NAME PATTERN: whether its output, lines joined, matches PATTERN.
says() { tr -s '\n ' '  ' <"$work/$1.log" | grep -q -- "$2"; }
built_for() { sed -n 's/^Python3_EXECUTABLE:FILEPATH=//p' "$work/$1/CMakeCache.txt"; }
has_package() { [ -f "$work/$1/python/Makefile" ]; }

configure plain 0
has_package plain || problem "plain: the Python package is left out"
[ "$(built_for plain)" = /usr/bin/python3 ] || problem "plain: built for $(built_for plain), not /usr/bin/python3"

configure auto 0 -DPython3_EXECUTABLE="$fake"
has_package auto && problem "auto: the Python package is built for an interpreter without NumPy"
[ "$(messages auto)" = 1 ] || problem "auto: $(messages auto) messages about the Python package, expected 1"
says auto "left out: $fake lacks NumPy (python3-numpy)" || problem "auto: the message does not say NumPy is missing"
says auto 'configure again with -DZORACAT_BUILD_PYTHON=ON' ||
  problem "auto: the message does not say how to turn the package on"
says auto 'Could NOT find' && problem "auto: CMake's own \"Could NOT find\" shows too"

configure broken 0 -DZORACAT_BUILD_PYTHON=AUTO -DPython3_EXECUTABLE="$work/bin/broken-python3"
has_package broken && problem "broken: the Python package is built for an interpreter that does not run"
says broken 'broken-python3 does not run as a Python 3 interpreter' ||
  problem "broken: the message does not say the interpreter is unusable"

configure no-pybind11 0 -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON
has_package no-pybind11 && problem "no-pybind11: the Python package is built without pybind11"
says no-pybind11 'left out: /usr/bin/python3 lacks pybind11 (pybind11-dev)' ||
  problem "no-pybind11: the message does not say pybind11 is missing"

configure on 1 -DZORACAT_BUILD_PYTHON=ON -DPython3_EXECUTABLE="$fake"
says on "ZORACAT_BUILD_PYTHON is ON, but .*: $fake lacks NumPy" ||
  problem "on: the failure does not say NumPy is missing"

configure off 0 -DZORACAT_BUILD_PYTHON=OFF -DPython3_EXECUTABLE="$fake"
has_package off && problem "off: the Python package is built"
[ "$(messages off)" = 0 ] || problem "off: a message about the Python package"
exit $status
