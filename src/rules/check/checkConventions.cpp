// The conventions zoracat check holds records to (see checkConventions.h).
#include "rules/check/checkConventions.h"

#include "rules/catalogueRules.h"
#include "rules/check/checkReport.h"

#include <udunits2.h>

#include <cfloat>
#include <cmath>
#include <mutex>
#include <string_view>

namespace zoracat_tool {

namespace {

// UDUNITS-2 keeps process-wide state and is not thread-safe: one call at a
// time, so that two roots can be checked at once (zoracat diff).
std::mutex unitsLibrary;

} // namespace

UnitsParser::~UnitsParser() {
    std::lock_guard<std::mutex> lock(unitsLibrary);
    if (system_ != nullptr)
        ut_free_system(system_);
}

std::optional<bool> UnitsParser::parses(const std::string &units) {
    if (units.empty() || units == "dimensionless")
        return true;
    std::lock_guard<std::mutex> lock(unitsLibrary);
    if (!loaded_) {
        loaded_ = true;
        ut_set_error_message_handler(ut_ignore);
        system_ = ut_read_xml(nullptr);
    }
    if (system_ == nullptr)
        return std::nullopt;
    auto known = parsed_.find(units);
    if (known != parsed_.end())
        return known->second;
    ut_unit *unit = ut_parse(system_, units.c_str(), UT_UTF8);
    ut_free(unit);
    return parsed_[units] = unit != nullptr;
}

namespace {

// The storage types whose fill values can be checked: the values a type
// holds are [lowest, limit) for whole-number types, all finite values up to
// the largest (and the non-finite ones) for floating-point types.
struct StorageType {
    const char *name;
    bool whole;
    double lowest;
    double limit;       // whole: first value too large; floating point: the largest finite value
    const char *values; // for a report
};

const StorageType storageTypes[] = {
    {"byte", true, -128.0, 128.0, "-128 to 127"},
    {"ubyte", true, 0.0, 256.0, "0 to 255"},
    {"short", true, -32768.0, 32768.0, "-32768 to 32767"},
    {"ushort", true, 0.0, 65536.0, "0 to 65535"},
    {"int", true, -2147483648.0, 2147483648.0, "-2147483648 to 2147483647"},
    {"uint", true, 0.0, 4294967296.0, "0 to 4294967295"},
    {"int64", true, -9223372036854775808.0, 9223372036854775808.0, "-9223372036854775808 to 9223372036854775807"},
    {"uint64", true, 0.0, 18446744073709551616.0, "0 to 18446744073709551615"},
    {"float", false, -FLT_MAX, FLT_MAX, "32-bit floating point"},
    {"double", false, -DBL_MAX, DBL_MAX, "64-bit floating point"},
};

const StorageType *findStorageType(const std::string &name) {
    for (const StorageType &type : storageTypes)
        if (name == type.name)
            return &type;
    return nullptr;
}

// The words of a text (NULL: none) between any of separators.
std::vector<std::string> wordsOf(const char *value, const char *separators) {
    std::vector<std::string> words;
    std::string all = text(value);
    std::size_t at = all.find_first_not_of(separators);
    while (at != std::string::npos) {
        std::size_t end = all.find_first_of(separators, at);
        words.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = all.find_first_not_of(separators, end);
    }
    return words;
}

const char *const blanks = " \t\n\v\f\r";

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
    for (const catalog::TypeFillValue &rule : catalog::typeFillValues)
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
    std::vector<std::string> values = wordsOf(flagValues, " \t\n\v\f\r,");
    std::vector<std::string> meanings = wordsOf(flagMeanings, blanks);
    if (values.size() != meanings.size())
        problems.push_back(counted(values.size(), "flag value") + " but " + counted(meanings.size(), "flag meaning"));
    for (const std::string &meaning : meanings)
        if (!isFlagMeaningWord(meaning))
            problems.push_back("flag meaning " + quotedText(meaning) +
                               " is not one word of letters, digits and \"_-.+@\"");
    return problems;
}

} // namespace zoracat_tool
