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
                        closestSuffix(closestNames(text, registrySensorNames(), 3, true)) +
                        " (\"zoracat sensors\" lists them all)");
}

size_t editDistance(const std::string &a, const std::string &b, bool ignoreCase) {
    auto same = [ignoreCase](unsigned char x, unsigned char y) {
        return ignoreCase ? std::tolower(x) == std::tolower(y) : x == y;
    };
    std::vector<size_t> previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t substitution = previous[j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

std::vector<std::string> closestNames(const std::string &name, const std::vector<std::string> &candidates,
                                      size_t count, bool ignoreCase) {
    // Farther than this and the candidate is another word, not a slip.
    const size_t limit = std::max<size_t>(3, name.size() / 2);
    std::vector<std::pair<size_t, size_t>> ranked; // distance, candidate index
    for (size_t i = 0; i < candidates.size(); ++i) {
        size_t distance = editDistance(name, candidates[i], ignoreCase);
        if (distance <= limit)
            ranked.emplace_back(distance, i);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<std::string> closest;
    for (const auto &entry : ranked) {
        const std::string &candidate = candidates[entry.second];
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

Table::Table(std::vector<std::string> header, std::vector<Align> align)
    : header_(std::move(header)), align_(std::move(align)) {
    align_.resize(header_.size(), left);
}

void Table::add(std::vector<std::string> row) {
    row.resize(header_.size());
    rows_.push_back(std::move(row));
}

void Table::print() const {
    std::vector<size_t> width(header_.size());
    for (size_t c = 0; c < header_.size(); ++c) {
        width[c] = header_[c].size();
        for (const auto &row : rows_)
            width[c] = std::max(width[c], row[c].size());
    }
    auto printRow = [&](const std::vector<std::string> &row) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            bool last = c + 1 == row.size();
            std::string padding(width[c] - row[c].size(), ' ');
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
        writer_.String(value);
}

void Json::text(const std::string &value) { writer_.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size())); }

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
