// The conventions that zoracat check holds a catalogue's records to, after
// the CF conventions of the attributes that products become: units that
// UDUNITS-2 parses, fill values that the data type holds, flag values and
// meanings that pair up.  These are no rules of the library (it takes any
// text), so they live here.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct ut_system;

namespace zoracat_tool {

// Units as UDUNITS-2 reads them, from its own unit database; "" and
// "dimensionless" stand for 1.
class UnitsParser {
public:
    UnitsParser() = default;
    UnitsParser(const UnitsParser &) = delete;
    UnitsParser &operator=(const UnitsParser &) = delete;
    ~UnitsParser();

    // Whether units parse; nothing when there is no unit database to ask.
    std::optional<bool> parses(const std::string &units);

private:
    bool loaded_ = false;
    ut_system *system_ = nullptr;
    std::map<std::string, bool> parsed_;
};

// Whether the data type is one whose values are known (byte to double).
bool isStorageType(const std::string &typeName);

// What is wrong with a data type that is no storage type, with the closest
// one's name.
std::string unknownTypeProblem(const std::string &typeName);

// What is wrong with a fill value for a storage type, or "" (also for a
// type that is no storage type).
std::string fillValueProblem(const std::string &typeName, double fillValue);

// What is wrong with flag values and meanings (NULL: none), one text each.
std::vector<std::string> flagProblems(const char *flagValues, const char *flagMeanings);

} // namespace zoracat_tool
