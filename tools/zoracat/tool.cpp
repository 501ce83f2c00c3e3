/*
 * Gives the commands their common ground: the data root, error reports, text escaping, tables and
 * JSON. A Tool settles the data root's path once and opens its handle on first need; failures
 * leave as a thrown Failure that carries the exit status. Results go to stdout and notices to
 * stderr, so that output can be piped. Text from outside passes through the library's escaper on
 * its way into messages, table cells and JSON strings. A Table needs its column widths measured
 * before the first row is printed, either by add or by measureCells.
 */
#include "tool.h"


#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace zoracat_tool {

// Does not return: resolveSensor ends in this call with no value to give back.
void fail(int status, const std::string &message) { throw Failure{status, message}; }

namespace {

const char *const exitStatusFooter =
    "Exit status: 0 ok, 1 not found or data error, 2 usage error (unknown sensor included).";

// The bundled sample data root: installed beside the executable
// (<bindir>/<ZORACAT_INSTALLED_SAMPLE_ROOT>), else the source tree's copy
// for a tool run from the build tree.
std::string bundledDataRoot() {
    // The calls that take an error code report failure through it instead of throwing, so a system
    // without /proc/self/exe simply goes on to the next place. "" means that no sample root was
    // found.
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        fs::path installed = executable.parent_path() / ZORACAT_INSTALLED_SAMPLE_ROOT;
        if (fs::is_directory(installed, error))
            return fs::weakly_canonical(installed, error).string();
    }
#ifdef ZORACAT_BUILD_TREE_SAMPLE_ROOT
    if (fs::is_directory(ZORACAT_BUILD_TREE_SAMPLE_ROOT, error))
        return ZORACAT_BUILD_TREE_SAMPLE_ROOT;
#endif
    return "";
}

} // namespace

// The option wins over ZORADATAROOT, and that over the bundled sample. The choice is kept in
// dataRoot_, so later calls return it at once and the notice appears once. An empty ZORADATAROOT
// counts as unset.
const std::string &Tool::useDataRoot() {
    if (!dataRoot_.empty())
        return dataRoot_;
    std::string origin;
    const char *environment = std::getenv("ZORADATAROOT");
    if (!dataRootOption.empty()) {
        dataRoot_ = dataRootOption;
    } else if (environment != nullptr && *environment != '\0') {
        dataRoot_ = environment;
        origin = "from ZORADATAROOT";
    } else {
        dataRoot_ = bundledDataRoot();
        origin = "the bundled sample data root";
        if (dataRoot_.empty())
            zoracat_tool::fail(exitNotFound, "no data root: give --data-root DIR or set ZORADATAROOT");
    }
    std::error_code error;
    if (!fs::is_directory(dataRoot_, error))
        zoracat_tool::fail(exitNotFound, "data root " + dataRoot_ + " is not a directory");
    // origin stays empty for a root given by option: the user just named it, so only the other two
    // are announced.
    if (!origin.empty())
        std::fprintf(stderr, "zoracat: data root %s (%s)\n", printable(dataRoot_).c_str(), origin.c_str());
    return dataRoot_;
}

Tool::~Tool() { zoracat_close(root_); }

// Opens the root on the first call and hands out the same handle afterwards; the Tool owns it and
// closes it in its destructor. useDataRoot must come first, because fail shortens the error's path
// by dataRoot_.
zoracat_root *Tool::root() {
    if (root_ != nullptr)
        return root_;
    const std::string &dataRoot = useDataRoot();
    zoracat_error error;
    root_ = zoracat_open(dataRoot.c_str(), &error);
    if (root_ == nullptr)
        fail(error);
    note(std::string("catalogue ") + zoracat_data_file_name(ZORACAT_FILE_CATALOGUE));
    return root_;
}

namespace {

// The start of every path inside dataRoot as the library forms them: the
// data root and a "/", doubled when the data root ends in one.
std::string insideOf(const std::string &dataRoot) { return dataRoot.empty() ? dataRoot : dataRoot + "/"; }

} // namespace

