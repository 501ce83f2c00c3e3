// The conventions the data-root check holds records to (see checkConventions.h).
#include "rules/check/checkConventions.h"

#include "rules/catalogueRules.h"
#include "rules/cfVariable.h"
#include "rules/check/checkReport.h"

#include <cfloat>
#include <cmath>
#include <string_view>

namespace zoracat::check {

std::optional<bool> UnitsCheck::parses(const std::string &units) {
    if (units.empty() || units == "dimensionless")
        return true;
    if (test_ == nullptr || test_->parses == nullptr || unavailable_)
        return std::nullopt;
    auto known = parsed_.find(units);
    if (known != parsed_.end())
        return known->second;
    int answer = test_->parses(units.c_str(), test_->context);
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
    if (test_ == nullptr || test_->parses == nullptr)
        return "units not checked: no units test was given";
    return "units not checked: " + system() + " finds no unit database";
}

namespace {

// The storage types whose fill values can be checked: the CF step's.
using zoracat::StorageType;
using zoracat::storageTypes;

const StorageType *findStorageType(const std::string &name) { return zoracat::storageTypeNamed(name); }

// One word of ASCII letters, digits and "_-.+@", as a flag meaning must be.
bool isFlagMeaningWord(const std::string &word) {
    for (char c : word) {
        bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && std::string_view("_-.+@").find(c) == std::string_view::npos)
            return false;
    }
    return !word.empty();
}

} // namespace

bool isStorageType(const std::string &typeName) { return findStorageType(typeName) != nullptr; }

std::string unknownTypeProblem(const std::string &typeName) {
    std::vector<std::string> names;
    for (const StorageType &known : storageTypes)
        names.emplace_back(known.name);
    std::vector<std::string> ruled;
    for (const catalogue::TypeFillValue &rule : catalogue::typeFillValues)
        ruled.emplace_back(rule.typeName);
    return "data type " + quotedText(typeName) + " is none of " + joinedList(names, " or ") +
           ": it has no fill-value rule (" + joinedList(ruled) + " have one), and its fill value cannot be checked" +
           didYouMean(typeName, names);
}

std::string fillValueProblem(const std::string &typeName, double fillValue) {
    const StorageType *type = findStorageType(typeName);
    if (type == nullptr)
        return "";
    const std::string fill = "fill value " + number(fillValue);
    if (!type->whole) {
        if (std::isfinite(fillValue) && (fillValue < type->lowest || fillValue > type->limit))
            return fill + " does not fit data type " + quotedText(typeName) + " (" + type->values + ")";
        return "";
    }
    if (!std::isfinite(fillValue) || fillValue != std::floor(fillValue))
        return fill + " is no whole number, as data type " + quotedText(typeName) + " needs";
    if (fillValue < type->lowest || fillValue >= type->limit)
        return fill + " does not fit data type " + quotedText(typeName) + " (" + type->values + ")";
    return "";
}

std::vector<std::string> flagProblems(const char *flagValues, const char *flagMeanings) {
    std::vector<std::string> problems;
    if (flagValues == nullptr && flagMeanings == nullptr)
        return problems;
    std::vector<std::string> values = zoracat::flagValueWords(flagValues);
    std::vector<std::string> meanings = zoracat::flagMeaningWords(flagMeanings);
    if (values.size() != meanings.size())
        problems.push_back(counted(values.size(), "flag value") + " but " + counted(meanings.size(), "flag meaning"));
    for (const std::string &meaning : meanings)
        if (!isFlagMeaningWord(meaning))
            problems.push_back("flag meaning " + quotedText(meaning) +
                               " is not one word of letters, digits and \"_-.+@\"");
    return problems;
}

} // namespace zoracat::check
