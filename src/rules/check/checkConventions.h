// The conventions that the data-root check holds a catalogue's records to
// beside the CF rule (cfVariable.h, which the check runs over every pair):
// units that a units system parses, a data type the CF rule knows, flag
// meanings that are words.  These are no rules of the library's readers
// (they take any text), so they live here.
#pragma once

#include "zoracat_root.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zoracat::check {

// Units as the caller's units test reads them (the library holds no units
// system of its own), as the CF attributes write them ("dimensionless" as
// "1"); "" and "1" stand for 1 and are never asked, and each text is asked
// once.
class UnitsCheck {
public:
    explicit UnitsCheck(const zoracat_units_test *test) : test_(test) {}
    UnitsCheck(const UnitsCheck &) = delete;
    UnitsCheck &operator=(const UnitsCheck &) = delete;

    // Whether units parse; nothing when there is no test, or it cannot tell.
    std::optional<bool> parses(const std::string &units);

    // The units system as findings name it ("UDUNITS-2").
    std::string system() const;

    // The note for units that were not checked.
    std::string uncheckedNote() const;

private:
    const zoracat_units_test *test_;
    bool unavailable_ = false;
    std::map<std::string, bool> parsed_;
};

// Whether the data type is one whose values are known (byte to double).
bool isStorageType(const std::string &typeName);

// What is wrong with a data type that is no storage type, with the closest
// one's name.
std::string unknownTypeProblem(const std::string &typeName);

// What is wrong with the words of flag meanings (NULL: none), one text each;
// whether they pair up with the flag values is the CF rule's.
std::vector<std::string> flagMeaningProblems(const char *flagMeanings);

} // namespace zoracat::check
