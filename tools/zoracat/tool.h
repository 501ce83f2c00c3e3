// What the zoracat commands share: exit statuses and failures, the data
// root and its handle, product records, sensor names, suggestions, text
// that is safe to print, tables and JSON output.
#pragma once

#include "zoracat.h"

#include <CLI/CLI.hpp>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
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

// The state of one run: the global options, the chosen command and the
// opened data root.
struct Tool {
    std::string dataRootOption;   // --data-root, empty when not given
    bool verbose = false;         // --verbose: which files answered, on standard error
    std::function<int()> command; // set by the subcommand that the line chose

    Tool() = default;
    Tool(const Tool &) = delete;
    Tool &operator=(const Tool &) = delete;
    ~Tool();

    // Settles the data root (--data-root, else ZORADATAROOT when set and not
    // empty, else the bundled sample root) and, when it was not given by
    // --data-root, says on standard error which one is used.  Fails with
    // status 1 when there is none or it is not a directory.  Returns the
    // data root.
    const std::string &useDataRoot();

    // The data root opened through the handle interface (its catalogue
    // read); fails with status 1 and the root's error.
    zoracat_root *root();

    // A failure of the handle interface, as the tool reports it:
    // "FILE:LINE: TEXT" with FILE relative to the data root; status 1.
    [[noreturn]] void fail(const zoracat_error &error) const;

    // A failure to read a sensor's band file, as fail() reports it, with
    // every band file tried for sensorId and flags named after the message.
    [[noreturn]] void failWithoutBands(zoracat_error error, int32_t sensorId, int32_t flags);

    // path relative to the data root where it lies inside it.
    std::string relative(const std::string &path) const;

    // One line on standard error ("zoracat: " and text), each text once
    // in a run.
    void say(const std::string &text) const;

    // With --verbose: say(text), an informational line.
    void note(const std::string &text) const;

    // With --verbose: note the band file that the load of sensorId's bands
    // with flags used (the last one it tried), relative to the data root.
    void noteBandFile(int32_t sensorId, int32_t flags);

private:
    std::string dataRoot_;
    zoracat_root *root_ = nullptr;
    mutable std::set<std::string> said_;
};

// path relative to dataRoot where it lies inside it.
std::string pathInRoot(const std::string &dataRoot, const std::string &path);

// A failure of the handle interface on dataRoot as one line, "FILE:LINE:
// TEXT" with FILE relative to the data root (what Tool::fail reports).
std::string rootErrorLine(const std::string &dataRoot, const zoracat_error &error);

// A product record owned by the tool.
class Record {
public:
    Record();
    Record(const Record &other);
    Record(Record &&other) noexcept : info_(other.info_) { other.info_ = nullptr; }
    Record &operator=(const Record &) = delete;
    ~Record();
    productInfo_str *get() const { return info_; }
    const productInfo_str *operator->() const { return info_; }

private:
    productInfo_str *info_;
};

// A check for option values that may not be empty ("--sensor ''").
extern const CLI::Validator nonEmpty;

// Gives a (sub)command the shared help footer with the exit statuses.
CLI::App *describe(CLI::App *command);

// The sensor ID of text as sensorName2SensorId reads it (name in any case,
// or decimal ID).  An unknown sensor fails with status 2 and the closest
// sensor names.
int32_t resolveSensor(const std::string &text);

// Every sensor name of the registry, by sensor ID.
std::vector<std::string> registrySensorNames();

// Up to count of candidates closest to name, closest first, as the
// library's zoracat_closest_names chooses them.
std::vector<std::string> closestNames(const std::string &name, const std::vector<std::string> &candidates,
                                      size_t count = 3);

// "; closest: a, b, c" or the empty text when there are none.
std::string closestSuffix(const std::vector<std::string> &closest);

// text as the library's escaper writes it in form (zoracat_escape_text).
std::string escaped(std::string_view text, zoracat_text_form form);

