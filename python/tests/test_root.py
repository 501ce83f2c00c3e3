"""The main paths of a Root on the bundled sample data root."""

import dataclasses
import os

import pytest

import zoracat
from conftest import SAMPLE_ROOT


def test_open_path_context_manager_and_close():
    with zoracat.open(SAMPLE_ROOT) as root:
        assert isinstance(root, zoracat.Root)
        assert root.path == str(SAMPLE_ROOT)
        assert root.product("chlor_a", 0).units == "mg m^-3"
    assert root.closed
    for use in (lambda: root.path, lambda: root.product("chlor_a", 0), root.products,
                lambda: root.product_names(0), lambda: root.bands(0), lambda: root.keywords("SST")):
        with pytest.raises(zoracat.Error, match="closed"):
            use()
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
    assert products[0].full_name == "Rrs_-1" and products[0].prod_ix == -1
    # the record exactly as the C walk gives it, under the record's own names
    root = c_interface.open(SAMPLE_ROOT)
    try:
        assert [product.as_dict() for product in products] == c_interface.pairs(root)
    finally:
        c_interface.lib.zoracat_close(root)
    assert list(products[0].as_dict())[:3] == ["fullName", "description", "units"]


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
    import subprocess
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
    with pytest.raises(TypeError):
        sample.product("chlor_a", 7.0)
    # a text the C interface would cut is refused, not cut
    with pytest.raises(zoracat.ArgumentError, match="NUL"):
        sample.product("chlor_a\0junk", 0)
    with pytest.raises(zoracat.ArgumentError):
        sample.product("chlor_a", 2**40)
