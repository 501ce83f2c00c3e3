"""Band characteristics as read-only NumPy views of the library's memory."""

import collections.abc
import gc

import numpy
import pytest

import zoracat
from conftest import SAMPLE_ROOT

SEAWIFS_LAMBDA = [412, 443, 490, 510, 555, 670, 765, 865]


def test_counts_and_sensor(sample):
    seawifs = sample.bands("SeaWiFS")
    assert (seawifs.reflective_count, seawifs.emissive_count, seawifs.visible_count, seawifs.total_count) == \
        (8, 0, 6, 8)
    assert seawifs.sensor == zoracat.sensor("SeaWiFS")
    modisa = sample.bands(7)
    assert (modisa.reflective_count, modisa.emissive_count, modisa.visible_count, modisa.total_count) == \
        (16, 8, 10, 24)
    # the names of before, kept as aliases
    assert (modisa.count, modisa.count_ir, modisa.count_vis) == (16, 8, 10)
    assert sample.bands("OCI").total_count == 284
    assert repr(modisa) == "<zoracat.Bands MODISA: 16 reflective, 8 emissive bands>"


def test_bands_are_a_read_only_mapping_of_arrays(sample, make_root):
    bands = sample.bands("MODISA")
    names = zoracat.Bands.names()
    assert isinstance(bands, collections.abc.Mapping)
    assert len(bands) == len(names) == len(set(names))  # the arrays, not the bands
    assert list(bands) == list(bands.keys()) == names
    assert "Fobar" in bands and "F0" not in bands and 5 not in bands
    assert [name for name, _ in bands.items()] == names
    assert all(array is not None and len(array) == 24 for array in bands.values())
    assert bands.get("F0") is None and bands.get("Lambda")[0] == 412
    with pytest.raises(KeyError):  # zoracat.NotFound is a KeyError, as a mapping's miss is
        bands["F0"]
    with pytest.raises(TypeError):
        bands["Fobar"] = bands["Fobar"]
    with pytest.raises(TypeError):
        del bands["Fobar"]
    with pytest.raises(AttributeError):
        bands.extra = 1
    # equal by value: the same file read by another root, not another sensor's
    with zoracat.open(SAMPLE_ROOT) as other:
        assert bands == other.bands("MODISA") and bands != other.bands("SeaWiFS")
    changed = make_root({"common/product.xml": "<products/>\n",
                         "modis/aqua/zelta_sensor_info.dat":
                             (SAMPLE_ROOT / "modis" / "aqua" / "zelta_sensor_info.dat").read_text()
                             .replace("F0(1) = 162.0923", "F0(1) = 100.5")})
    with zoracat.open(changed) as other:
        assert bands != other.bands("MODISA")


def test_arrays(sample):
    bands = sample.bands("SeaWiFS")
    lam = bands["Lambda"]
    assert lam.dtype == numpy.int32 and lam.tolist() == SEAWIFS_LAMBDA
    assert bands["iwave"].tolist() == SEAWIFS_LAMBDA
    assert bands.wavelengths.dtype == numpy.float32
    assert bands.wavelengths.tolist() == bands["fwave"].tolist() == [float(w) for w in SEAWIFS_LAMBDA]
    assert bands["Fobar"][0] == numpy.float32(162.0923)  # F0(1) of the sample file
    assert bands["Bindx"].dtype == numpy.int32
    names = bands.names()
    assert {"Bindx", "iwave", "Lambda", "fwave", "Fobar", "Tau_r", "oobwv12"} <= set(names)
    for name in names:
        assert len(bands[name]) == bands.total_count, name
    with pytest.raises(zoracat.NotFound):
        bands["F0"]


def test_arrays_view_the_library_memory(sample, c_interface):
    bands = sample.bands("MODISA")
    fobar = bands["Fobar"]
    assert fobar.base is bands and not fobar.flags.owndata
    assert not fobar.flags.writeable
    with pytest.raises(ValueError):
        fobar[0] = 1.0
    assert bands["Fobar"].ctypes.data == fobar.ctypes.data
    # the same values as the C interface gives (another root, same file)
    root = c_interface.open(SAMPLE_ROOT)
    try:
        for name in bands.names():
            address, length = c_interface.bands_array(root, 7, name)
            ctype = numpy.ctypeslib.as_ctypes_type(bands[name].dtype)
            values = numpy.ctypeslib.as_array((ctype * length).from_address(address))
            assert numpy.array_equal(bands[name], values), name
    finally:
        c_interface.lib.zoracat_close(root)


def test_arrays_keep_the_root_alive():
    root = zoracat.open(SAMPLE_ROOT)
    lam = root.bands("SeaWiFS")["Lambda"]
    root.close()
    del root
    gc.collect()
    junk = [numpy.zeros(1000) for _ in range(100)]  # reuse of freed memory would show
    assert lam.tolist() == SEAWIFS_LAMBDA
    del junk


def test_band_failures(sample):
    with pytest.raises(zoracat.FileError) as caught:
        sample.bands("MODIST")  # no characteristics file in the sample root
    assert "zelta_sensor_info.dat" in (caught.value.path or "")
    with pytest.raises(zoracat.FileError):
        sample.bands("SeaWiFS", eval=True)  # no eval/ tree
    with pytest.raises(zoracat.ArgumentError):
        sample.bands(99)
    with pytest.raises(zoracat.NotFound):
        sample.bands("nothing")
