// The conventions the data-root check holds records to (see checkConventions.h).
#include "rules/check/checkConventions.h"

#include "rules/catalogueRules.h"
#include "rules/cfVariable.h"
#include "rules/check/checkReport.h"

#include <string_view>

namespace zoracat::check {

// Answers come from three places in turn: the text itself, the answers kept in parsed_, then the
// caller's test. The units go through cfUnits first, so two record texts that it writes alike
// share one kept answer.
std::optional<bool> UnitsCheck::parses(const std::string &recordUnits) {
    const std::string units(zoracat::cfUnits(recordUnits));
    if (units.empty() || units == "1")
        return true;
    // Comes after the test for "" and "1", so those still give true without a units test. Once
    // unavailable_ is set, nothing is returned here even for units whose answer was kept earlier.
    if (test_ == nullptr || test_->parses == nullptr || unavailable_)
        return std::nullopt;
    auto known = parsed_.find(units);
    if (known != parsed_.end())
        return known->second;
    int answer = test_->parses(units.c_str(), test_->context);
    // A negative answer means that the test cannot tell, not that the units are bad. It is not
    // stored under these units but stops the questions for the rest of this object's life.
    if (answer < 0) {
        unavailable_ = true;
        return std::nullopt;
    }
    return parsed_[units] = answer != 0;
}

std::string UnitsCheck::system() const {
    return test_ != nullptr && test_->system != nullptr ? test_->system : "the units test's";
}

std::string UnitsCheck::uncheckedNote() const {
    // Ask for this only after parses gave nothing: with a test present, the text blames a missing
    // unit database without looking at unavailable_.
    if (test_ == nullptr || test_->parses == nullptr)
        return "units not checked: no units test was given";
    return "units not checked: " + system() + " finds no unit database";
}

namespace {

// The storage types: the CF rule's.
using zoracat::StorageType;
using zoracat::storageTypes;

const StorageType *findStorageType(const std::string &name) { return zoracat::storageTypeNamed(name); }

// One word of ASCII letters, digits and "_-.+@", as a flag meaning must be.
bool isFlagMeaningWord(const std::string &word) {
    // Compares ASCII ranges by hand, so the locale has no say: "cloud_free" passes, "cloud/ice"
    // fails at the slash. An empty word runs no turn of the loop and is refused by the last
    // return.
    for (char c : word) {
        bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && std::string_view("_-.+@").find(c) == std::string_view::npos)
            return false;
    }
    return !word.empty();
}

} // namespace

bool isStorageType(const std::string &typeName) { return findStorageType(typeName) != nullptr; }

// Does not test the name itself, so callers ask isStorageType first. Both lists are built from the
// rule tables and follow them when a type is added.
std::string unknownTypeProblem(const std::string &typeName) {
    std::vector<std::string> names;
    for (const StorageType &known : storageTypes)
        names.emplace_back(known.name);
    std::vector<std::string> ruled;
    for (const catalogue::TypeFillValue &rule : catalogue::typeFillValues)
        ruled.emplace_back(rule.typeName);
    return "data type " + quotedText(typeName) + " is none of " + joinedList(names, " or ") +
           ": it has no fill-value rule (" + joinedList(ruled) +
           " have one), and it is no CF variable type: its fill value, range and flags cannot be checked" +
           didYouMean(typeName, names);
}

std::vector<std::string> flagMeaningProblems(const char *flagMeanings) {
    std::vector<std::string> problems;
    for (const std::string &meaning : zoracat::flagMeaningWords(flagMeanings))
        if (!isFlagMeaningWord(meaning))
            problems.push_back("flag meaning " + quotedText(meaning) +
                               " is not one word of letters, digits and \"_-.+@\"");
    return problems;
}

} // namespace zoracat::check
