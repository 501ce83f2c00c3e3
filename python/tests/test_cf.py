"""Product.cf(): the product as a CF variable, in NumPy types, the same as the tool's cdl gives."""

import dataclasses
import json
import os
import subprocess

import numpy
import pytest

import zoracat
from conftest import SAMPLE_ROOT, SOURCE_DIR

FIXTURE_ROOT = SOURCE_DIR / "tests" / "data" / "cf"


def test_packed_product_splits_attributes_and_encoding(sample):
    v = sample.product("Rrs_443", "MODISA").cf()
    assert isinstance(v, zoracat.CFVariable)
    assert v.dtype == numpy.dtype("int16")
    assert list(v.attrs) == ["long_name", "standard_name", "units", "valid_min", "valid_max", "references"]
    assert type(v.attrs["valid_min"]) is numpy.int16 and v.attrs["valid_min"] == -30000
    assert type(v.attrs["valid_max"]) is numpy.int16 and v.attrs["valid_max"] == 25000
    assert v.attrs["units"] == "sr^-1"
    assert set(v.encoding) == {"dtype", "_FillValue", "scale_factor", "add_offset"}
    assert v.encoding["dtype"] == numpy.dtype("int16")
    assert type(v.encoding["_FillValue"]) is numpy.int16 and v.encoding["_FillValue"] == -32767
    assert type(v.encoding["scale_factor"]) is numpy.float32 and v.encoding["scale_factor"] == numpy.float32(2e-6)
    assert type(v.encoding["add_offset"]) is numpy.float32 and v.encoding["add_offset"] == numpy.float32(0.05)
    assert v.problems == ()


def test_variable_is_frozen_and_read_only(sample):
    v = sample.product("chlor_a", "MODISA").cf()
    with pytest.raises(dataclasses.FrozenInstanceError):
        v.dtype = numpy.dtype("int8")
    with pytest.raises(TypeError):
        v.attrs["units"] = "g"
    with pytest.raises(TypeError):
        v.encoding["_FillValue"] = 0
    # an unpacked float: no scale or offset, a float fill value
    assert set(v.encoding) == {"dtype", "_FillValue"}
    assert type(v.encoding["_FillValue"]) is numpy.float32


def test_flags_as_masks_or_values_in_the_variable_type(sample):
    masks = sample.product("l2_flags", "MODISA").cf().attrs
    assert masks["flag_masks"].dtype == numpy.uint32 and list(masks["flag_masks"]) == [2 ** i for i in range(10)]
    assert "flag_values" not in masks
    values = sample.product("qual_sst", "MODISA").cf().attrs
    assert values["flag_values"].dtype == numpy.int8 and list(values["flag_values"]) == [0, 1, 2, 3, 4]
    assert values["flag_meanings"] == "best good questionable bad unprocessed"


@pytest.mark.parametrize("name, problems", [
    ("clean", ()),
    ("range_not_storable", ("range_not_storable",)),
    ("fill_not_storable", ("fill_not_storable",)),
    ("fill_in_range", ("fill_in_range",)),
    ("flag_not_storable", ("flag_not_storable",)),
    ("flag_count_mismatch", ("flag_count_mismatch",)),
    ("scale_zero", ("scale_zero",)),
])
def test_problems_are_named(name, problems):
    with zoracat.open(FIXTURE_ROOT) as root:
        assert root.product(name, -1).cf().problems == problems


def test_what_is_no_product_of_a_file_raises(sample):
    walked = sample.products()[0]  # Rrs read without a number
    with pytest.raises(zoracat.ArgumentError, match="without a number"):
        walked.cf()
    other = dataclasses.replace(sample.product("chlor_a", 0), data_type="real")
    with pytest.raises(zoracat.FormatError, match='"real"'):
        other.cf()


def _tool_attributes(names, sensor):
    """The attributes `zoracat cdl --json` gives each variable: {name: [(attribute, type, value)]}."""
    tool = os.environ.get("ZORACAT_TOOL")
    if not tool:
        pytest.skip("the zoracat tool is not built")
    out = subprocess.run([tool, "--data-root", str(SAMPLE_ROOT), "cdl", *names, "--sensor", sensor, "--json"],
                         check=True, capture_output=True, text=True).stdout
    return {variable["name"]: [(a["name"], a["type"], a.get("text", a.get("values"))) for a in variable["attributes"]]
            for variable in json.loads(out)["variables"]}


_CDL_TYPE = {numpy.dtype(numpy_name): cdl for numpy_name, cdl in [
    ("int8", "byte"), ("uint8", "ubyte"), ("int16", "short"), ("uint16", "ushort"), ("int32", "int"),
    ("uint32", "uint"), ("int64", "int64"), ("uint64", "uint64"), ("float32", "float"), ("float64", "double")]}


def test_python_and_the_tool_give_the_same_attributes(sample):
    names = [name.replace("<band>", "1").replace("<int>", "1") for name in sample.product_names("MODISA")]
    from_tool = _tool_attributes(names, "MODISA")
    for name in names:
        v = sample.product(name, "MODISA").cf()
        product = sample.product(name, "MODISA")
        attributes = dict(v.attrs)
        attributes.update((key, value) for key, value in v.encoding.items() if key != "dtype" and value is not None)
        shown = {}
        for key, value in attributes.items():
            if isinstance(value, str):
                shown[key] = ("char", value)
            else:
                values = numpy.atleast_1d(value)
                shown[key] = (_CDL_TYPE[values.dtype], [float(x) if values.dtype.kind == "f" else int(x)
                                                        for x in values])
        expected = {key: (kind, value if kind == "char" else [float(x) if kind in ("float", "double") else int(x)
                                                               for x in value])
                    for key, kind, value in from_tool[product.full_name]}
        # float32 values the tool writes at their shortest; compare as float32
        for key, (kind, value) in expected.items():
            if kind == "float":
                expected[key] = (kind, [float(numpy.float32(x)) for x in value])
        assert shown == expected, name
