"""Speed of the zoracat package against the C interface it calls.

Run with the build tree's package (python3-pytest-benchmark; scripts/deps --bench):
    PYTHONPATH=build/python /usr/bin/python3 -m pytest python/bench -p no:cacheprovider
Each benchmark fails when its target is missed:
  - Root.product costs at most 3 times the C call zoracat_find_product, timed
    in the same run (a loop inside the extension, with the same reused record);
  - bands[name] copies nothing: the array's data is at the address that
    zoracat_bands_array gives, it owns none, and its base is the Bands.
"""

import ctypes
import pathlib

import pytest

import zoracat

SAMPLE_ROOT = pathlib.Path(__file__).resolve().parents[2] / "data" / "sample"
PRODUCT_TARGET = 3.0


@pytest.fixture(scope="module")
def root():
    with zoracat.open(SAMPLE_ROOT) as root:
        yield root


def c_call_seconds(root, name, sensor_id):
    """The fastest of several runs of the C lookup alone, per call."""
    root._time_find_product(name, sensor_id, 1000)  # warm: files read, index built
    return min(root._time_find_product(name, sensor_id, 20000) for _ in range(7))


@pytest.mark.parametrize("name, sensor", [("chlor_a", "SeaWiFS"), ("Rrs_443", "SeaWiFS"), ("chlorophyll", 7)])
def test_product_costs_at_most_three_c_calls(benchmark, root, name, sensor):
    sensor_id = zoracat.sensor(sensor).id
    c_seconds = c_call_seconds(root, name, sensor_id)
    benchmark.extra_info["c_call_us"] = c_seconds * 1e6
    product = benchmark(root.product, name, sensor)
    assert product.full_name
    python_seconds = benchmark.stats.stats.min
    ratio = python_seconds / c_seconds
    benchmark.extra_info["ratio"] = ratio
    print(f"\n{name} for {sensor}: Root.product {python_seconds * 1e6:.2f} us, "
          f"zoracat_find_product {c_seconds * 1e6:.2f} us, {ratio:.2f} times (target {PRODUCT_TARGET})")
    assert ratio <= PRODUCT_TARGET


def library_address(bands, name):
    """Where zoracat_bands_array says the array lives."""
    lib = ctypes.CDLL(next(line.split()[-1] for line in open("/proc/self/maps") if "/libzoracat.so" in line))
    lib.zoracat_bands_array.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p),
                                        ctypes.POINTER(ctypes.c_int32), ctypes.c_void_p]
    data, length = ctypes.c_void_p(), ctypes.c_int32()
    assert lib.zoracat_bands_array(bands._address, name.encode(), ctypes.byref(data), ctypes.byref(length),
                                   None) == 0
    return data.value, length.value


@pytest.mark.parametrize("sensor", ["SeaWiFS", "OCI"])
def test_bands_item_copies_nothing(benchmark, root, sensor):
    bands = root.bands(sensor)
    array = benchmark(bands.__getitem__, "Fobar")
    address, length = library_address(bands, "Fobar")
    assert array.ctypes.data == address and len(array) == length
    assert array.base is bands and not array.flags.owndata and not array.flags.writeable
    benchmark.extra_info["bands"] = length
    print(f"\nbands[\"Fobar\"] of {sensor} ({length} bands): {benchmark.stats.stats.min * 1e6:.2f} us, "
          f"a view of the library's array at 0x{address:x}")
