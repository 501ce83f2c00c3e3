// The data-root handle interface on a data root made from the input.  The
// input is up to six parts, each ended by a line "%%":
//
//   1. common/product.xml            the catalogue
//   2. common/product_alias.json     the shared alias file
//   3. modis/product_alias.json      the alias file of MODIS Terra and Aqua
//   4. a band file, written as seawifs/, modis/ and viirs/zelta_sensor_info.dat
//      (viirs/ serves several sensor IDs, modis/ both MODIS ones)
//   5. common/GCMDKeywords.xml       the keyword file
//   6. calls, one per line, the first byte picking the call:
//        f SENSOR NAME    zoracat_find_product
//        g INDEX          zoracat_get_pair
//        w                the walk: every pair, and a lookup of its full name
//        b SENSOR FLAGS   zoracat_load_bands, every count and every array
//        k SUITE          zoracat_keywords and zoracat_keyword_list
//        p SENSOR         zoracat_product_names, and a lookup of each name
//        r                zoracat_close, then zoracat_open again
//      (any other first byte picks a call by its value)
//
// A part that is missing leaves its file absent.  Every call goes to two
// roots opened on the same files: the one the calls drive, and one that read
// everything it can first (the walk, every sensor's bands, the keywords):
// whatever a root read before, each call's status, error and answer must be
// the same.  No call may print anything (want_verbose is set, which the
// handle interface never reads): standard output and standard error are
// caught while the calls run.
#include "fuzz_support.h"
#include "recordSupport.h"
#include "tamrix.h"
#include "zoracat.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

namespace {
void showCaughtOutput();
}

