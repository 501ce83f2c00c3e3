"""The CF step read back by software nobody here wrote.

zoracat cdl of every name the sample data root gives for MODISA, SeaWiFS and
OCI compiles with ncgen -k nc4, and ncdump -h shows exactly the attributes of
the C call; examples/write_netcdf (a C host on libnetcdf) and xarray, given
Product.cf(), write the same attributes, type for type; the example's packed
values decode within half a scale step in xarray and netCDF4, its fill values
come back masked, and netCDF4 masks stored values outside the valid range and
none inside it.
"""

import json
import os
import re
import subprocess

import netCDF4
import numpy
import pytest
import xarray

import zoracat

SAMPLE_ROOT = os.environ["ZORACAT_SAMPLE_ROOT"]
TOOL = os.environ["ZORACAT_TOOL"]
WRITE_NETCDF = os.environ["ZORACAT_WRITE_NETCDF"]
NCGEN = os.environ["ZORACAT_NCGEN"]
NCDUMP = os.environ["ZORACAT_NCDUMP"]
SENSORS = ("MODISA", "SeaWiFS", "OCI")

# The example's grid and synthetic values (see examples/write_netcdf.c).
CELLS = 24


def names_of(root, sensor):
    """Every name a run for the sensor can ask for, templates with the number 1."""
    return [name.replace("<band>", "1").replace("<int>", "1") for name in root.product_names(sensor)]


@pytest.fixture(scope="module")
def root():
    with zoracat.open(SAMPLE_ROOT) as opened:
        yield opened


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True)


# ---- ncgen and ncdump --------------------------------------------------------

# ncdump's suffix of each type's numbers (upper-cased); none for int and double.
_SUFFIX_TYPES = {"B": "byte", "UB": "ubyte", "S": "short", "US": "ushort", "U": "uint", "LL": "int64",
                 "ULL": "uint64", "F": "float"}
_NUMBER = re.compile(r"^(-?(?:[0-9.]+(?:e[-+]?[0-9]+)?|NaN|Infinity))(ULL|UB|US|LL|B|S|U|F)?$", re.IGNORECASE)


def _ncdump_value(text):
    """(type, value) of one attribute value as ncdump -h writes it."""
    if text.startswith('"'):
        return "char", json.loads(text)  # ncdump's escapes of these texts are JSON's
    kinds, values = set(), []
    for item in (part.strip() for part in text.split(",")):
        number, suffix = _NUMBER.match(item).groups()
        kinds.add(_SUFFIX_TYPES[suffix.upper()] if suffix else
                  "double" if re.search(r"[.eEN]", number) else "int")
        values.append(float(number))
    assert len(kinds) == 1, text
    return kinds.pop(), values


def ncdump_attributes(path):
    """{variable: [(attribute, type, value)]} in the order ncdump -h lists them, and the global ones under ""."""
    shown = {}
    for line in run(NCDUMP, "-h", "-p", "9,17", str(path)).stdout.splitlines():
        match = re.match(r"^\t\t(\S*):(\S+) = (.*) ;$", line)
        if match:
            variable, attribute, value = match.groups()
            shown.setdefault(variable, []).append((attribute, *_ncdump_value(value)))
    return shown


def as_written(kind, values):
    """Numbers as the file holds them: a float's at 32 bits (ncdump and the JSON print different digits)."""
    return [float(numpy.float32(value)) if kind == "float" else float(value) for value in values]


def cdl_json(names, sensor):
    out = run(TOOL, "--data-root", SAMPLE_ROOT, "cdl", *names, "--sensor", sensor, "--json").stdout
    return json.loads(out)


