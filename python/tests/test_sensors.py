"""The sensor registry."""

import dataclasses

import pytest

import zoracat


def test_sensors():
    sensors = zoracat.sensors()
    assert [sensor.id for sensor in sensors] == list(range(38))
    assert sensors[7] == zoracat.Sensor(7, "MODISA", "MODIS", "Aqua", "modis", 6, 3, "aqua")
    assert sensors[0].subsensor_id == -1 and sensors[0].subsensor_dir is None
    assert sensors[37].name == "VIIRSJ4"
    with pytest.raises(dataclasses.FrozenInstanceError):
        sensors[0].name = "x"


@pytest.mark.parametrize("key, sensor_id", [(7, 7), ("MODISA", 7), ("modisa", 7), ("hmodist", 6), ("7", 7),
                                             ("MOS(Delete)", 1), (37, 37)])
def test_sensor(key, sensor_id):
    assert zoracat.sensor(key) == zoracat.sensors()[sensor_id]


@pytest.mark.parametrize("key", ["MODIS", " MODISA", ""])
def test_no_sensor_of_that_name(key):
    with pytest.raises(zoracat.NotFound, match="unknown sensor"):
        zoracat.sensor(key)


@pytest.mark.parametrize("key", [38, -1, 99])
def test_no_sensor_of_that_id(key, sample):
    # an ID outside the registry is refused as every call refuses it
    with pytest.raises(zoracat.ArgumentError, match=f"ID {key}"):
        zoracat.sensor(key)
    for call in (lambda: sample.product_names(key), lambda: sample.bands(key)):
        with pytest.raises(zoracat.ArgumentError):
            call()
    if key != -1:  # -1, no sensor, looks up names that ask none
        with pytest.raises(zoracat.ArgumentError):
            sample.product("chlor_a", key)
