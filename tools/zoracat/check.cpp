// zoracat check [--strict]: the data-root checker (see check.h).  Each part
// of the data root has its own file: checkCatalogue, checkCharacteristics,
// checkAliases, checkKeywords; checkReport holds the report they share.
#include "check.h"

#include "rules/aliasFile.h"
#include "rules/check/checkAliases.h"
#include "rules/check/checkCatalogue.h"
#include "rules/check/checkCharacteristics.h"
#include "rules/check/checkKeywords.h"
#include "rules/check/checkReport.h"

#include <memory>

namespace zoracat_tool {

void checkWholeDataRoot(const std::string &dataRoot, Report &report) {
    report.declare(catalogueFile);
    report.declare(zoracat::aliasFilesOfSensor(-1).front());
    report.declare(keywordFileName());
    for (int32_t sensorId = 0; sensorId < ZORACAT_SENSOR_COUNT; ++sensorId)
        for (const std::string &aliasFile : zoracat::aliasFilesOfSensor(sensorId))
            report.declare(aliasFile);

    std::unique_ptr<CheckedCatalogue> catalogue = checkCatalogue(dataRoot, report);
    std::vector<SensorWavelengths> bands = checkCharacteristics(dataRoot, report);
    checkAliases(dataRoot, catalogue->index.get(), bands, report);
    checkKeywords(dataRoot, report);
}

namespace {

int checkDataRoot(Tool &tool, bool strict) {
    Report report;
    checkWholeDataRoot(tool.useDataRoot(), report);
    report.print();
    return report.errors() > 0 || (strict && report.warnings() > 0) ? exitNotFound : exitOk;
}

} // namespace

void addCheckCommands(CLI::App &app, Tool &tool) {
    auto strict = std::make_shared<bool>(false);
    CLI::App *check = describe(app.add_subcommand(
        "check", "Read the whole data root as the library would and report every problem at once, as FILE:LINE: "
                 "error|warning: TEXT; exit status 1 on errors"));
    check->add_flag("--strict", *strict, "Exit with status 1 for warnings too");
    check->callback([&tool, strict] { tool.command = [&tool, strict] { return checkDataRoot(tool, *strict); }; });
}

} // namespace zoracat_tool