@pytest.mark.parametrize("sensor", SENSORS)
def test_cdl_of_every_sample_name_compiles_and_shows_the_c_call_attributes(root, sensor, tmp_path):
    names = names_of(root, sensor)
    cdl = run(TOOL, "--data-root", SAMPLE_ROOT, "cdl", *names, "--sensor", sensor, "--keywords", "OC")
    assert cdl.stderr == ""  # no problem in the sample
    (tmp_path / "products.cdl").write_text(cdl.stdout)
    run(NCGEN, "-k", "nc4", "-o", str(tmp_path / "products.nc"), str(tmp_path / "products.cdl"))
    shown = ncdump_attributes(tmp_path / "products.nc")

    expected = {}
    for variable in cdl_json(names, sensor)["variables"]:
        expected[variable["name"]] = [(a["name"], a["type"], a["text"] if a["type"] == "char" else
                                       as_written(a["type"], a["values"])) for a in variable["attributes"]]
    shown = {variable: [(name, kind, value if kind == "char" else as_written(kind, value))
                        for name, kind, value in attributes] for variable, attributes in shown.items()}
    assert sorted(shown.pop("")) == sorted([
        ("Conventions", "char", "CF-1.8"),
        ("keywords", "char", ", ".join(root.keywords("OC"))),
        ("keywords_vocabulary", "char", "GCMD Science Keywords")])
    assert {name: attributes for name, attributes in shown.items()} == expected
    assert len(expected) == len({root.product(name, sensor).full_name for name in names})

    # ... and the values are exactly those of the C call (ncdump rounds; netCDF4 does not).
    with netCDF4.Dataset(tmp_path / "products.nc") as dataset:
        for name in names:
            product = root.product(name, sensor)
            v = product.cf()
            variable = dataset[product.full_name]
            assert variable.dtype == v.dtype, name
            expected = dict(v.attrs)
            expected.update((key, value) for key, value in v.encoding.items() if key != "dtype" and value is not None)
            assert set(variable.ncattrs()) == set(expected), name
            for key, value in expected.items():
                assert_same_value(variable.getncattr(key), value, f"{name}:{key}")


def assert_same_value(read, written, what):
    """The same text, or the same numbers of the same NumPy type."""
    if isinstance(written, str):
        assert isinstance(read, str) and read == written, what
        return
    read, written = numpy.atleast_1d(read), numpy.atleast_1d(written)
    assert read.dtype == written.dtype, what
    numpy.testing.assert_array_equal(read, written, err_msg=what)


# ---- the example and xarray ----------------------------------------------------

def physical_values(product):
    """The example's synthetic physical values of a product, NaN where it marks them missing."""
    lo = product.valid_min if product.valid_min > -3.4e38 else 0.0
    hi = product.valid_max if product.valid_max < 3.4e38 else 100.0
    values = numpy.array([lo + (hi - lo) * i / (CELLS - 1) for i in range(CELLS)])
    values[numpy.arange(CELLS) % 5 == 2] = numpy.nan
    return values


@pytest.fixture(scope="module")
def written(root, tmp_path_factory):
    """The example's file and xarray's, for every MODISA name."""
    directory = tmp_path_factory.mktemp("written")
    names = names_of(root, "MODISA")
    example = directory / "example.nc"
    result = run(WRITE_NETCDF, SAMPLE_ROOT, "MODISA", str(example), *names)
    assert result.stderr == ""
    variables, encoding = {}, {}
    for name in names:
        v = root.product(name, "MODISA").cf()
        variables[name] = (("y", "x"), physical_values(root.product(name, "MODISA")).reshape(4, 6), v.attrs)
        encoding[name] = v.encoding
    dataset = xarray.Dataset(variables, attrs={"Conventions": "CF-1.8"})
    from_xarray = directory / "xarray.nc"
    dataset.to_netcdf(from_xarray, encoding=encoding, engine="netcdf4", format="NETCDF4")
    return names, example, from_xarray


