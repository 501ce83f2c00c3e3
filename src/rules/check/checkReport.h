// What every part of the data-root check shares: the report of findings,
// how findings word numbers and lists, how a checked file is read, and the
// closest known name for a misspelled one.
#pragma once

#include "rules/textEscape.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zoracat::check {

using zoracat::quotedText;

enum class Severity { note, warning, error };

// What a finding is about beyond its file and line: the catalogue pair (its
// full name, or template as "Rrs_<wave>") when it is about that one pair
// alone, and for a finding of the CF rule its ZORACAT_CF_* bit.
struct About {
    std::optional<std::string> pair;
    uint32_t cfProblems = 0;
};

// One finding of the check: file relative to the data root, line 0 where
// no line applies.
struct Finding {
    std::string file;
    std::size_t line;
    Severity severity;
    std::string message;
    About about;
};

// Findings by file, each file in the order first named, given grouped by
// file and ordered by line.
class Report {
public:
    // Gives file its place in the output without a finding.
    void declare(const std::string &file) { findingsOf(file); }

    // line 0: no line applies.
    void add(const std::string &file, std::size_t line, Severity severity, std::string message, About about = {});

    // file (relative to the data root) was read and checked.
    void fileChecked(const std::string &file) { checkedFiles_.push_back(file); }
    std::size_t errors() const { return errors_; }
    std::size_t warnings() const { return warnings_; }
    std::size_t filesChecked() const { return checkedFiles_.size(); }
    // The files read and checked, in the order read.
    const std::vector<std::string> &checkedFiles() const { return checkedFiles_; }

    // Every finding: the files in the order first named, each file's
    // findings ordered by line (those of one line in the order added).
    std::vector<Finding> findings() const;

private:
    struct FileFinding {
        std::size_t line;
        Severity severity;
        std::string message;
        About about;
    };

    std::vector<FileFinding> &findingsOf(const std::string &file);

    std::vector<std::pair<std::string, std::vector<FileFinding>>> files_;
    std::vector<std::string> checkedFiles_;
    std::size_t errors_ = 0, warnings_ = 0;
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

// ---- NUL bytes --------------------------------------------------------------

// Where a reader stops at a NUL byte: the XML and JSON parsers at the end
// of the whole text, the characteristics reader at the end of its line.
enum class NulStop { wholeText, line };

// The 1-based lines of text that hold a NUL byte, each once, in order.
std::vector<std::size_t> linesWithNulBytes(std::string_view text);

// What a NUL byte means to reader ("the XML parser", ...).
std::string nulByteProblem(NulStop stop, const char *reader);

// An error for a NUL byte in the text of file, at its line: for wholeText
// the first (nothing after it is read), for line each line that holds one.
void reportNulBytes(Report &report, const std::string &file, std::string_view text, NulStop stop,
                    const char *reader);

} // namespace zoracat::check

#include "rules/numberReading.h"

namespace zoracat::check {

// What is wrong with the number text of what (an element, an attribute or
// a key, quoted by the caller) as its conversion takes it, or "" when it
// takes it whole: "\"validMax\" \"0,1\" is read as 0: the conversion stops at \",1\"".
std::string numberProblem(const std::string &what, std::string_view numberText, zoracat::NumberForm form);

} // namespace zoracat::check
