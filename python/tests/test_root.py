"""The main paths of a Root on the bundled sample data root."""

import dataclasses
import json
import os
import subprocess

import numpy

import pytest

import zoracat
from conftest import SAMPLE_ROOT


def uses(root):
    """A call of every kind on root."""
    return (lambda: root.path, lambda: root.product("chlor_a", 0), root.products, lambda: root.product_names(0),
            lambda: root.bands(0), lambda: root.keywords("SST"))


def test_open_path_context_manager_and_close():
    with zoracat.open(SAMPLE_ROOT) as root:
        assert isinstance(root, zoracat.Root)
        assert root.path == str(SAMPLE_ROOT)
        assert root.product("chlor_a", 0).units == "mg m^-3"
    assert root.closed
    for use in uses(root):
        with pytest.raises(zoracat.ClosedError, match="closed") as caught:
            use()
        assert isinstance(caught.value, ValueError) and isinstance(caught.value, zoracat.Error)
    root.close()  # closing again is harmless


def test_open_reads_zoradataroot(monkeypatch):
    monkeypatch.setenv("ZORADATAROOT", str(SAMPLE_ROOT))
    root = zoracat.open()
    assert root.path == str(SAMPLE_ROOT)
    assert root.product("l2_flags", "SeaWiFS").data_type == "uint"
    root.close()


def test_product_record(sample):
    chl = sample.product("chlor_a", "SeaWiFS")
    assert isinstance(chl, zoracat.Product)
    assert (chl.full_name, chl.product_name, chl.algorithm_name) == ("chlor_a", "chlor_a", "")
    assert (chl.units, chl.palette, chl.category, chl.display_scale) == ("mg m^-3", "chl", "Biology", "log")
    assert (chl.cat_ix, chl.prod_ix, chl.rank) == (40, -1, 1)
    assert (chl.valid_min, chl.valid_max, chl.display_min, chl.display_max) == (0.001, 100.0, 0.01, 20.0)
    assert chl.flag_values is None and chl.comment is None  # NULL texts
    with pytest.raises(dataclasses.FrozenInstanceError):
        chl.units = "g"
    assert chl == sample.product("chlor_a", 0)


def test_sensor_by_id_or_name_in_any_case(sample):
    assert sample.product("Rrs_443", 0) == sample.product("Rrs_443", "seawifs") == \
        sample.product("Rrs_443", "SEAWIFS")
    with pytest.raises(zoracat.NotFound, match='unknown sensor "MODIS"'):
        sample.product("chlor_a", "MODIS")


def test_numbered_and_aliased_products(sample):
    rrs = sample.product("Rrs_443", "MODISA")
    assert (rrs.full_name, rrs.prod_ix, rrs.description) == ("Rrs_443", 443, "Remote sensing reflectance at 443 nm")
    # an alias keeps the catalogue pair's record but its own prefix and suffix
    alias = sample.product("chlorophyll", "MODISA")
    assert (alias.full_name, alias.product_name, alias.prefix) == ("chlorophyll", "chlor_a", "chlorophyll")
    # a sensor's own alias (MODISA's) overrides the shared one
    assert sample.product("sst_night", "MODISA").full_name == "sst4_night"
    assert sample.product("sst_night", "SeaWiFS").full_name == "sst_night"


def test_misses_are_not_found(sample):
    for name, sensor in [("Rrs_444", "MODISA"), ("nothing", 0), ("", 0), ("Rrs_765", "SeaWiFS")]:
        with pytest.raises(zoracat.NotFound) as caught:
            sample.product(name, sensor)
        assert isinstance(caught.value, LookupError) and str(caught.value)


def test_products_walk_and_as_dict(sample, c_interface):
    products = sample.products()
    assert len(products) == 46  # the sample catalogue's algorithms
    # a numbered pair under its template name, as `zoracat products` lists it
    first = products[0]
    assert (first.full_name, first.prod_ix) == ("Rrs_<wave>", -1)
    assert first.description == "Remote sensing reflectance at <wave> nm"
    # every other field exactly as the C walk gives it, under the record's own names
    root = c_interface.open(SAMPLE_ROOT)
    try:
        pairs = c_interface.pairs(root)
    finally:
        c_interface.lib.zoracat_close(root)
    for product, pair in zip(products, pairs, strict=True):
        listed = product.as_dict()
        if product.param_designator == "none":
            assert listed == pair
        else:
            assert pair["fullName"].replace("-1", f"<{product.param_designator}>") == listed.pop("fullName")
            assert "<" in listed.pop("description")
            assert listed == {name: value for name, value in pair.items() if name not in ("fullName", "description")}
    assert list(first.as_dict())[:3] == ["fullName", "description", "units"]


def test_products_as_the_tool_lists_them(sample):
    tool = os.environ.get("ZORACAT_TOOL")
    if not tool:
        pytest.skip("the zoracat tool is not built")
    listing = subprocess.run([tool, "products", "--json", "--data-root", str(SAMPLE_ROOT)],
                             check=True, capture_output=True, text=True).stdout
    assert [product.as_dict() for product in sample.products()] == json.loads(listing)


