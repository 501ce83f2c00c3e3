// The two interfaces agree: for every name the sample data root's walk
// yields (each wavelength-numbered pair expanded with the bands of the
// sensor asked for) and a table of misses and aliases, zoracat_find_product
// gives what findProductInfo gives in a fresh process.
//
// The process-wide lookups run in a forked child per sensor, which has never
// called the process-wide interface before (the parent uses the handle
// only), and writes one entry per name as it goes.  A child that ends the
// process (a sensor ID without a data directory) stops at that name: the
// handle must have returned an error there, and a new child carries on with
// the next name.
#include "recordSupport.h"
#include "support.h"
#include "zoracat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testsupport::Record;
using testsupport::Root;

namespace {

const std::string sampleRoot = ZORACAT_SAMPLE_ROOT;


// The process-wide answer for one name: found or not, and the record.
struct Answer {
    int found = 0;
    std::string record;
};

// Runs findProductInfo for names[from ...] in a fresh child; the answers it
// gave before it ended (all of them, unless it ended the process).
std::vector<Answer> processWideAnswers(const std::vector<std::string> &names, size_t from, int32_t sensorId) {
    FILE *out = tmpfile();
    if (out == nullptr)
        abort();
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1); // band questions that fail print their message
        dup2(quiet, 2);
        for (size_t i = from; i < names.size(); i++) {
            Record record;
            int found = findProductInfo(names[i].c_str(), sensorId, record.info);
            std::string text = found ? testsupport::recordText(*record.info) : "";
            fprintf(out, "%d %zu\n%s", found, text.size(), text.c_str());
            fflush(out);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    rewind(out);
    std::vector<Answer> answers;
    Answer answer;
    size_t size = 0;
    while (fscanf(out, "%d %zu", &answer.found, &size) == 2 && fgetc(out) == '\n') {
        answer.record.assign(size, '\0');
        if (size > 0 && fread(&answer.record[0], 1, size, out) != size)
            break;
        answers.push_back(answer);
    }
    fclose(out);
    return answers;
}

// The names to compare for a sensor: the walk's names, each wavelength- or
// band-numbered pair expanded with the given wavelengths, then the table.
std::vector<std::string> namesToCompare(zoracat_root *root, const std::vector<int32_t> &wavelengths) {
    std::vector<std::string> names;
    size_t count = 0;
    EXPECT_EQ(zoracat_pair_count(root, &count, nullptr), ZORACAT_OK);
    Record pair;
    for (size_t i = 0; i < count; i++) {
        EXPECT_EQ(zoracat_get_pair(root, i, pair.info, nullptr), ZORACAT_OK);
        std::string prefix = pair->prefix ? pair->prefix : "", suffix = pair->suffix ? pair->suffix : "";
        std::string designator = pair->paramDesignator;
        if (designator == "none") {
            names.push_back(prefix + suffix);
        } else if (designator == "wave") {
            for (int32_t wavelength : wavelengths)
                names.push_back(prefix + std::to_string(wavelength) + suffix);
        } else {
            for (const char *number : {"7", "-1", "007", "+3"})
                names.push_back(prefix + number + suffix);
        }
    }
    // Aliases (shared, MODIS Aqua's) and misses: near names, bad numbers.
    for (const char *name : {"chlorophyll", "chl_gsm", "flags", "sst_night", "ipar_inst", "Rrs_551", "nLw_551",
                             "BT_11um", "", "nothing", "Rrs_", "Rrs", "Rrs_44x", "Rrs_+443", "Rrs_0443", "Rrs_ 443",
                             "chlor_a ", "CHLOR_A", "Rrs_99999999999", "Lt_b", "Lt_bx"})
        names.push_back(name);
    return names;
}

std::vector<int32_t> bandWavelengths(zoracat_root *root, int32_t sensorId) {
    const zoracat_bands *bands = nullptr;
    if (zoracat_load_bands(root, sensorId, 0, &bands, nullptr) != ZORACAT_OK)
        return {};
    const void *data = nullptr;
    int32_t length = 0;
    EXPECT_EQ(zoracat_bands_array(bands, "iwave", &data, &length, nullptr), ZORACAT_OK);
    const int32_t *iwave = static_cast<const int32_t *>(data);
    return std::vector<int32_t>(iwave, iwave + length);
}

TEST(HandleRootDifferential, TheTwoInterfacesGiveTheSameAnswers) {
    setenv("ZORADATAROOT", sampleRoot.c_str(), 1);
    Root root(zoracat_open(sampleRoot.c_str(), nullptr));
    ASSERT_NE(root, nullptr);

    // Every sensor with a band file, and sensors without one: MODIS Terra (no
    // file), -1 (no aliases at all, no directory: the process-wide lookup
    // ends the process at its first band question), 99 (outside the
    // registry: refused by a root's lookup, whatever the name).
    std::vector<int32_t> sensors;
    for (int32_t sensorId = 0; sensorId < ZORACAT_SENSOR_COUNT; sensorId++)
        if (!bandWavelengths(root.get(), sensorId).empty())
            sensors.push_back(sensorId);
    ASSERT_GE(sensors.size(), 3u);
    const std::vector<int32_t> someBands = bandWavelengths(root.get(), sensors.front());
    for (int32_t sensorId : {6, -1, 99})
        sensors.push_back(sensorId);

    size_t compared = 0, endedTheProcess = 0, bandFileErrors = 0, outsideTheRegistry = 0;
    for (int32_t sensorId : sensors) {
        std::vector<int32_t> wavelengths = bandWavelengths(root.get(), sensorId);
        std::vector<std::string> names = namesToCompare(root.get(), wavelengths.empty() ? someBands : wavelengths);
        std::vector<Answer> answers;
        for (size_t next = 0; next < names.size();) {
            std::vector<Answer> more = processWideAnswers(names, next, sensorId);
            answers.insert(answers.end(), more.begin(), more.end());
            next += more.size();
            if (next < names.size()) { // the child ended the process at names[next]
                answers.push_back({-1, ""});
                next++;
            }
        }
        ASSERT_EQ(answers.size(), names.size());
        for (size_t i = 0; i < names.size(); i++) {
            SCOPED_TRACE("sensor " + std::to_string(sensorId) + ", name \"" + names[i] + "\"");
            Record record;
            zoracat_error error{};
            zoracat_status status = zoracat_find_product(root.get(), names[i].c_str(), sensorId, record.info, &error);
            const Answer &expected = answers[i];
            compared++;
            if (sensorId != -1 && (sensorId < 0 || sensorId >= ZORACAT_SENSOR_COUNT)) {
                // Outside the registry a root's lookup refuses every name,
                // where the process-wide one answers or ends the process.
                outsideTheRegistry++;
                EXPECT_EQ(status, ZORACAT_ERROR_ARGUMENT) << error.message;
            } else if (expected.found == -1) {
                endedTheProcess++;
                EXPECT_EQ(status, ZORACAT_ERROR_ARGUMENT) << error.message;
            } else if (status == ZORACAT_ERROR_FILE) {
                // The process-wide band question failed and gave no match.
                bandFileErrors++;
                EXPECT_NE(std::string(error.path).find("zelta_sensor_info.dat"), std::string::npos);
            } else {
                ASSERT_TRUE(status == ZORACAT_OK || status == ZORACAT_NOT_FOUND) << error.message;
                EXPECT_EQ(status == ZORACAT_OK, expected.found == 1);
                if (status == ZORACAT_OK) {
                    EXPECT_EQ(testsupport::recordText(*record.info), expected.record);
                }
            }
        }
    }
    EXPECT_GT(endedTheProcess, 0u) << "-1's band questions end the process";
    EXPECT_GT(outsideTheRegistry, 0u);
    EXPECT_GT(bandFileErrors, 0u);
    printf("%zu names compared\n", compared);
}

} // namespace

