// What a loaded band set answers: its arrays by the names rdsensorinfo
// takes, the division of its bands into reflective, visible and emissive
// ones, the band question of the product lookup, and the band table of a
// verbose load.
#pragma once

#include "rules/bandSetLoad.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sensorfile {

// ---- Queries by name ----

// The arrays of a band set by the names that rdsensorinfo takes: "Bindx",
// "iwave" and "Lambda" (int32_t), "fwave" and each family's queryName
// (float), in that order.
struct BandQuery {
    enum class Source { bindx, iwave, fwave, perBand };
    const char *name;
    Source source;
    BandArray array; // perBand only
    bool isInteger() const { return source == Source::bindx || source == Source::iwave; }
};

constexpr size_t bandQueryCount = 4 + perBandFamilyCount;

// The index-th query (0-based), or null past the last.
const BandQuery *bandQueryAt(size_t index);

// The query of that name, compared byte for byte with the whole text, or null.
const BandQuery *findBandQuery(std::string_view name);

// The array of set that query names (int32_t elements when isInteger(),
// float otherwise).
void *bandQueryValues(const BandSet &set, const BandQuery &query);

// ---- Classification and the band table ----

// The wavelengths (nm) that divide the bands: a band above
// reflectiveUpTo ends the reflective bands, one above visibleUpTo the
// visible ones.
constexpr int32_t reflectiveUpTo = 3000;
constexpr int32_t visibleUpTo = 720;

// Bands up to the first one above 3000 nm are reflective, the rest
// emissive; among the reflective ones, those before the first one above
// 720 nm are visible.  A count below 1 gives reflective 0, emissive N,
// visible 0.
struct BandClasses {
    int32_t reflective = 0;
    int32_t emissive = 0;
    int32_t visible = 0;
};

BandClasses classifyBands(const int32_t *iwave, int32_t bandCount);

// The bands that the lookup and the listings see: reflective + emissive, or
// 0 when that sum is below 1.
int32_t lookupBandCount(const BandClasses &classes);

// The band question of the product lookup: whether one of the sensor's band
// wavelengths equals wavelength.  The wavelengths are the first bandCount
// entries of iwave: the reflective and the emissive bands, as the queries
// "iwave" and "NbandsIR" give them together (lookupBandCount of a band
// set's classes).  NULL or a count of 0 or less holds none.
bool bandsHoldWavelength(const int32_t *iwave, int64_t bandCount, int32_t wavelength);

// The table that a verbose load prints: the reflective bands with their
// wavelength and main coefficients, an empty line, then (when there are
// emissive bands) the emissive bands with their wavelength, and an empty
// line.
std::string formatBandTable(const BandSet &bands, const BandClasses &classes);

} // namespace sensorfile
