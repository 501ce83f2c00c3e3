// What every part of zoracat check shares: the report of findings, how
// findings word numbers and lists, how a checked file is read, and the
// closest known name for a misspelled one.
#pragma once

#include "rules/aliasFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zoracat_tool {

using zoracat::quotedText;

enum class Severity { note, warning, error };

// Findings by file, each file in the order first named, printed grouped by
// file and ordered by line, then the summary line.
class Report {
public:
    // Gives file its place in the output without a finding.
    void declare(const std::string &file) { findingsOf(file); }

    // line 0: no line applies.
    void add(const std::string &file, std::size_t line, Severity severity, std::string message);

    void fileChecked() { filesChecked_++; }
    std::size_t errors() const { return errors_; }
    std::size_t warnings() const { return warnings_; }

    void print() const;

    struct Finding {
        std::size_t line;
        Severity severity;
        std::string message;
    };
    struct FiledFinding {
        std::string file;
        Finding finding;
    };
    // Every finding, in the order print() prints them.
    std::vector<FiledFinding> findings() const;

private:

    std::vector<Finding> &findingsOf(const std::string &file);

    std::vector<std::pair<std::string, std::vector<Finding>>> files_;
    std::size_t errors_ = 0, warnings_ = 0, filesChecked_ = 0;
};

// ---- wording ----------------------------------------------------------------

std::string text(const char *value); // NULL: ""
bool sameText(const char *a, const char *b);
std::string counted(std::size_t count, const char *noun); // "1 error", "2 errors"
std::string number(double value);                         // as %g
// "a", "a and b", "a, b and c".
std::string joinedList(const std::vector<std::string> &items, const char *lastJoin = " and ");
// "1", "1 to 4"
std::string numberRange(int64_t first, int64_t last);

// "; did you mean "units"?" for the known name closest to name (a match
// that differs only in letter case first), or "" when none is close.
std::string didYouMean(const std::string &name, const std::vector<std::string> &known);

} // namespace zoracat_tool

#include "rules/numberReading.h"

namespace zoracat_tool {

// What is wrong with the number text of what (an element, an attribute or
// a key, quoted by the caller) as its conversion takes it, or "" when it
// takes it whole: "\"validMax\" \"0,1\" is read as 0: the conversion stops at \",1\"".
std::string numberProblem(const std::string &what, std::string_view numberText, zoracat::NumberForm form);

} // namespace zoracat_tool