def test_example_and_xarray_write_the_same_attributes_type_for_type(written):
    names, example, from_xarray = written
    with netCDF4.Dataset(example) as c_file, netCDF4.Dataset(from_xarray) as x_file:
        assert {key: c_file.getncattr(key) for key in c_file.ncattrs()} == \
            {key: x_file.getncattr(key) for key in x_file.ncattrs()}
        for name in names:
            c_variable, x_variable = c_file[name], x_file[name]
            assert c_variable.dtype == x_variable.dtype, name
            assert c_variable.dimensions == x_variable.dimensions == ("y", "x"), name
            assert sorted(c_variable.ncattrs()) == sorted(x_variable.ncattrs()), name
            for key in c_variable.ncattrs():
                assert_same_value(x_variable.getncattr(key), c_variable.getncattr(key), f"{name}:{key}")


def test_example_values_decode_within_half_a_scale_step_and_fill_values_mask(root, written):
    names, example, _ = written
    decoded = xarray.open_dataset(example, mask_and_scale=True)
    with netCDF4.Dataset(example) as dataset:
        for name in names:
            product = root.product(name, "MODISA")
            expected = physical_values(product)
            missing = numpy.isnan(expected)
            half_step = abs(float(numpy.float32(product.scale_factor))) / 2 if product.scale_factor != 1 else 0.5
            if product.data_type in ("float", "double"):
                half_step = 1e-6 * max(1.0, float(numpy.nanmax(numpy.abs(expected))))
            from_netcdf4 = dataset[name][:].reshape(-1)  # masked and scaled by default
            assert list(numpy.ma.getmaskarray(from_netcdf4)) == list(missing), name
            from_xarray = decoded[name].values.reshape(-1)
            assert list(numpy.isnan(from_xarray)) == list(missing), name
            for values, reader in ((numpy.ma.filled(from_netcdf4.astype(numpy.float64), numpy.nan), "netCDF4"),
                                   (from_xarray, "xarray")):
                error = numpy.abs(values[~missing].astype(numpy.float64) - expected[~missing])
                assert error.max() <= half_step * (1 + 1e-6), f"{name} in {reader}: off by {error.max()}"
    decoded.close()


def test_netcdf4_masks_stored_values_outside_the_valid_range_and_none_inside(root, tmp_path):
    path = tmp_path / "edges.nc"
    cases = {}
    with netCDF4.Dataset(path, "w") as dataset:
        dataset.createDimension("i", None)
        for name in names_of(root, "MODISA"):
            v = root.product(name, "MODISA").cf()
            if "valid_min" not in v.attrs and "valid_max" not in v.attrs:
                continue
            # Python numbers, so that the steps past the range cannot wrap around.
            info = numpy.iinfo(v.dtype) if v.dtype.kind in "iu" else numpy.finfo(v.dtype)
            low = v.attrs.get("valid_min", v.dtype.type(info.min)).item()
            high = v.attrs.get("valid_max", v.dtype.type(info.max)).item()
            step = 1 if v.dtype.kind in "iu" else abs(high - low) / 4 or 1
            stored, outside = [], []
            middle = (low + high) // 2 if v.dtype.kind in "iu" else (low + high) / 2
            for value, out in ((low - step, True), (low, False), (middle, False), (high, False), (high + step, True)):
                if info.min <= value <= info.max and value != v.encoding["_FillValue"]:
                    stored.append(value)
                    outside.append(out and (value < low or value > high))
            variable = dataset.createVariable(name, v.dtype, ("i",), fill_value=v.encoding["_FillValue"])
            variable.setncatts({**v.attrs, **{key: value for key, value in v.encoding.items()
                                               if key in ("scale_factor", "add_offset")}})
            variable.set_auto_maskandscale(False)
            variable[0:len(stored)] = numpy.array(stored, dtype=v.dtype)
            cases[name] = outside
    assert cases  # the sample has valid ranges
    with netCDF4.Dataset(path) as dataset:
        for name, outside in cases.items():
            mask = numpy.ma.getmaskarray(dataset[name][:len(outside)])
            assert list(mask) == outside, name