// The slash is part of what must match: with root "/data", "/data/common/a.xml" becomes
// "common/a.xml", while "/database/a.xml" stays whole. An empty root leaves the path as it is.
std::string pathInRoot(const std::string &dataRoot, const std::string &path) {
    std::string inside = insideOf(dataRoot);
    if (!inside.empty() && path.compare(0, inside.size(), inside) == 0)
        return path.substr(inside.size());
    return path;
}

std::string Tool::relative(const std::string &path) const { return pathInRoot(dataRoot_, path); }

void Tool::fail(const zoracat_error &error) const { zoracat_tool::fail(exitNotFound, rootErrorLine(dataRoot_, error)); }

std::string rootErrorLine(const std::string &dataRoot, const zoracat_error &error) {
    // The message is the reason alone; the file (said relative to the data
    // root) and the line stand in their own fields.
    std::string file = pathInRoot(dataRoot, error.path), message = error.message;
    // Gives "common/a.xml:12: " with a line, "common/a.xml: " when the line is 0, and nothing when
    // the error names no file.
    std::string location = file.empty() ? "" : file + (error.line > 0 ? ":" + std::to_string(error.line) : "") + ": ";
    if (error.status == ZORACAT_ERROR_FORMAT)
        message += " (\"zoracat check\" reports every problem of the data root)";
    return location + message;
}

// error is taken by value because its message is rewritten before it is thrown. The lookup of the
// tried files reports into its own unlisted, so that the first reason survives if the lookup fails
// too; the list is then empty.
void Tool::failWithoutBands(zoracat_error error, int32_t sensorId, int32_t flags) {
    std::string tried;
    const char *const *files = nullptr;
    size_t count = 0;
    zoracat_error unlisted;
    if (zoracat_band_files_tried(root(), sensorId, flags, &files, &count, &unlisted) != ZORACAT_OK)
        count = 0;
    for (size_t i = 0; i < count; i++)
        tried += (tried.empty() ? "" : ", ") + relative(files[i]);
    std::string message = std::string(error.message) + " (band files tried: " + tried + ")";
    // The text was built in a separate string first, since the old message is part of it. The
    // field has a fixed size, so a long list of files is cut off at its end.
    std::snprintf(error.message, sizeof error.message, "%s", message.c_str());
    fail(error);
}

// said_ remembers each text, so a notice that many steps would repeat is printed once per Tool.
void Tool::say(const std::string &text) const {
    if (said_.insert(text).second)
        std::fprintf(stderr, "zoracat: %s\n", printable(text).c_str());
}

void Tool::note(const std::string &text) const {
    if (verbose)
        say(text);
}

// Names the last file of the tried list. Without verbose it returns before asking, which spares
// the lookup and does not open the root; a failed lookup is passed over silently.
void Tool::noteBandFile(int32_t sensorId, int32_t flags) {
    if (!verbose)
        return;
    const char *const *files = nullptr;
    size_t count = 0;
    if (zoracat_band_files_tried(root(), sensorId, flags, &files, &count, nullptr) == ZORACAT_OK && count > 0)
        note("band file " + relative(files[count - 1]));
}

Record::Record() : info_(allocateProductInfo()) {}
// A copy allocates a structure of its own before copying the contents; sharing the pointer would
// make both destructors free it.
Record::Record(const Record &other) : info_(allocateProductInfo()) { copyProductInfo(info_, other.info_); }
Record::~Record() { freeProductInfo(info_); }

// For CLI11 an empty result means the value is accepted, and any other text is the error shown.
const CLI::Validator nonEmpty(
    [](const std::string &value) { return value.empty() ? std::string("an empty value is not allowed") : std::string(); },
    "", "NONEMPTY");

CLI::App *describe(CLI::App *command) {
    command->footer(exitStatusFooter);
    return command;
}

