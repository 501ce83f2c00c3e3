// zoracat check, the characteristics files ("zelta_sensor_info.dat"): every
// file the library opens for a sensor of the registry, in the normal and
// the "eval/" tree, loaded as the library loads it (sensorFile.h), with what
// the load skips or misreads: lines it ignores, a band count that differs
// from the "Lambda" lines, a band whose wavelength is set twice, wavelengths
// out of order within the reflective or the emissive bands (which moves
// bands between the two), a key family set for some reflective bands only
// (as a cut file looks), a last line without its line end, values the
// conversion does not take whole.
#pragma once

#include "rules/check/checkReport.h"
#include "rules/sensorFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zoracat::check {

// What the lookup learns of a sensor's bands: the wavelengths of its
// reflective bands, then its emissive ones; none when its file does not
// load (the band questions then fail and nothing wavelength-numbered matches).
struct SensorWavelengths {
    std::vector<int32_t> wavelengths;
    bool has(int32_t wavelength) const {
        return sensorfile::bandsHoldWavelength(wavelengths.data(), static_cast<int64_t>(wavelengths.size()),
                                               wavelength);
    }
};

// Checks the files; gives each sensor's band wavelengths from the normal
// tree, by sensor ID, as the lookup reads them.
std::vector<SensorWavelengths> checkCharacteristics(const std::string &dataRoot, Report &report);

} // namespace zoracat::check
