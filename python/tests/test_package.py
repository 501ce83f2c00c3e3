"""The package itself: version, type hints, one copy of the library, and the
installed package finding the installed library."""

import ast
import ctypes
import dataclasses
import os
import pathlib
import pydoc
import subprocess
import sys

import pytest

import zoracat
from conftest import loaded_library_path

PACKAGE_DIR = pathlib.Path(zoracat.__file__).parent


def test_version(c_interface):
    assert zoracat.__version__ == c_interface.lib.zoracatVersion().decode()


class FieldStruct(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("kind", ctypes.c_int), ("offset", ctypes.c_size_t)]


def test_record_fields_are_the_library_s(c_interface):
    # Product's fields come from the library's field descriptors, in order
    lib = c_interface.lib
    lib.zoracat_record_field.restype = ctypes.POINTER(FieldStruct)
    lib.zoracat_record_field.argtypes = [ctypes.c_size_t]
    descriptors = []
    while lib.zoracat_record_field(len(descriptors)):
        field = lib.zoracat_record_field(len(descriptors)).contents
        descriptors.append((field.name.decode(), {1: "str", 2: "int", 3: "float"}[field.kind]))
    assert [(name, kind) for _, name, kind in zoracat._zoracat.RECORD_FIELDS] == descriptors
    assert [field.name for field in dataclasses.fields(zoracat.Product)][1:] == \
        [attribute for attribute, _, _ in zoracat._zoracat.RECORD_FIELDS]
    assert zoracat.Product.__dataclass_fields__["param_wave_min"].type == int


def test_type_hints_ship():
    assert {"py.typed", "_zoracat.pyi", "_types.pyi"} <= {path.name for path in PACKAGE_DIR.iterdir()}


def stub_signatures(stub, owner=""):
    """{name: "name(arguments) -> result"} of the functions of a .pyi file
    (self left out), for the top level or one class."""
    tree = ast.parse((PACKAGE_DIR / stub).read_text())
    if owner:
        tree = next(node for node in tree.body if isinstance(node, ast.ClassDef) and node.name == owner)
    signatures = {}
    for node in tree.body:
        if not isinstance(node, ast.FunctionDef) or any(isinstance(d, ast.Name) and d.id == "property"
                                                        for d in node.decorator_list):
            continue
        arguments = node.args
        defaults = [None] * (len(arguments.args) - len(arguments.defaults)) + arguments.defaults
        words = [f"{argument.arg}: {ast.unparse(argument.annotation)}" + (f" = {ast.unparse(default)}" if default
                                                                          else "")
                 for argument, default in zip(arguments.args, defaults) if argument.arg != "self"]
        if arguments.vararg:
            words.append(f"*{arguments.vararg.arg}: {ast.unparse(arguments.vararg.annotation)}")
        signatures[node.name] = f"{node.name}({', '.join(words)}) -> {ast.unparse(node.returns)}"
    return signatures


@pytest.mark.parametrize("owner, functions", [("", zoracat._zoracat), ("Root", zoracat.Root),
                                              ("_Bands", zoracat._zoracat._Bands)])
def test_help_shows_the_signatures_of_the_type_hints(owner, functions):
    signatures = stub_signatures("_zoracat.pyi", owner)
    documented = {name: signature for name, signature in signatures.items()
                  if not name.startswith("_") or name.startswith("__")}
    assert documented, owner
    for name, signature in documented.items():
        doc = getattr(functions, name).__doc__ or ""
        assert doc.splitlines()[0] == signature, f"{owner}.{name}"
    # none of pybind11's own signatures ("(self: zoracat.Root, sensor: handle) -> list")
    text = pydoc.render_doc(functions, renderer=pydoc.plaintext)
    assert ": handle" not in text and "(self: " not in text and "-> list\n" not in text


def dynamic_section(path):
    return subprocess.run(["readelf", "--dynamic", "--wide", path], check=True, capture_output=True,
                          text=True).stdout


def defined_symbols(path):
    listing = subprocess.run(["nm", "--dynamic", "--defined-only", path], check=True, capture_output=True,
                             text=True).stdout
    return {line.split()[-1] for line in listing.splitlines() if line.strip()}


def test_extension_links_the_shared_library():
    extension = zoracat._zoracat.__file__
    assert "Shared library: [libzoracat.so.0]" in dynamic_section(extension)
    # none of the library is linked into the extension itself
    assert not {symbol for symbol in defined_symbols(extension)
                if symbol.startswith(("zoracat_", "findProductInfo", "rdsensorinfo", "sensorId2"))}
    assert "_ZN4pugi" not in " ".join(defined_symbols(extension))
    assert pathlib.Path(loaded_library_path()).resolve().parent == \
        pathlib.Path(os.environ["ZORACAT_LIBRARY_DIR"]).resolve()


def test_extension_calls_only_the_handle_interface_and_the_registry():
    listing = subprocess.run(["nm", "--dynamic", "--undefined-only", zoracat._zoracat.__file__], check=True,
                             capture_output=True, text=True).stdout
    calls = {line.split()[-1].split("@")[0] for line in listing.splitlines() if "@ZORACAT_0" in line}
    assert "zoracat_find_product" in calls
    registry = ("sensorId2", "subsensorId2", "sensorName2SensorId")
    others = calls - {call for call in calls if call.startswith(("zoracat_",) + registry)}
    assert others == {"zoracatVersion"}


def test_installed_package(tmp_path):
    build_dir = os.environ.get("ZORACAT_BUILD_DIR")
    if not build_dir:
        pytest.skip("ZORACAT_BUILD_DIR is not set")
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", build_dir, "--prefix", str(prefix)], check=True,
                   capture_output=True)
    package = prefix / "lib" / "python3" / "dist-packages" / "zoracat"
    assert {"__init__.py", "py.typed", "_zoracat.pyi"} <= {path.name for path in package.iterdir()}
    # a clean environment: only the package directory on the path, the
    # library found through the extension's run path
    environment = {"PATH": os.environ["PATH"], "PYTHONPATH": str(package.parent), "PYTHONDONTWRITEBYTECODE": "1",
                   **{name: value for name, value in os.environ.items() if name.startswith(("ASAN_", "UBSAN_", "LD_PRELOAD"))}}
    script = ("import zoracat, sys\n"
              "root = zoracat.open(sys.argv[1])\n"
              "print(zoracat.__file__)\n"
              "print(root.product('chlor_a', 'SeaWiFS').units)\n"
              "print(next(l.split()[-1] for l in open('/proc/self/maps') if '/libzoracat.so' in l))\n")
    output = subprocess.run([sys.executable, "-c", script, str(prefix / "share" / "zoracat" / "sample")],
                            env=environment, check=True, capture_output=True, text=True, cwd=tmp_path).stdout
    module_file, units, library = output.splitlines()
    assert pathlib.Path(module_file).parent == package
    assert units == "mg m^-3"
    assert pathlib.Path(library).resolve().is_relative_to(prefix.resolve())