std::vector<std::string> registrySensorNames() {
    std::vector<std::string> names;
    for (int32_t id = 0; id < ZORACAT_SENSOR_COUNT; ++id)
        names.emplace_back(sensorId2SensorName(id));
    return names;
}

// A negative ID means the name is unknown; only then are the registry's names gathered and ranked
// for the message.
int32_t resolveSensor(const std::string &text) {
    int32_t id = sensorName2SensorId(text.c_str());
    if (id >= 0)
        return id;
    fail(exitUsage, "unknown sensor \"" + text + "\"" +
                        closestSuffix(closestNames(text, registrySensorNames())) +
                        " (\"zoracat sensors\" lists them all)");
}

// texts borrows the candidates' characters, so candidates must stay unchanged during the call.
// positions starts with room for count entries and is then cut to the number the library filled
// in; each is an index into candidates.
std::vector<std::string> closestNames(const std::string &name, const std::vector<std::string> &candidates,
                                      size_t count) {
    std::vector<const char *> texts;
    for (const std::string &candidate : candidates)
        texts.push_back(candidate.c_str());
    std::vector<size_t> positions(count);
    positions.resize(zoracat_closest_names(name.c_str(), texts.data(), texts.size(), positions.data(), count));
    std::vector<std::string> closest;
    for (size_t position : positions)
        closest.push_back(candidates[position]);
    return closest;
}

// Begins with "; " so that it can be appended to a message: two names a and b give "; closest: a,
// b", and an empty list adds nothing.
std::string closestSuffix(const std::vector<std::string> &closest) {
    if (closest.empty())
        return "";
    std::string text = "; closest: ";
    for (size_t i = 0; i < closest.size(); ++i)
        text += (i ? ", " : "") + closest[i];
    return text;
}

// The escaper returns the length it needs even when the buffer is too small. The first try has
// room for two quotes around unchanged text; if 5 bytes need 9, the 7-byte buffer grows and the
// text is written again. The extra 1 in the size is the string's own terminator.
std::string escaped(std::string_view text, zoracat_text_form form) {
    std::string shown(text.size() + 2, '\0');
    size_t length = zoracat_escape_text(text.data(), text.size(), form, shown.data(), shown.size() + 1);
    if (length > shown.size()) {
        shown.resize(length);
        zoracat_escape_text(text.data(), text.size(), form, shown.data(), shown.size() + 1);
    }
    shown.resize(length);
    return shown;
}

std::string printable(std::string_view text) { return escaped(text, ZORACAT_TEXT_LINE); }

std::string quotedText(std::string_view text) { return escaped(text, ZORACAT_TEXT_QUOTED); }

std::string markupText(std::string_view text) { return escaped(text, ZORACAT_TEXT_MARKUP); }

std::string templateNameOf(const productInfo_str &record) {
    return writtenText([&](char *out, size_t size) { return zoracat_template_name(&record, out, size); });
}

std::string descriptionTemplateOf(const productInfo_str &record) {
    std::string text;
    descriptionTemplateInto(text, record);
    return text;
}

void descriptionTemplateInto(std::string &text, const productInfo_str &record) {
    writeTextInto(text, [&](char *out, size_t size) { return zoracat_description_template(&record, out, size); });
}