namespace {

// The walk: zoracat_get_pair(i) gives the record of the i-th step of
// getFirstProductInfo/getNextProductInfo, and zoracat_pair_count the steps.
TEST(HandleRootDifferential, TheWalkGivesTheSameRecords) {
    setenv("ZORADATAROOT", sampleRoot.c_str(), 1);
    FILE *out = tmpfile();
    ASSERT_NE(out, nullptr);
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        {
            // Released before _exit, so that a memory checker sees no block lost.
            Record record;
            getFirstProductInfo(record.info);
            do
                fputs((testsupport::recordText(*record.info) + "\x1e").c_str(), out);
            while (getNextProductInfo(record.info));
        }
        fflush(out);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    rewind(out);
    std::string walked;
    for (int c; (c = fgetc(out)) != EOF;)
        walked += static_cast<char>(c);
    fclose(out);

    Root root(zoracat_open(sampleRoot.c_str(), nullptr));
    ASSERT_NE(root, nullptr);
    size_t count = 0;
    ASSERT_EQ(zoracat_pair_count(root.get(), &count, nullptr), ZORACAT_OK);
    std::string got;
    Record record;
    for (size_t i = 0; i < count; i++) {
        ASSERT_EQ(zoracat_get_pair(root.get(), i, record.info, nullptr), ZORACAT_OK);
        got += testsupport::recordText(*record.info) + "\x1e";
    }
    EXPECT_EQ(got, walked);
}

} // namespace
