// The alias map of one sensor: readProductAliasFile, initProductAliasMap and
// findProductAlias.
//
// The map holds the aliases of the sensor ID last asked for: the shared
// file, then the sensor's file, then its subsensor's file, each replacing
// entries of the same alias name.  It is reloaded only when the sensor ID
// changes, so files edited on disk are seen at the next change.
#include "rules/aliasFile.h"
#include "tamrix.h"
#include "zoracat.h"

#include <cstdio>

namespace {

zoracat::AliasMap aliasMap;
int32_t aliasSensorId = -1;
const std::string aliasFileName = zoracat::aliasFileBaseName;

const char reportingFile[] = "productAlias.cpp";

// One line on standard error for a file that is not in the alias form, so
// that an operator learns why an alias is not found: the first problem, and
// what became of the file.
void reportProblems(const char *path, const zoracat::AliasFileContents &contents) {
    const zoracat::AliasFileProblem &first = contents.problems.front();
    std::string problem = zoracat::describeAliasFileProblem(first);
    std::size_t skipped = contents.problems.size();
    if (zoracat::isWholeFileProblem(first))
        std::fprintf(stderr, "-E- %s: alias file %s: %s (file ignored)\n", reportingFile, path, problem.c_str());
    else
        std::fprintf(stderr, "-E- %s: alias file %s: %s (%zu %s skipped)\n", reportingFile, path, problem.c_str(),
                     skipped, skipped == 1 ? "entry" : "entries");
}

} // namespace

void readProductAliasFile(std::string path, std::map<std::string, ProductAlias> &map) {
    char expanded[TAMRIX_PATH_MAX];
    // An expansion that fails or does not fit the buffer leaves an empty
    // path, which the read test refuses: such a file is skipped like a
    // missing one, never read under a cut name.
    if (parse_file_name(path.c_str(), expanded) != 0)
        return;
    // A file that passes the read test but is no regular file (a directory,
    // a FIFO, a device) or is too large is reported with that reason and
    // skipped.
    std::optional<zoracat::AliasFileContents> contents = zoracat::readReadableAliasFile(expanded);
    if (!contents)
        return;
    if (!contents->problems.empty())
        reportProblems(expanded, *contents);
    zoracat::applyAliasEntries(contents->entries, map);
}

void initProductAliasMap(int32_t sensorId) {
    if (sensorId == aliasSensorId)
        return;
    aliasSensorId = sensorId;
    aliasMap.clear();
    // A sensor ID outside the sensor table has no directory: the shared
    // file's entries are all it gets.
    for (const std::string &file : zoracat::aliasFilesOfSensor(sensorId, aliasFileName))
        readProductAliasFile("$ZORADATAROOT/" + file, aliasMap);
}

bool findProductAlias(std::string name, int32_t sensorId, ProductAlias &alias) {
    initProductAliasMap(sensorId);
    auto found = aliasMap.find(name);
    if (found == aliasMap.end())
        return false;
    alias.name = found->second.name;
    alias.prefix = found->second.prefix;
    alias.suffix = found->second.suffix;
    return true;
}