def test_product_names_and_lookups_agree_with_c(sample, c_interface, tmp_path):
    names = sample.product_names("SeaWiFS")
    assert names[:7] == ["Rrs_412", "Rrs_443", "Rrs_490", "Rrs_510", "Rrs_555", "Rrs_670", "Rrs_412_unc"]
    assert len(names) == len(set(names))
    root = c_interface.open(SAMPLE_ROOT)
    try:
        for sensor_id in (0, 7):
            for name in sample.product_names(sensor_id):
                if "<" in name:  # a band- or integer-numbered template
                    continue
                assert sample.product(name, sensor_id).as_dict() == c_interface.find_product(root, name, sensor_id)
    finally:
        c_interface.lib.zoracat_close(root)


def test_product_names_as_the_tool_lists_them(sample):
    tool = os.environ.get("ZORACAT_TOOL")
    if not tool:
        pytest.skip("the zoracat tool is not built")
    listing = subprocess.run([tool, "products", "--sensor", "MODISA", "--data-root", str(SAMPLE_ROOT)],
                             check=True, capture_output=True, text=True).stdout
    assert sample.product_names("MODISA") == [line.split()[0] for line in listing.splitlines()[1:]]


def test_keywords(sample):
    assert sample.keywords("SST") == [
        "EARTH SCIENCE > OCEANS > OCEAN TEMPERATURE > SEA SURFACE TEMPERATURE",
        "EARTH SCIENCE > SPECTRAL/ENGINEERING > INFRARED WAVELENGTHS > BRIGHTNESS TEMPERATURE"]
    with pytest.raises(zoracat.NotFound):
        sample.keywords("sst")  # suite names match case and all


def test_a_name_that_is_not_utf8_goes_back_in_as_it_came_out(tmp_path):
    # a byte that is not UTF-8 comes out as a surrogate escape, and that
    # escape goes back to the library as the byte
    (tmp_path / "common").mkdir()
    (tmp_path / "common" / "product.xml").write_bytes(
        b'<products><product name="chl\xe9"><category>c</category>'
        b'<algorithm><description>d</description></algorithm></product></products>\n')
    with zoracat.open(str(tmp_path)) as root:
        assert root.product_names(0) == ["chl\udce9"]
        assert root.product("chl\udce9", 0).full_name == "chl\udce9"


def test_arguments(sample):
    with pytest.raises(TypeError):
        sample.product(b"chlor_a", 0)
    # a text the C interface would cut is refused, not cut
    with pytest.raises(zoracat.ArgumentError, match="NUL"):
        sample.product("chlor_a\0junk", 0)
    with pytest.raises(zoracat.ArgumentError):
        sample.product("chlor_a", 2**40)


class Index:
    """An integer as operator.index takes it, of no built-in type."""

    def __index__(self):
        return 7


@pytest.mark.parametrize("sensor", [7, numpy.int32(7), numpy.int64(7), numpy.uint8(7), Index(), "MODISA"])
def test_sensor_arguments_as_python_passes_them(sample, sensor):
    assert sample.product("Rrs_443", sensor).full_name == "Rrs_443"
    assert sample.product_names(sensor) == sample.product_names(7)
    assert sample.bands(sensor).reflective_count == 16
    assert zoracat.sensor(sensor).id == 7


@pytest.mark.parametrize("sensor", [True, False, numpy.bool_(True), 7.0, numpy.float32(7), None, [7]])
def test_sensor_arguments_that_are_no_sensor(sample, sensor):
    for call in (lambda: sample.product("chlor_a", sensor), lambda: sample.product_names(sensor),
                 lambda: sample.bands(sensor), lambda: zoracat.sensor(sensor)):
        with pytest.raises(TypeError, match="sensor must be"):
            call()


def test_eval_is_a_bool(sample):
    with pytest.raises(zoracat.FileError):  # no eval/ tree in the sample root
        sample.bands(0, eval=numpy.bool_(True))
    assert sample.bands(0, eval=False).reflective_count == 8
    for value in (None, 0, 1, "yes"):
        with pytest.raises(TypeError, match="eval must be a bool"):
            sample.bands(0, eval=value)


def test_objects_the_package_did_not_make():
    unopened = zoracat.Root.__new__(zoracat.Root)
    assert unopened.closed and repr(unopened) == "<zoracat.Root (not opened)>"
    for use in uses(unopened):
        with pytest.raises(zoracat.ClosedError, match="not opened"):
            use()
    unopened.close()  # harmless, as on a closed root
    with pytest.raises(TypeError):
        zoracat.Root.products(42)
    # __init__ opens it once; again it refuses, it does not quietly keep the first
    unopened.__init__(SAMPLE_ROOT)
    assert unopened.path == str(SAMPLE_ROOT) and not unopened.closed
    with pytest.raises(TypeError, match="opened already"):
        unopened.__init__("/elsewhere")
    assert unopened.path == str(SAMPLE_ROOT)
    unopened.close()
    with pytest.raises(TypeError, match="opened already"):
        unopened.__init__(SAMPLE_ROOT)

    bands = zoracat.Bands.__new__(zoracat.Bands)
    for use in (lambda: len(bands), lambda: bands["Fobar"], lambda: list(bands), lambda: "Fobar" in bands,
                lambda: bands.reflective_count, lambda: bands.sensor, lambda: repr(bands)):
        with pytest.raises(ValueError, match="not made by Root.bands"):
            use()
    with pytest.raises(TypeError):
        zoracat.Bands()
    band_set = zoracat._zoracat._Bands.__new__(zoracat._zoracat._Bands)
    for use in (lambda: band_set.length, lambda: band_set.count("Nbands"), lambda: band_set.array("Fobar", None)):
        with pytest.raises(ValueError, match="not made by Root.bands"):
            use()
