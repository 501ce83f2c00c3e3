// The data-root check, part by part (see checkRoot.h): checkCatalogue,
// checkCharacteristics, checkAliases, checkKeywords; checkReport holds the
// report they share.
#include "rules/check/checkRoot.h"

#include "rules/aliasFile.h"
#include "rules/check/checkAliases.h"
#include "rules/check/checkCatalogue.h"
#include "rules/check/checkCharacteristics.h"
#include "rules/check/checkConventions.h"
#include "rules/check/checkKeywords.h"

#include <memory>

namespace zoracat::check {

// Runs the four parts of the check over one data root, all adding to one report. Every file
// declared here gets its place before any part runs, so the output order does not depend on which
// part finds something first.
Report checkDataRoot(const std::string &dataRoot, const zoracat_units_test *units) {
    Report report;
    report.declare(catalogueFile);
    // A file name declared again further down keeps this earlier place.
    report.declare(zoracat::aliasFilesOfSensor(-1).front());
    report.declare(keywordFileName());
    for (int32_t sensorId = 0; sensorId < ZORACAT_SENSOR_COUNT; ++sensorId)
        for (const std::string &aliasFile : zoracat::aliasFilesOfSensor(sensorId))
            report.declare(aliasFile);

    UnitsCheck unitsCheck(units);
    // This has to come before checkAliases, which looks into the catalogue's index; the pointer
    // keeps that index alive until the function returns.
    std::unique_ptr<CheckedCatalogue> catalogue = checkCatalogue(dataRoot, report, unitsCheck);
    // The wavelengths are needed by checkAliases too, so this part also precedes it.
    std::vector<SensorWavelengths> bands = checkCharacteristics(dataRoot, report);
    checkAliases(dataRoot, catalogue->index.get(), bands, report);
    checkKeywords(dataRoot, report);
    return report;
}

} // namespace zoracat::check
