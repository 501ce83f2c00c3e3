// The report and the shared wording of zoracat check (see checkReport.h).
#include "rules/check/checkReport.h"

#include "tool.h"
#include "zoracat.h"

#include <algorithm>
#include <cstdio>

namespace zoracat_tool {

void Report::add(const std::string &file, std::size_t line, Severity severity, std::string message) {
    findingsOf(file).push_back({line, severity, std::move(message)});
    if (severity == Severity::error)
        errors_++;
    else if (severity == Severity::warning)
        warnings_++;
}

std::vector<Report::FiledFinding> Report::findings() const {
    std::vector<FiledFinding> all;
    for (const auto &[file, findings] : files_) {
        std::vector<Finding> byLine = findings;
        std::stable_sort(byLine.begin(), byLine.end(),
                         [](const Finding &a, const Finding &b) { return a.line < b.line; });
        for (Finding &finding : byLine)
            all.push_back({file, std::move(finding)});
    }
    return all;
}

void Report::print() const {
    static const char *const severityNames[] = {"note", "warning", "error"};
    for (const auto &[file, finding] : findings()) {
        const char *severity = severityNames[static_cast<int>(finding.severity)];
        if (finding.line == 0)
            std::printf("%s: %s: %s\n", file.c_str(), severity, finding.message.c_str());
        else
            std::printf("%s:%zu: %s: %s\n", file.c_str(), finding.line, severity, finding.message.c_str());
    }
    std::printf("zoracat check: %s, %s, %s checked\n", counted(errors_, "error").c_str(),
                counted(warnings_, "warning").c_str(), counted(filesChecked_, "file").c_str());
}

std::vector<Report::Finding> &Report::findingsOf(const std::string &file) {
    for (auto &entry : files_)
        if (entry.first == file)
            return entry.second;
    files_.emplace_back(file, std::vector<Finding>{});
    return files_.back().second;
}

std::string text(const char *value) { return value ? value : ""; }

bool sameText(const char *a, const char *b) { return text(a) == text(b); }

std::string counted(std::size_t count, const char *noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

std::string joinedList(const std::vector<std::string> &items, const char *lastJoin) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i == 0 ? "" : i + 1 == items.size() ? lastJoin : ", ") + items[i];
    return out;
}

std::string numberRange(int64_t first, int64_t last) {
    return first == last ? std::to_string(first) : std::to_string(first) + " to " + std::to_string(last);
}

std::string didYouMean(const std::string &name, const std::vector<std::string> &known) {
    std::vector<std::string> closest = closestNames(name, known, 1);
    return closest.empty() ? "" : "; did you mean " + quotedText(closest.front()) + "?";
}

} // namespace zoracat_tool

namespace zoracat_tool {

std::string numberProblem(const std::string &what, std::string_view numberText, zoracat::NumberForm form) {
    using Fault = zoracat::NumberReading::Fault;
    const std::string owned(numberText); // zero-terminated for the conversion
    zoracat::NumberReading reading = zoracat::readNumberText(owned, form);
    const char *const blanks = " \t\n\v\f\r";
    std::size_t first = owned.find_first_not_of(blanks), last = owned.find_last_not_of(blanks);
    const std::string shown = first == std::string::npos ? "" : owned.substr(first, last - first + 1);
    const bool integer = form == zoracat::NumberForm::integer32 || form == zoracat::NumberForm::xmlInteger;
    const std::string readAs =
        integer ? std::to_string(static_cast<long long>(reading.value)) : zoracat_tool::number(reading.value);
    switch (reading.fault) {
    case Fault::none:
        return "";
    case Fault::empty:
        return what + " is empty: it reads as 0";
    case Fault::noNumber:
        return what + " " + quotedText(shown) + " is no number: it reads as 0";
    case Fault::trailingText: {
        std::size_t end = owned.find_last_not_of(blanks);
        return what + " " + quotedText(shown) + " is read as " + readAs + ": the conversion stops at " +
               quotedText(owned.substr(reading.stop, end + 1 - reading.stop));
    }
    case Fault::outOfRange:
        return what + " " + quotedText(shown) + " lies outside the 32-bit range: it reads as " + readAs;
    case Fault::notFinite:
        return what + " " + quotedText(shown) + " is not finite" +
               (form == zoracat::NumberForm::real32 ? " as a 32-bit float" : "") + ": it reads as " + readAs;
    }
    return "";
}

} // namespace zoracat_tool
