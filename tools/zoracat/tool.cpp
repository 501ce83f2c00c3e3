#include "tool.h"

#include "rules/catalogueRules.h"
#include "rules/errorText.h"
#include "root/zoracatRoot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace zoracat_tool {

void fail(int status, const std::string &message) { throw Failure{status, message}; }

namespace {

const char *const exitStatusFooter =
    "Exit status: 0 ok, 1 not found or data error, 2 usage error (unknown sensor included).";

// The bundled sample data root: installed beside the executable
// (<bindir>/<ZORACAT_INSTALLED_SAMPLE_ROOT>), else the source tree's copy
// for a tool run from the build tree.
std::string bundledDataRoot() {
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
    if (!origin.empty())
        std::fprintf(stderr, "zoracat: data root %s (%s)\n", printable(dataRoot_).c_str(), origin.c_str());
    return dataRoot_;
}

Tool::~Tool() { zoracat_close(root_); }

zoracat_root *Tool::root() {
    if (root_ != nullptr)
        return root_;
    const std::string &dataRoot = useDataRoot();
    zoracat_error error;
    root_ = zoracat_open(dataRoot.c_str(), &error);
    if (root_ == nullptr)
        fail(error);
    note("catalogue " + relative(dataRoot + catalog::catalogueRelativePath));
    return root_;
}

namespace {

// The start of every path inside dataRoot as the library forms them: the
// data root and a "/", doubled when the data root ends in one.
std::string insideOf(const std::string &dataRoot) { return dataRoot.empty() ? dataRoot : dataRoot + "/"; }

} // namespace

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
    std::string location = file.empty() ? "" : file + (error.line > 0 ? ":" + std::to_string(error.line) : "") + ": ";
    if (error.status == ZORACAT_ERROR_FORMAT)
        message += " (\"zoracat check\" reports every problem of the data root)";
    return location + message;
}

void Tool::failWithoutBands(zoracat_error error, int32_t sensorId, int32_t flags) {
    std::string tried;
    for (const std::string &path : zoracat::bandFilePaths(*root(), sensorId, flags))
        tried += (tried.empty() ? "" : ", ") + relative(path);
    std::string message = std::string(error.message) + " (band files tried: " + tried + ")";
    std::snprintf(error.message, sizeof error.message, "%s", message.c_str());
    fail(error);
}

void Tool::note(const std::string &text) const {
    if (verbose)
        std::fprintf(stderr, "zoracat: %s\n", printable(text).c_str());
}

Record::Record() : info_(allocateProductInfo()) {}
Record::Record(const Record &other) : info_(allocateProductInfo()) { copyProductInfo(info_, other.info_); }
Record::~Record() { freeProductInfo(info_); }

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

int32_t resolveSensor(const std::string &text) {
    int32_t id = sensorName2SensorId(text.c_str());
    if (id >= 0)
        return id;
    fail(exitUsage, "unknown sensor \"" + text + "\"" +
                        closestSuffix(closestNames(text, registrySensorNames())) +
                        " (\"zoracat sensors\" lists them all)");
}

std::string closestSuffix(const std::vector<std::string> &closest) {
    if (closest.empty())
        return "";
    std::string text = "; closest: ";
    for (size_t i = 0; i < closest.size(); ++i)
        text += (i ? ", " : "") + closest[i];
    return text;
}

std::string printable(std::string_view text) { return zoracat::controlsEscaped(text); }

namespace {

// The length of the well-formed UTF-8 sequence at the start of text, 0 when
// there is none.
size_t utf8SequenceLength(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    auto continuation = [&](size_t i, unsigned char lowest = 0x80, unsigned char highest = 0xbf) {
        return i < text.size() && byte(i) >= lowest && byte(i) <= highest;
    };
    unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef) {
        unsigned char lowest = lead == 0xe0 ? 0xa0 : 0x80, highest = lead == 0xed ? 0x9f : 0xbf;
        return continuation(1, lowest, highest) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        unsigned char lowest = lead == 0xf0 ? 0x90 : 0x80, highest = lead == 0xf4 ? 0x8f : 0xbf;
        return continuation(1, lowest, highest) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

// The columns a text takes on a terminal, taking each UTF-8 character as one.
size_t displayWidth(const std::string &text) {
    size_t width = 0;
    for (char c : text)
        width += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return width;
}

} // namespace

std::string validUtf8(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    while (!text.empty()) {
        size_t length = utf8SequenceLength(text);
        if (length == 0) {
            valid += "\xef\xbf\xbd"; // U+FFFD REPLACEMENT CHARACTER
            length = 1;
        } else {
            valid.append(text.data(), length);
        }
        text.remove_prefix(length);
    }
    return valid;
}

Table::Table(std::vector<std::string> header, std::vector<Align> align)
    : header_(std::move(header)), align_(std::move(align)) {
    align_.resize(header_.size(), left);
}

void Table::add(std::vector<std::string> row) {
    row.resize(header_.size());
    for (std::string &cell : row)
        cell = printable(cell);
    rows_.push_back(std::move(row));
}

void Table::print() const {
    std::vector<size_t> width(header_.size());
    for (size_t c = 0; c < header_.size(); ++c) {
        width[c] = displayWidth(header_[c]);
        for (const auto &row : rows_)
            width[c] = std::max(width[c], displayWidth(row[c]));
    }
    auto printRow = [&](const std::vector<std::string> &row) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            bool last = c + 1 == row.size();
            std::string padding(width[c] - displayWidth(row[c]), ' ');
            if (align_[c] == right)
                line += padding + row[c];
            else
                line += last ? row[c] : row[c] + padding;
            if (!last)
                line += "  ";
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        std::printf("%s\n", line.c_str());
    };
    printRow(header_);
    for (const auto &row : rows_)
        printRow(row);
}

Json::Json(ArrayLayout arrays) : writer_(buffer_) {
    writer_.SetIndent(' ', 2);
    if (arrays == ArrayLayout::singleLine)
        writer_.SetFormatOptions(rapidjson::kFormatSingleLineArray);
}

void Json::text(const char *value) {
    if (value == nullptr)
        writer_.Null();
    else
        text(std::string_view(value));
}

void Json::text(std::string_view value) {
    std::string valid = validUtf8(value);
    writer_.String(valid.c_str(), static_cast<rapidjson::SizeType>(valid.size()));
}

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
    auto result = std::to_chars(text, text + sizeof text, value);
    writer_.RawValue(text, static_cast<size_t>(result.ptr - text), rapidjson::kNumberType);
}

void Json::print() {
    std::fwrite(buffer_.GetString(), 1, buffer_.GetSize(), stdout);
    std::fputc('\n', stdout);
}

} // namespace zoracat_tool
