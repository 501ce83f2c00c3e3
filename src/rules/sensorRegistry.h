// The compiled-in sensor registry as the other rules use it: the one table
// of sensor rows behind every registry call (sensorId2SensorName ... in
// zoracat.h), and the test of whether a sensor ID is one of its rows.
#pragma once

#include "zoracat.h"

#include <cstdint>

namespace zoracat {

// One sensor of the registry, by sensor ID.
struct SensorRow {
    const char *sensorName;
    const char *instrumentName;
    const char *platformName;
    const char *sensorDir;
    int32_t instrumentId;
    int32_t subsensorId; // -1: none
};

inline constexpr int32_t registrySensorCount = ZORACAT_SENSOR_COUNT;

// The row of sensorId, or null for an ID outside 0 .. registrySensorCount-1.
const SensorRow *sensorRow(int32_t sensorId);

// True when sensorId is a sensor of the registry (and so has a data
// directory); false for every other value.
bool isRegistrySensor(int32_t sensorId);

} // namespace zoracat