// FUZZ_CHECK, with standard error given back first (the calls run with it
// caught), so that the failed check and what was printed show.
#undef FUZZ_CHECK
#define FUZZ_CHECK(condition)                                                                       \
    do {                                                                                            \
        if (!(condition)) {                                                                         \
            showCaughtOutput();                                                                     \
            fprintf(stderr, "fuzz check failed: %s (line %d)\n", #condition, __LINE__);             \
            abort();                                                                                \
        }                                                                                           \
    } while (0)

namespace {

constexpr int32_t sensorCount = ZORACAT_SENSOR_COUNT;

std::string rootDir;  // the data root the inputs are written to
int caughtOutput = -1; // the file standard output and error go to while calls run
int savedStdout = -1, savedStderr = -1;

// ---- the data root ------------------------------------------------------------

void writeFile(const std::string &relative, const std::string *content) {
    const std::string path = rootDir + "/" + relative;
    if (content == nullptr) {
        unlink(path.c_str());
        return;
    }
    FILE *file = fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(fwrite(content->data(), 1, content->size(), file) == content->size());
    FUZZ_CHECK(fclose(file) == 0);
}

void makeDirectory(const std::string &relative) {
    const std::string path = rootDir + "/" + relative;
    FUZZ_CHECK(mkdir(path.c_str(), 0755) == 0 || errno == EEXIST);
}

// The input's parts: a line "%%" ends each of the first five; the rest of
// the input is the sixth.
std::vector<std::string> partsOf(std::string_view input) {
    std::vector<std::string> parts(1);
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        size_t next = end == std::string_view::npos ? input.size() : end + 1;
        std::string_view line = input.substr(start, next - start);
        if ((line == "%%\n" || line == "%%") && parts.size() < 6)
            parts.emplace_back();
        else
            parts.back().append(line);
        start = next;
    }
    return parts;
}

void writeRoot(const std::vector<std::string> &parts) {
    auto part = [&](size_t i) { return i < parts.size() ? &parts[i] : nullptr; };
    writeFile("common/product.xml", part(0));
    writeFile("common/product_alias.json", part(1));
    writeFile("modis/product_alias.json", part(2));
    for (const char *dir : {"seawifs", "modis", "viirs"})
        writeFile(std::string(dir) + "/zelta_sensor_info.dat", part(3));
    writeFile("common/GCMDKeywords.xml", part(4));
}

// ---- output ---------------------------------------------------------------------

void catchOutput() {
    FUZZ_CHECK(ftruncate(caughtOutput, 0) == 0);
    FUZZ_CHECK(lseek(caughtOutput, 0, SEEK_SET) == 0);
    fflush(stdout);
    fflush(stderr);
    dup2(caughtOutput, 1);
    dup2(caughtOutput, 2);
}

void releaseOutput() {
    fflush(stdout);
    fflush(stderr);
    dup2(savedStdout, 1);
    dup2(savedStderr, 2);
}

// What the calls printed, shown on the real standard error.
void showCaughtOutput() {
    releaseOutput();
    char text[4096];
    ssize_t length = pread(caughtOutput, text, sizeof text, 0);
    if (length > 0)
        fprintf(stderr, "printed while the calls ran:\n%.*s\n", static_cast<int>(length), text);
}

// ---- comparing two roots ------------------------------------------------------------

struct Answer {
    zoracat_status status = ZORACAT_OK;
    std::string text;
    zoracat_error error{};
};

void expectSame(const Answer &a, const Answer &b) {
    FUZZ_CHECK(a.status == b.status);
    FUZZ_CHECK(a.text == b.text);
    if (a.status == ZORACAT_OK)
        return;
    FUZZ_CHECK(a.status >= ZORACAT_NOT_FOUND && a.status <= ZORACAT_ERROR_MEMORY);
    FUZZ_CHECK(a.error.status == a.status && b.error.status == b.status);
    FUZZ_CHECK(a.error.line == b.error.line);
    FUZZ_CHECK(strcmp(a.error.path, b.error.path) == 0);
    FUZZ_CHECK(strcmp(a.error.message, b.error.message) == 0);
    FUZZ_CHECK(a.error.message[0] != '\0' && memchr(a.error.message, '\n', sizeof a.error.message) == nullptr);
}

using fuzzsupport::fuzzedInt;
using fuzzsupport::takeField;

Answer find(zoracat_root *root, const char *name, int32_t sensorId) {
    Answer answer;
    testsupport::Record record;
    productInfo_str before = *record;
    answer.status = zoracat_find_product(root, name, sensorId, record.info, &answer.error);
    if (answer.status == ZORACAT_OK)
        answer.text = testsupport::recordText(*record);
    else if (answer.status == ZORACAT_NOT_FOUND)
        FUZZ_CHECK(memcmp(&before, record.info, sizeof before) == 0); // untouched
    return answer;
}

Answer getPair(zoracat_root *root, size_t index) {
    Answer answer;
    testsupport::Record record;
    answer.status = zoracat_get_pair(root, index, record.info, &answer.error);
    if (answer.status == ZORACAT_OK)
        answer.text = testsupport::recordText(*record);
    return answer;
}

// The pairs' records, and for each the lookup of its full name (an earlier
// pair may take it; a name of a numbered pair read without a number is no
// name the lookup gives, so only unnumbered pairs must be found).
Answer walk(zoracat_root *root, int32_t sensorId) {
    Answer answer;
    size_t count = 0;
    answer.status = zoracat_pair_count(root, &count, &answer.error);
    answer.text = std::to_string(count) + " pairs\n";
    for (size_t i = 0; i < count; i++) {
        testsupport::Record record;
        zoracat_error error{};
        zoracat_status status = zoracat_get_pair(root, i, record.info, &error);
        answer.text += std::to_string(status) + " " + error.message + "\n";
        if (status != ZORACAT_OK)
            continue;
        char name[512];
        size_t length = zoracat_full_name(record.info, name, sizeof name);
        FUZZ_CHECK(length < sizeof name && strlen(name) == length);
        Answer found = find(root, name, sensorId);
        answer.text += found.text + std::to_string(found.status) + " " + found.error.message + "\n";
        if (strcmp(record->paramDesignator, "none") == 0)
            FUZZ_CHECK(found.status != ZORACAT_NOT_FOUND);
    }
    return answer;
}

Answer bands(zoracat_root *root, int32_t sensorId, int32_t flags) {
    Answer answer;
    const zoracat_bands *loaded = nullptr;
    answer.status = zoracat_load_bands(root, sensorId, flags, &loaded, &answer.error);
    if (answer.status != ZORACAT_OK)
        return answer;
    const zoracat_bands *again = nullptr;
    FUZZ_CHECK(zoracat_load_bands(root, sensorId, flags, &again, nullptr) == ZORACAT_OK && again == loaded);
    for (const char *count : {"Nbands", "NbandsIR", "NbandsVIS"})
        answer.text += std::to_string(zoracat_bands_count(loaded, count)) + " ";
    for (size_t i = 0; zoracat_bands_array_name(i) != nullptr; i++) {
        const void *data = nullptr;
        int32_t length = -1;
        FUZZ_CHECK(zoracat_bands_array(loaded, zoracat_bands_array_name(i), &data, &length, nullptr) == ZORACAT_OK);
        FUZZ_CHECK(data != nullptr && length >= 0);
        // Every element is read, so that a short array shows; their bytes'
        // hash (FNV-1a) goes into the answer.
        const unsigned char *bytes = static_cast<const unsigned char *>(data);
        uint64_t hash = 14695981039346656037u;
        for (size_t k = 0; k < 4 * static_cast<size_t>(length); k++)
            hash = (hash ^ bytes[k]) * 1099511628211u;
        answer.text += std::to_string(length) + ":" + std::to_string(hash) + "\n";
    }
    return answer;
}

Answer keywords(zoracat_root *root, const char *suite) {
    Answer answer;
    const char *joined = nullptr;
    answer.status = zoracat_keywords(root, suite, &joined, &answer.error);
    const char *const *list = nullptr;
    size_t count = 0;
    zoracat_error listError{};
    zoracat_status listStatus = zoracat_keyword_list(root, suite, &list, &count, &listError);
    FUZZ_CHECK(listStatus == answer.status);
    if (answer.status != ZORACAT_OK)
        return answer;
    std::string rejoined;
    for (size_t i = 0; i < count; i++)
        rejoined += (i > 0 ? "; " : "") + std::string(list[i]);
    FUZZ_CHECK(count > 0 && rejoined == joined);
    answer.text = joined;
    return answer;
}

Answer productNames(zoracat_root *root, int32_t sensorId) {
    Answer answer;
    const char *const *names = nullptr;
    size_t count = 0;
    answer.status = zoracat_product_names(root, sensorId, &names, &count, &answer.error);
    for (size_t i = 0; answer.status == ZORACAT_OK && i < count; i++) {
        answer.text += std::string(names[i]) + "\n";
        if (strchr(names[i], '<') == nullptr) // a template of a band- or integer-numbered pair
            FUZZ_CHECK(find(root, names[i], sensorId).status == ZORACAT_OK);
    }
    return answer;
}

// A root that has read everything it can, before any call.
zoracat_root *openRead() {
    zoracat_root *root = zoracat_open(rootDir.c_str(), nullptr);
    if (root == nullptr)
        return nullptr;
    walk(root, 0);
    for (int32_t sensorId = 0; sensorId < sensorCount; sensorId++)
        for (int32_t flags : {0, 0x20})
            bands(root, sensorId, flags);
    keywords(root, "");
    return root;
}

void runCalls(const std::string &calls) {
    zoracat_error errorA{}, errorB{};
    zoracat_root *a = zoracat_open(rootDir.c_str(), &errorA);
    zoracat_root *b = openRead();
    FUZZ_CHECK((a == nullptr) == (b == nullptr));
    if (a == nullptr) {
        zoracat_close(zoracat_open(rootDir.c_str(), &errorB)); // the same failure again
        Answer failedA, failedB;
        failedA.status = errorA.status, failedA.error = errorA;
        failedB.status = errorB.status, failedB.error = errorB;
        FUZZ_CHECK(errorA.status != ZORACAT_OK);
        expectSame(failedA, failedB);
        return;
    }
    int steps = 0;
    for (const std::string &line : fuzzsupport::lines(calls)) {
        if (line.empty() || ++steps > 64)
            continue;
        static const char callNames[] = "fgwbkpr";
        char call = line[0];
        if (strchr(callNames, call) == nullptr || call == '\0')
            call = callNames[static_cast<unsigned char>(call) % (sizeof callNames - 1)];
        std::string arguments = line.size() > 2 ? line.substr(2) : std::string();
        switch (call) {
        case 'f': {
            int32_t sensorId = fuzzedInt(takeField(arguments));
            const std::string name = arguments.c_str();
            expectSame(find(a, name.c_str(), sensorId), find(b, name.c_str(), sensorId));
            break;
        }
        case 'g': {
            size_t index = static_cast<size_t>(fuzzedInt(arguments)) % 4096;
            expectSame(getPair(a, index), getPair(b, index));
            break;
        }
        case 'w': {
            int32_t sensorId = fuzzedInt(arguments);
            expectSame(walk(a, sensorId), walk(b, sensorId));
            break;
        }
        case 'b': {
            int32_t sensorId = fuzzedInt(takeField(arguments));
            int32_t flags = fuzzedInt(arguments);
            expectSame(bands(a, sensorId, flags), bands(b, sensorId, flags));
            break;
        }
        case 'k': {
            const std::string suite = arguments.c_str();
            expectSame(keywords(a, suite.c_str()), keywords(b, suite.c_str()));
            break;
        }
        case 'p': {
            int32_t sensorId = fuzzedInt(arguments);
            expectSame(productNames(a, sensorId), productNames(b, sensorId));
            break;
        }
        case 'r':
            zoracat_close(a);
            a = zoracat_open(rootDir.c_str(), nullptr);
            FUZZ_CHECK(a != nullptr); // the files have not changed
            break;
        }
    }
    zoracat_close(a);
    zoracat_close(b);
}

// The report of a crash goes to the real standard error, with what was
// caught before it.
void onDeath() { showCaughtOutput(); }

// The data root goes with the process.
void removeRoot() {
    for (const char *file : {"common/product.xml", "common/product_alias.json", "common/GCMDKeywords.xml",
                             "modis/product_alias.json", "seawifs/zelta_sensor_info.dat",
                             "modis/zelta_sensor_info.dat", "viirs/zelta_sensor_info.dat", "printed"})
        unlink((rootDir + "/" + file).c_str());
    for (const char *dir : {"common", "modis", "seawifs", "viirs", ""})
        rmdir((rootDir + "/" + dir).c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/zoracat-fuzz-handle-XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    rootDir = pattern;
    for (const char *dir : {"common", "modis", "seawifs", "viirs"})
        makeDirectory(dir);
    const std::string caught = rootDir + "/printed";
    caughtOutput = open(caught.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    FUZZ_CHECK(caughtOutput >= 0);
    savedStdout = dup(1);
    savedStderr = dup(2);
    FUZZ_CHECK(savedStdout >= 0 && savedStderr >= 0);
    if (__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(onDeath);
    atexit(removeRoot);
    want_verbose = 1; // which the handle interface never reads
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::vector<std::string> parts = partsOf(fuzzsupport::asText(data, size));
    writeRoot(parts);
    catchOutput();
    runCalls(parts.size() > 5 ? parts[5] : std::string());
    struct stat printed;
    bool silent = fstat(caughtOutput, &printed) == 0 && printed.st_size == 0;
    if (!silent)
        showCaughtOutput();
    releaseOutput();
    FUZZ_CHECK(silent);
    return 0;
}