namespace {

// The columns a text takes on a terminal, taking each UTF-8 character as
// one: its bytes less its continuation bytes (10xxxxxx), counted eight at a
// time.
size_t displayWidth(std::string_view text) {
    constexpr uint64_t tops = 0x8080808080808080u, ones = 0x0101010101010101u;
    size_t width = text.size(), at = 0;
    for (; text.size() - at >= 8; at += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        // The shift brings bit 6 of each byte under bit 7, so a top bit survives only where the
        // byte starts with 10. What crosses from a neighbouring byte lands in bit 0 and is masked
        // out by tops.
        const uint64_t continuations = (word & ~(word << 1) & tops) >> 7; // 1 in each such byte
        // The multiplication adds the eight 0-or-1 bytes up in the top byte; the sum is at most 8
        // and cannot overflow it.
        width -= static_cast<size_t>((continuations * ones) >> 56);
    }
    for (; at < text.size(); at++)
        width -= (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80;
    return width;
}

} // namespace

Table::Table(std::vector<std::string> header, std::vector<Align> align)
    : header_(std::move(header)), align_(std::move(align)) {
    // Columns without a given alignment are left-aligned. Widths start at the header's, so a
    // column is never narrower than its title.
    align_.resize(header_.size(), left);
    width_.assign(header_.size(), 0);
    for (size_t c = 0; c < header_.size(); ++c)
        width_[c] = displayWidth(header_[c]);
    for (Line &line : lines_)
        line.cells.resize(header_.size());
}

namespace {

// Makes room for size more bytes after the first used of text.
void makeRoom(std::string &text, size_t used, size_t size) {
    // The string's size is the room and used is what counts of it. Doubling keeps regrowth rare,
    // but a resize may move the bytes, so pointers into text must be taken afterwards.
    if (used + size > text.size())
        text.resize(std::max(used + size, 2 * text.size()));
}

} // namespace

// The two lines take turns: the one not current holds the row before, which appendCell compares
// with. Only used is reset; the buffer keeps its room.
Table::Line &Table::startLine() {
    current_ = !current_;
    Line &line = lines_[current_];
    line.used = 0;
    return line;
}

Table::Written &Table::appendCell(size_t c, std::string_view cell) {
    Line &line = lines_[current_];
    const Line &before = lines_[!current_];
    const Written &above = before.cells[c];
    Written &written = line.cells[c];
    written.start = line.used;
    // asGiven says that the shown bytes equal the input, so an equal cell below can take over both
    // bytes and width without being escaped or measured again.
    if (above.asGiven && std::string_view(before.text.data() + above.start, above.length) == cell) {
        // The row before's cell, which needed no escaping: copied as it is.
        makeRoom(line.text, line.used, cell.size());
        cell.copy(line.text.data() + line.used, cell.size());
        written.length = above.length, written.width = above.width, written.asGiven = true;
    } else {
        // Escaped straight into the line: most cells need no escaping, and
        // the escaper writes those as they are.
        const size_t room = line.text.size() - line.used;
        written.length =
            zoracat_escape_text(cell.data(), cell.size(), ZORACAT_TEXT_LINE, line.text.data() + line.used, room + 1);
        // A length above room means the text did not fit, so the line grows and the cell is
        // escaped a second time.
        if (written.length > room) {
            makeRoom(line.text, line.used, written.length);
            zoracat_escape_text(cell.data(), cell.size(), ZORACAT_TEXT_LINE, line.text.data() + line.used,
                                line.text.size() - line.used + 1);
        }
        const std::string_view shown(line.text.data() + line.used, written.length);
        written.asGiven = shown == cell;
        written.width = padded(c) ? displayWidth(shown) : 0;
    }
    line.used += written.length;
    return written;
}

// Runs cells through the same escaping as printing, so the widths fit the text as shown; the line
// itself is never written out. Cells beyond count are taken as empty.
void Table::measureCells(const std::string_view *cells, size_t count) {
    Line &line = startLine();
    for (size_t c = 0; c < header_.size(); ++c) {
        if (!padded(c)) {
            // The cell is not written to this line, so an entry left from an older row would point
            // at bytes since overwritten.
            line.cells[c] = Written(); // its width is never asked
            continue;
        }
        width_[c] = std::max(width_[c], appendCell(c, c < count ? cells[c] : std::string_view()).width);
    }
}

void Table::printCells(const std::string_view *cells, size_t count) {
    Line &line = startLine();
    const size_t columns = header_.size();
    for (size_t c = 0; c < columns; ++c) {
        Written &written = appendCell(c, c < count ? cells[c] : std::string_view());
        // Nothing after an unpadded column is printed, so padded may be false for the last column
        // only.
        if (!padded(c))
            break;
        // A cell wider than the measured column gets no padding and pushes the rest to the right;
        // without the min the unsigned difference would wrap.
        const size_t padding = width_[c] - std::min(width_[c], written.width);
        const size_t separator = c + 1 == columns ? 0 : 2;
        makeRoom(line.text, line.used, padding + separator);
        // Taken only after makeRoom, which may have moved the text.
        char *const shown = line.text.data() + written.start;
        if (align_[c] == right) {
            // Source and target can overlap, hence memmove. In a column 5 wide, "42" moves 3
            // places and the blanks go before it; start moves along so that the next row compares
            // with the text and not with the blanks.
            std::memmove(shown + padding, shown, written.length);
            std::memset(shown, ' ', padding);
            std::memset(shown + padding + written.length, ' ', separator);
            written.start += padding;
        } else {
            std::memset(shown + written.length, ' ', padding + separator);
        }
        line.used += padding + separator;
    }
    while (line.used > 0 && line.text[line.used - 1] == ' ')
        line.used--;
    // The newline goes where the blanks at the end were: a cell it runs
    // into is no longer in the line as it was shown.
    for (Written &written : line.cells)
        if (written.start + written.length > line.used)
            written.asGiven = false;
    makeRoom(line.text, line.used, 1);
    line.text[line.used++] = '\n';
    std::fwrite(line.text.data(), 1, line.used, stdout);
}

void Table::printHeader() { printStored(header_); }

void Table::printStored(const std::vector<std::string> &row) {
    std::vector<std::string_view> cells(row.begin(), row.end());
    printCells(cells.data(), cells.size());
}

// The views point into row, so measuring comes before the move. Rows are kept because the widths
// are final only after the last one.
void Table::add(std::vector<std::string> row) {
    std::vector<std::string_view> cells(row.begin(), row.end());
    measureCells(cells.data(), cells.size());
    rows_.push_back(std::move(row));
}

void Table::print() {
    printHeader();
    for (const auto &row : rows_)
        printStored(row);
}

// The writer fills buffer_, and nothing reaches stdout before flush or print.
Json::Json(ArrayLayout arrays) : writer_(buffer_) {
    writer_.SetIndent(' ', 2);
    if (arrays == ArrayLayout::singleLine)
        writer_.SetFormatOptions(rapidjson::kFormatSingleLineArray);
}

// Keeps an unset text apart from an empty one: NULL becomes null, "" stays a string.
void Json::text(const char *value) {
    if (value == nullptr)
        writer_.Null();
    else
        text(std::string_view(value));
}

void Json::text(std::string_view value) {
    std::string literal = escaped(value, ZORACAT_TEXT_JSON);
    // RawValue copies the literal as it stands, so the escaped form must already carry its quotes.
    writer_.RawValue(literal.c_str(), literal.size(), rapidjson::kStringType);
}

// JSON has no NaN or infinity, so these become null.
void Json::number(double value) {
    if (std::isfinite(value))
        writer_.Double(value);
    else
        writer_.Null();
}

void Json::number(float value) {
    if (!std::isfinite(value)) {
        writer_.Null();
        return;
    }
    char text[32];
    // Writes the shortest digits that read back as the same float: 0.1f gives 0.1, where widening
    // it to double would give 0.10000000149011612. No float needs more than the 32 characters in
    // this form.
    auto result = std::to_chars(text, text + sizeof text, value);
    writer_.RawValue(text, static_cast<size_t>(result.ptr - text), rapidjson::kNumberType);
}

// Clears only the buffer; the writer keeps its nesting, so a long document can go out in pieces.
void Json::flush() {
    std::fwrite(buffer_.GetString(), 1, buffer_.GetSize(), stdout);
    buffer_.Clear();
}

void Json::print() {
    flush();
    std::fputc('\n', stdout);
}

} // namespace zoracat_tool
