#include "tool.h"

#include "zoracat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <unistd.h>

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

bool libraryCallActive = false;

void noteLibraryExit() {
    if (!libraryCallActive)
        return;
    std::fflush(stdout); // the library's own message comes first
    std::fputs("zoracat: the library stopped on a missing or broken data file; run \"zoracat check\" for a full report\n",
               stderr);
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
            fail(exitNotFound, "no data root: give --data-root DIR or set ZORADATAROOT");
    }
    std::error_code error;
    if (!fs::is_directory(dataRoot_, error))
        fail(exitNotFound, "data root " + dataRoot_ + " is not a directory");
    if (!origin.empty())
        std::fprintf(stderr, "zoracat: data root %s (%s)\n", dataRoot_.c_str(), origin.c_str());
    setenv("ZORADATAROOT", dataRoot_.c_str(), 1);
    return dataRoot_;
}

const CLI::Validator nonEmpty(
    [](const std::string &value) { return value.empty() ? std::string("an empty value is not allowed") : std::string(); },
    "", "NONEMPTY");

CLI::App *describe(CLI::App *command) {
    command->footer(exitStatusFooter);
    return command;
}

LibraryCall::LibraryCall() {
    static const bool registered = (std::atexit(noteLibraryExit) == 0);
    (void)registered;
    libraryCallActive = true;
}

LibraryCall::~LibraryCall() { libraryCallActive = false; }

QuietStandardError::QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0)
        dup2(null, STDERR_FILENO);
    if (null >= 0)
        close(null);
}

QuietStandardError::~QuietStandardError() {
    if (saved_ < 0)
        return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
}

std::vector<std::string> registrySensorNames() {
    std::vector<std::string> names;
    for (int32_t id = 0; const char *name = sensorId2SensorName(id); ++id)
        names.emplace_back(name);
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

size_t editDistance(const std::string &a, const std::string &b, size_t bound, bool ignoreCase) {
    auto same = [ignoreCase](unsigned char x, unsigned char y) {
        return ignoreCase ? std::tolower(x) == std::tolower(y) : x == y;
    };
    const size_t tooFar = bound + 1;
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > bound)
        return tooFar;
    // Only the cells within bound of the diagonal can lead to a distance
    // within bound; the others count as too far.
    std::vector<size_t> previous(b.size() + 1, tooFar), current(b.size() + 1, tooFar);
    for (size_t j = 0; j <= std::min(b.size(), bound); ++j)
        previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t from = i > bound ? i - bound : 1, to = std::min(b.size(), i + bound);
        std::fill(current.begin(), current.end(), tooFar);
        if (i <= bound)
            current[0] = i;
        size_t rowLowest = current[0];
        for (size_t j = from; j <= to; ++j) {
            size_t substitution = previous[j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution, tooFar});
            rowLowest = std::min(rowLowest, current[j]);
        }
        if (rowLowest >= tooFar)
            return tooFar;
        std::swap(previous, current);
    }
    return std::min(previous[b.size()], tooFar);
}

size_t slipDistance(const std::string &name) { return std::clamp<size_t>(name.size() / 3, 1, 3); }

std::vector<std::string> closestNames(const std::string &name, const std::vector<std::string> &candidates,
                                      size_t count) {
    if (name.empty())
        return {};
    const size_t limit = slipDistance(name);
    struct Ranked {
        size_t withoutCase, withCase, index;
    };
    std::vector<Ranked> ranked;
    for (size_t i = 0; i < candidates.size(); ++i) {
        size_t withoutCase = editDistance(name, candidates[i], limit, true);
        if (withoutCase <= limit)
            ranked.push_back({withoutCase, editDistance(name, candidates[i], 2 * limit, false), i});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &x, const Ranked &y) {
        return std::tie(x.withoutCase, x.withCase) < std::tie(y.withoutCase, y.withCase);
    });
    std::vector<std::string> closest;
    for (const Ranked &entry : ranked) {
        const std::string &candidate = candidates[entry.index];
        if (std::find(closest.begin(), closest.end(), candidate) != closest.end())
            continue;
        closest.push_back(candidate);
        if (closest.size() == count)
            break;
    }
    return closest;
}

std::string closestSuffix(const std::vector<std::string> &closest) {
    if (closest.empty())
        return "";
    std::string text = "; closest: ";
    for (size_t i = 0; i < closest.size(); ++i)
        text += (i ? ", " : "") + closest[i];
    return text;
}

std::string printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
        } else {
            shown += c;
        }
    }
    return shown;
}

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
