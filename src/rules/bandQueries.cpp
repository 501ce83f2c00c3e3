// What a loaded band set answers (see bandQueries.h).
#include "rules/bandQueries.h"

#include <algorithm>
#include <cstdio>

namespace sensorfile {

BandClasses classifyBands(const int32_t *iwave, int32_t bandCount) {
    BandClasses classes;
    // A count below 1 goes whole into emissive and iwave is never read, so it may be null here;
    // the two counts still add up to bandCount.
    if (bandCount < 1) {
        classes.emissive = bandCount;
        return classes;
    }
    // Both scans stop at the first band past their limit, so order matters more than value:
    // wavelengths 412, 670, 865, 3750, 2130 give reflective 3, emissive 2 and visible 2, the 2130
    // band counting as emissive because it follows 3750.
    int32_t reflective = 0;
    while (reflective < bandCount && iwave[reflective] <= reflectiveUpTo)
        reflective++;
    int32_t visible = 0;
    while (visible < reflective && iwave[visible] <= visibleUpTo)
        visible++;
    classes.reflective = reflective;
    classes.emissive = bandCount - reflective;
    classes.visible = visible;
    return classes;
}

namespace {

constexpr std::array<BandQuery, bandQueryCount> makeBandQueries() {
    std::array<BandQuery, bandQueryCount> queries{{
        {"Bindx", BandQuery::Source::bindx, BandArray::Fo},
        {"iwave", BandQuery::Source::iwave, BandArray::Fo},
        {"Lambda", BandQuery::Source::iwave, BandArray::Fo},
        {"fwave", BandQuery::Source::fwave, BandArray::Fo},
    }};
    // The families fill the slots after the four literal rows, in keyFamilies order. Another
    // literal row needs both this 4 and the one in bandQueryCount raised, or the loop overwrites
    // it.
    for (size_t i = 0; i < perBandFamilyCount; i++)
        queries[4 + i] = {keyFamilies[i].queryName, BandQuery::Source::perBand, keyFamilies[i].array};
    return queries;
}

// Static storage keeps the pointers that bandQueryAt and findBandQuery hand out valid for the
// whole run.
constexpr std::array<BandQuery, bandQueryCount> bandQueries = makeBandQueries();

} // namespace

const BandQuery *bandQueryAt(size_t index) { return index < bandQueries.size() ? &bandQueries[index] : nullptr; }

const BandQuery *findBandQuery(std::string_view name) {
    for (const BandQuery &query : bandQueries)
        if (name == query.name)
            return &query;
    return nullptr;
}

int32_t lookupBandCount(const BandClasses &classes) {
    // Added in 64 bits, since two large int32_t counts could overflow before the test against 0.
    int64_t bandCount = int64_t(classes.reflective) + classes.emissive;
    return bandCount > 0 ? static_cast<int32_t>(bandCount) : 0;
}

// The pointer leads into the set's own storage: the caller must not free it, nor use it once the
// set has released its arrays.
void *bandQueryValues(const BandSet &set, const BandQuery &query) {
    switch (query.source) {
    case BandQuery::Source::bindx:
        return set.bindx.get();
    case BandQuery::Source::iwave:
        return set.iwave.get();
    case BandQuery::Source::fwave:
        return set.fwave.get();
    case BandQuery::Source::perBand:
        break;
    }
    return set.values(query.array);
}

bool bandsHoldWavelength(const int32_t *iwave, int64_t bandCount, int32_t wavelength) {
    if (iwave == nullptr)
        return false;
    for (int64_t band = 0; band < bandCount; band++)
        if (iwave[band] == wavelength)
            return true;
    return false;
}

std::string formatBandTable(const BandSet &bands, const BandClasses &classes) {
    std::string table;
    char row[512]; // a row of the widest values (%8.3f of 3.4e38) takes under 200 characters
    auto append = [&](int length) {
        // snprintf returns a negative number on error and the untruncated length when the row is
        // cut, so the length is clamped to 0..511, leaving out the terminating NUL.
        table.append(row, std::min(static_cast<size_t>(std::max(length, 0)), sizeof row - 1));
    };
    append(snprintf(row, sizeof row, "  %3s %5s %8s %8s %8s %8s %8s %8s %8s %8s\n", "Bnd", "Lam", "Fo", "Tau_r",
                    "k_oz", "k_no2", "t_co2", "awhite", "aw", "bbw"));
    auto value = [&](BandArray array, int32_t band) { return static_cast<double>(bands.values(array)[band]); };
    for (int32_t band = 0; band < classes.reflective; band++)
        append(snprintf(row, sizeof row, "  %3d %8.3f %8.3f %8.3e %8.3e %8.3e %8.3e %8.3e %8.3e %8.3e\n", band,
                        static_cast<double>(bands.fwave[band]), value(BandArray::Fo, band),
                        value(BandArray::Tau_r, band), value(BandArray::k_oz, band), value(BandArray::k_no2, band),
                        value(BandArray::t_co2, band), value(BandArray::awhite, band), value(BandArray::aw, band),
                        value(BandArray::bbw, band)));
    table += '\n';
    if (classes.emissive > 0) {
        append(snprintf(row, sizeof row, "  %3s %5s\n", "Bnd", "Lam"));
        for (int32_t j = 0; j < classes.emissive; j++) {
            // Emissive bands follow the reflective ones in the arrays: with 3 reflective bands, j
            // = 0 is band 3.
            int32_t band = classes.reflective + j;
            append(snprintf(row, sizeof row, "  %3d %8.3f\n", band, static_cast<double>(bands.fwave[band])));
        }
    }
    table += '\n';
    return table;
}

} // namespace sensorfile
