// Eight threads on one root, started together so that the first loads race:
// lookups for several sensors (hits, misses, aliases, a sensor without a
// band file), pair reads, band loads and keyword reads, each compared with
// the answer a single thread got from a root of its own; meanwhile another
// thread opens, uses and closes a second root of the same directory.  Run
// under ThreadSanitizer by the CI's thread leg (label "handle").
#include "recordSupport.h"
#include "zoracat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using testsupport::Record;

namespace {

const std::string sampleRoot = ZORACAT_SAMPLE_ROOT;
constexpr int threadCount = 8;

// One call on a root and its answer as text.
using Task = std::function<std::string(zoracat_root *)>;

// The status number leads the text, so a changed status shows as a mismatch even where the rest
// agrees. A lookup that fails adds the path from the error, not its message.
std::string lookup(zoracat_root *root, const std::string &name, int32_t sensorId) {
    Record record;
    zoracat_error error{};
    zoracat_status status = zoracat_find_product(root, name.c_str(), sensorId, record.info, &error);
    return std::to_string(status) + (status == ZORACAT_OK ? testsupport::recordText(*record.info) : error.path);
}

// The record's text is added whatever the status, so an index that is refused also gives a text to
// compare.
std::string pair(zoracat_root *root, size_t index) {
    Record record;
    zoracat_status status = zoracat_get_pair(root, index, record.info, nullptr);
    return std::to_string(status) + testsupport::recordText(*record.info);
}

// Only the contents of the table go into the text, never its address, so tables loaded by two
// different roots compare equal.
std::string bands(zoracat_root *root, int32_t sensorId, int32_t flags) {
    const zoracat_bands *loaded = nullptr;
    zoracat_error error{};
    zoracat_status status = zoracat_load_bands(root, sensorId, flags, &loaded, &error);
    // The table pointer is still null here unless the call set it, so nothing below may run after
    // a failure.
    if (status != ZORACAT_OK)
        return std::to_string(status) + error.path;
    std::string text = std::to_string(zoracat_bands_count(loaded, "Nbands")) + "/" +
                       std::to_string(zoracat_bands_count(loaded, "NbandsIR"));
    const void *data = nullptr;
    int32_t length = 0;
    zoracat_bands_array(loaded, "iwave", &data, &length, nullptr);
    // The array comes back as untyped memory and the caller must know its element type: int32_t
    // for iwave, float for Fobar.
    for (int32_t i = 0; i < length; i++)
        text += " " + std::to_string(static_cast<const int32_t *>(data)[i]);
    zoracat_bands_array(loaded, "Fobar", &data, &length, nullptr);
    for (int32_t i = 0; i < length; i++)
        text += " " + std::to_string(static_cast<const float *>(data)[i]);
    return text;
}

std::string keywords(zoracat_root *root, const char *suite) {
    const char *text = nullptr;
    zoracat_status status = zoracat_keywords(root, suite, &text, nullptr);
    return std::to_string(status) + (status == ZORACAT_OK ? text : "");
}

// Each task takes its root as an argument, so one list serves both the reference and the shared
// root. The names are copied into strings because the reference is closed before the threads run.
std::vector<Task> tasks(zoracat_root *reference) {
    std::vector<Task> all;
    for (int32_t sensorId : {0, 7, 30}) {
        const char *const *names = nullptr;
        size_t count = 0;
        EXPECT_EQ(zoracat_product_names(reference, sensorId, &names, &count, nullptr), ZORACAT_OK);
        for (size_t i = 0; i < count; i += 3)
            all.push_back([name = std::string(names[i]), sensorId](zoracat_root *root) {
                return lookup(root, name, sensorId);
            });
    }
    // The captures are written with initialisers because a structured binding cannot be captured
    // by plain name before C++20.
    for (auto [name, sensorId] : std::vector<std::pair<const char *, int32_t>>{
             {"Rrs_443", 6}, {"Rrs_551", 7}, {"chlorophyll", -1}, {"nothing", 0}, {"Rrs_443", 99}})
        all.push_back([name = std::string(name), sensorId = sensorId](zoracat_root *root) {
            return lookup(root, name, sensorId);
        });
    for (size_t index = 0; index < 48; index++)
        all.push_back([index](zoracat_root *root) { return pair(root, index); });
    for (int32_t sensorId : {0, 6, 7, 30})
        for (int32_t flags : {0, 0x20})
            all.push_back([sensorId, flags](zoracat_root *root) { return bands(root, sensorId, flags); });
    for (const char *suite : {"OC", "IOP", "SST", "none"})
        all.push_back([suite](zoracat_root *root) { return keywords(root, suite); });
    return all;
}

TEST(HandleRootThreads, EightThreadsOnOneRootAnswerAsOneThreadDoes) {
    zoracat_root *reference = zoracat_open(sampleRoot.c_str(), nullptr);
    ASSERT_NE(reference, nullptr);
    std::vector<Task> work = tasks(reference);
    std::vector<std::string> expected;
    // Answers are stored in task order, so expected[i] belongs to work[i].
    for (const Task &task : work)
        expected.push_back(task(reference));
    const std::string expectedLookup = lookup(reference, "Rrs_443", 0), expectedBands = bands(reference, 0, 0);
    zoracat_close(reference);

    // No call is made on this root before the threads start, which leaves the first loads to them.
    zoracat_root *shared = zoracat_open(sampleRoot.c_str(), nullptr);
    ASSERT_NE(shared, nullptr);
    std::mutex mutex;
    std::condition_variable start;
    bool started = false;
    std::atomic<size_t> mismatches{0};
    std::atomic<bool> done{false};

    auto worker = [&](int thread) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate covers spurious wake-ups and a thread that gets here after the
            // notification.
            start.wait(lock, [&] { return started; });
        }
        for (int round = 0; round < 2; round++)
            for (size_t k = 0; k < work.size(); k++) {
                // Thread 2 starts at 26, then takes 33 and 40. The step of 7 reaches every task
                // once a round only while the number of tasks is not a multiple of 7.
                size_t i = (k * 7 + static_cast<size_t>(thread) * 13) % work.size(); // each thread its own order
                if (work[i](shared) != expected[i])
                    mismatches++;
            }
    };
    // Another root of the same directory, opened, used and closed meanwhile.
    std::atomic<size_t> secondRootMismatches{0};
    auto opener = [&] {
        while (!done) {
            zoracat_root *other = zoracat_open(sampleRoot.c_str(), nullptr);
            // The null test must come first, as it keeps the later calls from running on a root
            // that did not open.
            if (other == nullptr || lookup(other, "Rrs_443", 0) != expectedLookup || bands(other, 0, 0) != expectedBands)
                secondRootMismatches++;
            zoracat_close(other);
        }
    };

    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; thread++)
        threads.emplace_back(worker, thread);
    std::thread second(opener);
    {
        // The flag changes under the mutex, so a worker between its check and its wait cannot miss
        // the notification.
        std::lock_guard<std::mutex> lock(mutex);
        started = true;
    }
    start.notify_all();
    for (std::thread &thread : threads)
        thread.join();
    // Set only after the workers have joined, so the second root keeps being reopened for as long
    // as they run.
    done = true;
    second.join();
    zoracat_close(shared);
    EXPECT_EQ(mismatches.load(), 0u);
    EXPECT_EQ(secondRootMismatches.load(), 0u);
}

} // namespace
