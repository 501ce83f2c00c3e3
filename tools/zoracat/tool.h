// What the zoracat commands share: exit statuses and failures, the data
// root, sensor names, name suggestions, tables and JSON output.
#pragma once

#include <CLI/CLI.hpp>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zoracat_tool {

// Exit statuses, as every command's --help lists them.
enum ExitStatus { exitOk = 0, exitNotFound = 1, exitUsage = 2 };

// A failure of a command: one line for standard error (without the
// "zoracat: " lead) and the exit status.  main() reports it.
struct Failure {
    int status;
    std::string message;
};
[[noreturn]] void fail(int status, const std::string &message);

// The state of one run: the global options and the chosen command.
struct Tool {
    std::string dataRootOption;   // --data-root, empty when not given
    bool verbose = false;         // --verbose: the library's informational output
    std::function<int()> command; // set by the subcommand that the line chose

    // Settles the data root (--data-root, else ZORADATAROOT, else the bundled
    // sample root), points ZORADATAROOT at it for the library and, when it
    // was not given by --data-root, says on standard error which one is used.
    // Fails with status 1 when there is none or it is not a directory.
    // Returns the data root.
    const std::string &useDataRoot();

private:
    std::string dataRoot_;
};

// A check for option values that may not be empty ("--sensor ''").
extern const CLI::Validator nonEmpty;

// Gives a (sub)command the shared help footer with the exit statuses.
CLI::App *describe(CLI::App *command);

// Arms, for its lifetime, a note on standard error for the case that the
// library ends the process on a broken catalogue or keyword file (it prints
// its own message first): the note points at "zoracat check".
class LibraryCall {
public:
    LibraryCall();
    ~LibraryCall();
    LibraryCall(const LibraryCall &) = delete;
    LibraryCall &operator=(const LibraryCall &) = delete;
};

// Sends standard error to the null device for its lifetime (library
// messages that would only repeat what the tool reports).
class QuietStandardError {
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError &) = delete;
    QuietStandardError &operator=(const QuietStandardError &) = delete;

private:
    int saved_;
};

// The sensor ID of text as sensorName2SensorId reads it (name in any case,
// or decimal ID).  An unknown sensor fails with status 2 and the closest
// sensor names.
int32_t resolveSensor(const std::string &text);

// Every sensor name of the registry, by sensor ID.
std::vector<std::string> registrySensorNames();

// Levenshtein distance, or bound + 1 when it is more than bound (the work
// stays within bound of the diagonal, so a long text against a short one
// costs next to nothing); with ignoreCase, ASCII letters compare without case.
size_t editDistance(const std::string &a, const std::string &b, size_t bound, bool ignoreCase = false);

// The most edits that still look like a typing slip of name: a third of
// its length, at least 1 and at most 3.
size_t slipDistance(const std::string &name);

// Up to count candidates within slipDistance of name (letter case aside),
// nearest first: a match that differs only in case comes first, ties go to
// the nearer with case and then to candidate order.
std::vector<std::string> closestNames(const std::string &name, const std::vector<std::string> &candidates,
                                      size_t count = 3);

// "; closest: a, b, c" or the empty text when there are none.
std::string closestSuffix(const std::vector<std::string> &closest);

// text for a line of table or message output: each control character
// written as an escape ("\n", "\t", "\r", else "\x1b" and the like), so
// that no text can break a row or reach the terminal as a command.
std::string printable(std::string_view text);

// text as valid UTF-8: each byte that begins no well-formed sequence (a
// stray continuation byte, a cut or overlong sequence, a surrogate, a code
// point beyond U+10FFFF) becomes U+FFFD.
std::string validUtf8(std::string_view text);

// A plain text table (cells shown printable()): columns separated by two blanks, each as wide as its
// widest cell; the last column is not padded.
class Table {
public:
    enum Align { left, right };
    explicit Table(std::vector<std::string> header, std::vector<Align> align = {});
    void add(std::vector<std::string> row);
    void print() const;

private:
    std::vector<std::string> header_;
    std::vector<Align> align_;
    std::vector<std::vector<std::string>> rows_;
};

// JSON output, indented, written to standard output when complete.  Texts
// are written as valid UTF-8 (validUtf8), control characters escaped.
// Arrays of numbers read best on one line; arrays of objects do not.
class Json {
public:
    enum class ArrayLayout { indented, singleLine };
    explicit Json(ArrayLayout arrays = ArrayLayout::indented);
    rapidjson::PrettyWriter<rapidjson::StringBuffer> &writer() { return writer_; }
    void key(const char *name) { writer_.Key(name); }
    void text(const char *value);     // NULL as null
    void text(std::string_view value);
    void number(double value);        // non-finite values as null
    void number(int64_t value) { writer_.Int64(value); }
    void number(int32_t value) { writer_.Int(value); }
    void number(float value);         // shortest text that reads back as the float
    void flag(bool value) { writer_.Bool(value); }
    void print();

private:
    rapidjson::StringBuffer buffer_;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer_;
};

} // namespace zoracat_tool
