// zoracat check, the alias files (see checkAliases.h).
#include "rules/check/checkAliases.h"

#include "rules/aliasFile.h"
#include "rules/dataFile.h"
#include "zoracat.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <set>

namespace zoracat::check {

namespace {

// Whether the lookup finds a pair for name, for a sensor with those bands.
enum class Resolution { found, notFound, endsAtFault };

// Walks the candidates in the index's order and stops at the first that matches outright, or whose
// band number this sensor has. A band the sensor lacks does not end the search; the next candidate
// is tried.
Resolution resolve(const catalogue::PairIndex &index, const std::string &name, const SensorWavelengths &bands) {
    for (const catalogue::PairIndex::Candidate &candidate : index.candidates(name)) {
        if (candidate.test.outcome == catalogue::NameTest::Outcome::match)
            return Resolution::found;
        if (candidate.test.outcome == catalogue::NameTest::Outcome::matchIfSensorHasBand &&
            bands.has(candidate.test.number))
            return Resolution::found;
    }
    // The fault counts only after each candidate has failed, so a match found before it still
    // stands. With a fault the answer stays open, and checkAliases then gives no finding.
    return index.fault() ? Resolution::endsAtFault : Resolution::notFound;
}

// One alias file, held once however many sensors read it, so that its findings are reported once.
struct AliasFile {
    std::string name;             // relative to the data root
    std::vector<int32_t> sensors; // the sensors that read it
    // Stays false when the file cannot be opened; contents is then empty and no later step gets an
    // entry from it.
    bool present = false;
    zoracat::AliasFileContents contents;
};

// Serves both the entries that were read and, through reportAliasProblem, the skipped ones. line
// is the entry's line, not the member's.
void reportUnreadMembers(const std::string &file, std::size_t line, const std::string &aliasName,
                         const std::vector<std::string> &unread, Report &report) {
    const std::vector<std::string> known(std::begin(zoracat::entryMemberNames), std::end(zoracat::entryMemberNames));
    for (const std::string &member : unread) {
        const std::string entry = "entry " + quotedText(aliasName);
        // A known name among the unread members can only be a repeat, so it gets its own wording;
        // an unknown one gets a spelling suggestion instead.
        if (std::find(known.begin(), known.end(), member) != known.end())
            report.add(file, line, Severity::warning,
                       entry + ": a second " + quotedText(member) + " is not read: only the first counts");
        else
            report.add(file, line, Severity::warning,
                       entry + ": member " + quotedText(member) + " is not read" + didYouMean(member, known));
    }
}

// Turns one loader problem into an error whose ending tells how much is lost: the whole file or a
// single entry.
void reportAliasProblem(const std::string &file, const zoracat::AliasFileProblem &problem, Report &report) {
    using Kind = zoracat::AliasFileProblem::Kind;
    const std::string column = " (column " + std::to_string(problem.column) + ")";
    switch (problem.kind) {
    case Kind::Syntax: {
        std::string why = problem.parseError;
        // The parser's sentence is continued with "; the file is ignored", so its full stop has to
        // go.
        if (!why.empty() && why.back() == '.')
            why.pop_back();
        report.add(file, problem.line, Severity::error,
                   "not valid JSON" + column + ": " + why + "; the file is ignored");
        break;
    }
    case Kind::TooDeep:
        report.add(file, problem.line, Severity::error,
                   "values nested deeper than " + std::to_string(zoracat::maxAliasNesting) + " levels" + column +
                       "; the file is ignored");
        break;
    case Kind::CannotOpen:
    case Kind::NotAnObject:
        report.add(file, 0, Severity::error, zoracat::describeAliasFileProblem(problem) + "; the file is ignored");
        break;
    case Kind::EntryNotAnObject:
    case Kind::MemberMissing:
    case Kind::MemberNotAString:
        report.add(file, problem.line, Severity::error,
                   zoracat::describeAliasFileProblem(problem) + "; the entry is skipped");
        // A skipped entry carries its unread members in the problem, so they are reported from
        // there and not from the loop over contents.entries.
        reportUnreadMembers(file, problem.line, problem.aliasName, problem.unreadMembers, report);
        break;
    }
}

std::string sensorNames(const std::vector<int32_t> &sensors) {
    std::vector<std::string> names;
    for (int32_t sensorId : sensors)
        names.emplace_back(sensorId2SensorName(sensorId));
    return joinedList(names, " or ");
}

} // namespace

// Works in three passes: collect the distinct files with their sensors, read each file once, then
// judge each entry. The last pass needs all files loaded, since an entry's fate depends on files
// read after its own. When index is given, bands must have an element for each sensor ID, as it is
// indexed unchecked.
void checkAliases(const std::string &dataRoot, const catalogue::PairIndex *index,
                  const std::vector<SensorWavelengths> &bands, Report &report) {
    const int32_t sensorCount = ZORACAT_SENSOR_COUNT;
    std::vector<AliasFile> files;
    // For each sensor, positions in files in the order the sensor reads them. Positions stay valid
    // while files grows, where pointers or iterators would not.
    std::vector<std::vector<std::size_t>> filesOfSensor(static_cast<std::size_t>(sensorCount));
    for (int32_t sensorId = 0; sensorId < sensorCount; ++sensorId)
        for (const std::string &name : zoracat::aliasFilesOfSensor(sensorId)) {
            auto known = std::find_if(files.begin(), files.end(), [&](const AliasFile &f) { return f.name == name; });
            // A file shared by sensors 0 and 1 is inserted for 0 and found again for 1, ending
            // with sensors {0, 1}. known must take insert's result, because the insertion
            // invalidates the old iterator.
            if (known == files.end())
                known = files.insert(files.end(), AliasFile{name, {}, false, {}});
            known->sensors.push_back(sensorId);
            filesOfSensor[static_cast<std::size_t>(sensorId)].push_back(
                static_cast<std::size_t>(known - files.begin()));
        }

    for (AliasFile &file : files) {
        const std::string path = dataRoot + "/" + file.name;
        file.contents = zoracat::readAliasFile(path, zoracat::EntryLines::counted);
        if (!file.contents.problems.empty() &&
            file.contents.problems.front().kind == zoracat::AliasFileProblem::Kind::CannotOpen) {
            const zoracat::AliasFileProblem &problem = file.contents.problems.front();
            // Absent: skipped, as it should be.  Too long a path: said by the
            // catalogue's finding on the data root.
            if (problem.fileStatus != zoracat::DataFile::Status::absent &&
                problem.reason != zoracat::errorText(ENAMETOOLONG))
                report.add(file.name, 0, Severity::error, zoracat::unreadableAliasFileMessage(problem.reason));
            // Drops the problem already dealt with and leaves the file without entries, so the
            // last pass runs over it without effect.
            file.contents = {};
            continue;
        }
        file.present = true;
        report.fileChecked(file.name);
        std::string text;
        // The raw bytes are read a second time because the loader's result does not hold them; if
        // this read fails, the NUL check is left out.
        if (zoracat::readDataFile(path, text).isOpen())
            reportNulBytes(report, file.name, text, NulStop::wholeText, "the JSON parser");
        for (const zoracat::AliasFileProblem &problem : file.contents.problems)
            reportAliasProblem(file.name, problem, report);
        for (const zoracat::AliasEntry &entry : file.contents.entries)
            reportUnreadMembers(file.name, entry.line, entry.aliasName, entry.unreadMembers, report);
    }

    auto holds = [](const AliasFile &file, const std::string &aliasName) {
        return std::any_of(file.contents.entries.begin(), file.contents.entries.end(),
                           [&](const zoracat::AliasEntry &entry) { return entry.aliasName == aliasName; });
    };
    for (std::size_t fileIndex = 0; fileIndex < files.size(); ++fileIndex) {
        const AliasFile &file = files[fileIndex];
        const std::vector<zoracat::AliasEntry> &entries = file.contents.entries;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const zoracat::AliasEntry &entry = entries[k];
            const std::string alias = "alias " + quotedText(entry.aliasName);
            auto again =
                std::find_if(entries.begin() + static_cast<ptrdiff_t>(k) + 1, entries.end(),
                             [&](const zoracat::AliasEntry &later) { return later.aliasName == entry.aliasName; });
            if (again != entries.end()) {
                report.add(file.name, entry.line, Severity::warning,
                           alias + " is defined again on line " + std::to_string(again->line) +
                               ", which replaces this entry");
                continue;
            }
            // The sensors for which no file read later replaces the entry.
            std::vector<int32_t> users;
            // A set, so a file that replaces the entry for several sensors is named once.
            std::set<std::string> replacing;
            for (int32_t sensorId : file.sensors) {
                const std::vector<std::size_t> &chain = filesOfSensor[static_cast<std::size_t>(sensorId)];
                // The search cannot fail, since the first pass fills file.sensors and
                // filesOfSensor together; that is what makes the + 1 valid. For the chain {0, 3,
                // 5} and fileIndex 3, the search for a replacer starts at 5.
                auto after = std::find(chain.begin(), chain.end(), fileIndex) + 1;
                // Stops at the first later file that defines the alias; one such file is enough to
                // take the entry from this sensor.
                auto replacer = std::find_if(after, chain.end(), [&](std::size_t later) {
                    return files[later].present && holds(files[later], entry.aliasName);
                });
                if (replacer == chain.end())
                    users.push_back(sensorId);
                else
                    replacing.insert(files[*replacer].name);
            }
            // Each file has at least one sensor, so with no users left, replacing holds at least
            // one name for the message.
            if (users.empty()) {
                report.add(file.name, entry.line, Severity::warning,
                           alias + " is never used: " + joinedList({replacing.begin(), replacing.end()}) +
                               (replacing.size() == 1 ? " replaces" : " replace") +
                               " it for every sensor that reads this file");
                continue;
            }
            // Without an index the checks on replaced entries above still run; only the lookup of
            // the target is left out.
            if (index == nullptr)
                continue;
            // One sensor that finds a pair is enough to keep the entry quiet, and so is one whose
            // lookup ended at a fault. The warning needs a plain notFound from each user.
            bool undecided = false, found = false;
            for (int32_t sensorId : users) {
                Resolution resolution = resolve(*index, entry.alias.name, bands[static_cast<std::size_t>(sensorId)]);
                found = found || resolution == Resolution::found;
                undecided = undecided || resolution == Resolution::endsAtFault;
            }
            if (found || undecided)
                continue;
            // Up to four sensors are named and more are counted: two users give their names joined
            // by "or", while seven give "any of the 7 sensors that use this entry", unless seven
            // is the whole registry.
            const std::string forWhom =
                users.size() == static_cast<std::size_t>(sensorCount) ? "any sensor"
                : users.size() > 4 ? "any of the " + std::to_string(users.size()) + " sensors that use this entry"
                                   : sensorNames(users);
            report.add(file.name, entry.line, Severity::warning,
                       alias + " stands for " + quotedText(entry.alias.name) +
                           ", which no pair of the catalogue matches for " + forWhom);
        }
    }
}

} // namespace zoracat::check
