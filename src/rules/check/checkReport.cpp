// The report and the shared wording of the data-root check (see checkReport.h).
#include "rules/check/checkReport.h"

#include "rules/suggestions.h"
#include "zoracat.h"

#include <algorithm>
#include <cstdio>

namespace zoracat::check {

// Gathers findings per file and supplies the wording that findings share. declare and add both go
// through findingsOf, so whichever names a file first fixes its place in the output, while
// findings() hands out a flattened copy ordered by line. The error and warning counts grow in add
// itself, and a note raises neither. The free functions below only build texts, apart from
// reportNulBytes, which adds to a report, and numberProblem, which rests on the result of
// readNumberText.
void Report::add(const std::string &file, std::size_t line, Severity severity, std::string message, About about) {
    findingsOf(file).push_back({line, severity, std::move(message), std::move(about)});
    if (severity == Severity::error)
        errors_++;
    else if (severity == Severity::warning)
        warnings_++;
}

std::vector<Finding> Report::findings() const {
    std::vector<Finding> all;
    for (const auto &[file, findings] : files_) {
        // The copy is what gets sorted, so files_ keeps the order of adding and a later add or
        // findings call starts from the same state.
        std::vector<FileFinding> byLine = findings;
        std::stable_sort(byLine.begin(), byLine.end(),
                         [](const FileFinding &a, const FileFinding &b) { return a.line < b.line; });
        for (FileFinding &finding : byLine)
            all.push_back({file, finding.line, finding.severity, std::move(finding.message), std::move(finding.about)});
    }
    return all;
}

// The reference holds only until another file is added, because growing files_ may move its
// entries. Use it at once, as add does.
std::vector<Report::FileFinding> &Report::findingsOf(const std::string &file) {
    for (auto &entry : files_)
        if (entry.first == file)
            return entry.second;
    files_.emplace_back(file, std::vector<FileFinding>{});
    return files_.back().second;
}

std::string text(const char *value) { return value ? value : ""; }

// NULL and "" count as the same text.
bool sameText(const char *a, const char *b) { return text(a) == text(b); }

std::string counted(std::size_t count, const char *noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string number(double value) {
    // %g writes at most six significant digits, so even a text like "-1.23457e-308" fits with room
    // to spare.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

std::string joinedList(const std::vector<std::string> &items, const char *lastJoin) {
    std::string out;
    // For three items the joins are nothing, ", " and lastJoin. The test for the first item comes
    // first, so a single item gets no join.
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i == 0 ? "" : i + 1 == items.size() ? lastJoin : ", ") + items[i];
    return out;
}

std::string numberRange(int64_t first, int64_t last) {
    return first == last ? std::to_string(first) : std::to_string(first) + " to " + std::to_string(last);
}

std::string didYouMean(const std::string &name, const std::vector<std::string> &known) {
    std::vector<std::string> closest = zoracat::closestNames(name, known, 1);
    return closest.empty() ? "" : "; did you mean " + quotedText(closest.front()) + "?";
}

std::vector<std::size_t> linesWithNulBytes(std::string_view text) {
    std::vector<std::size_t> lines;
    std::size_t line = 1;
    for (char c : text) {
        // The count goes up after the newline, so a NUL belongs to the line it stands in.
        // Comparing with the last entry is enough to avoid duplicates, as line never goes down:
        // "a\0\0\nb\0" gives 1 and 2.
        if (c == '\n')
            line++;
        else if (c == '\0' && (lines.empty() || lines.back() != line))
            lines.push_back(line);
    }
    return lines;
}

std::string nulByteProblem(NulStop stop, const char *reader) {
    return std::string("a NUL byte, where ") + reader +
           (stop == NulStop::wholeText ? " stops: nothing after it is read"
                                       : " stops reading the line: the rest of it is not read");
}

void reportNulBytes(Report &report, const std::string &file, std::string_view text, NulStop stop,
                    const char *reader) {
    for (std::size_t line : linesWithNulBytes(text)) {
        report.add(file, line, Severity::error, nulByteProblem(stop, reader));
        if (stop == NulStop::wholeText)
            return;
    }
}

} // namespace zoracat::check

namespace zoracat::check {

std::string numberProblem(const std::string &what, std::string_view numberText, zoracat::NumberForm form) {
    using Fault = zoracat::NumberReading::Fault;
    const std::string owned(numberText); // zero-terminated for the conversion
    zoracat::NumberReading reading = zoracat::readNumberText(owned, form);
    const char *const blanks = " \t\n\v\f\r";
    std::size_t first = owned.find_first_not_of(blanks), last = owned.find_last_not_of(blanks);
    // Blanks around the number are left out of the message; a text of blanks alone is shown as
    // empty.
    const std::string shown = first == std::string::npos ? "" : owned.substr(first, last - first + 1);
    const bool integer = form == zoracat::NumberForm::integer32 || form == zoracat::NumberForm::xmlInteger;
    // Integers are not printed with %g, which would turn 2147483647 into 2.14748e+09.
    const std::string readAs =
        integer ? std::to_string(static_cast<long long>(reading.value)) : check::number(reading.value);
    switch (reading.fault) {
    case Fault::none:
        return "";
    case Fault::empty:
        return what + " is empty: it reads as 0";
    case Fault::noNumber:
        return what + " " + quotedText(shown) + " is no number: it reads as 0";
    case Fault::trailingText: {
        // For "0,1" with stop at 1, end is 2, so two characters, ",1", are quoted. Trailing blanks
        // stay out of the quoted rest.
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

} // namespace zoracat::check