// text for a line of table or message output, escaped as the library's
// ZORACAT_TEXT_LINE says, so that no text can break a row, reach the
// terminal as a command or turn the reading order.
std::string printable(std::string_view text);

// text in double quotes inside a message, as the library's messages quote
// names (ZORACAT_TEXT_QUOTED).
std::string quotedText(std::string_view text);

// text as character data or a quoted attribute value of HTML or SVG
// (ZORACAT_TEXT_MARKUP), so that no text of a data root is ever parsed as
// markup.
std::string markupText(std::string_view text);

// A text that the library writes into a caller's buffer as snprintf does,
// whole: write(buffer, size) returns the whole length.
template <typename Write> std::string writtenText(Write write) {
    char buffer[512];
    size_t length = write(buffer, sizeof buffer);
    if (length < sizeof buffer)
        return std::string(buffer, length);
    std::string whole(length, '\0');
    write(whole.data(), length + 1);
    return whole;
}

// As writtenText, into text, whose capacity serves the next call.
template <typename Write> void writeTextInto(std::string &text, Write write) {
    text.resize(text.capacity());
    const size_t length = write(text.data(), text.size() + 1);
    if (length > text.size()) {
        text.resize(length);
        write(text.data(), length + 1);
    }
    text.resize(length);
}

// A record's full name with its number shown as its designator
// ("Rrs_<wave>"), and its description with that placeholder
// (zoracat_template_name, zoracat_description_template).
std::string templateNameOf(const productInfo_str &record);
std::string descriptionTemplateOf(const productInfo_str &record);
void descriptionTemplateInto(std::string &text, const productInfo_str &record);

// A plain text table (cells shown printable()): columns separated by two
// blanks, each as wide as its widest cell; the last column is not padded.
// A table of many rows can be streamed instead: measure() every row, then
// printHeader() and printRow() each row again, so that no row is kept.  A
// row has a cell for each column (missing cells are empty, cells beyond the
// header's ignored); the streamed calls copy nothing of the cells given.
class Table {
public:
    enum Align { left, right };
    explicit Table(std::vector<std::string> header, std::vector<Align> align = {});
    void add(std::vector<std::string> row);
    void print();

    void measure(std::initializer_list<std::string_view> row) { measureCells(row.begin(), row.size()); }
    void printHeader();
    void printRow(std::initializer_list<std::string_view> row) { printCells(row.begin(), row.size()); }
    // Whether measure() reads the cells of column (not those of the last,
    // unpadded one).
    bool measured(size_t column) const { return padded(column); }

private:
    // A cell as written into its line: where, its display width (of padded
    // columns only), and whether it is shown as it was given.
    struct Written {
        size_t start = 0, length = 0, width = 0;
        bool asGiven = false;
    };
    // A line being written (its first used bytes; a row being measured has
    // its cells side by side), kept for its capacity, so that a row costs
    // no allocation.
    struct Line {
        std::string text;
        size_t used = 0;
        std::vector<Written> cells; // one a column
    };

    void measureCells(const std::string_view *cells, size_t count);
    void printCells(const std::string_view *cells, size_t count);
    void printStored(const std::vector<std::string> &row);
    Line &startLine();
    bool padded(size_t column) const { return column + 1 < header_.size() || align_[column] == right; }
    // Appends cell c shown printable() to the current line.
    Written &appendCell(size_t c, std::string_view cell);

    std::vector<std::string> header_;
    std::vector<Align> align_;
    std::vector<size_t> width_;
    std::vector<std::vector<std::string>> rows_; // as given to add()

    // This row's line and the row before's, in turn: a cell that repeats
    // the one above it is found there as it was shown.
    Line lines_[2];
    bool current_ = false;
};

// JSON output, indented, written to standard output when complete.  Texts
// are written as the library's ZORACAT_TEXT_JSON says (valid UTF-8, control
// characters escaped).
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
    // Writes what is complete so far to standard output (a long array is
    // streamed, not kept); print() writes the rest.
    void flush();

private:
    rapidjson::StringBuffer buffer_;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer_;
};

} // namespace zoracat_tool
