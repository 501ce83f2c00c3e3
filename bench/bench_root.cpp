// The data-root handle interface on the generated catalogue of 2,002 pairs,
// against floors measured in the same run:
//   - zoracat_find_product, a hit on the first or the last pair: at most 3
//     times a hash find plus a deep copy of one record;
//   - zoracat_get_pair over the whole catalogue: at most 3 times deep-copying
//     each record;
//   - 8 threads doing zoracat_find_product on one root: at least 5 times the
//     throughput of one thread (on a machine with 8 cores or more; the
//     program says when it has fewer and does not hold it to the target);
//   - zoracat_open (and zoracat_close) of the catalogue: at most 2 times a
//     bare pugixml parse of the file (load and release);
//   - one record reused for 10,000,000 lookups and walk steps over pairs with
//     empty texts (an empty description among them): the heap grows by at
//     most 64 KiB over all of them.
// The program prints the ratios and fails when a target is missed.
#include "benchSupport.h"
#include "generatedRoot.h"
#include "zoracat.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using namespace generatedroot;

constexpr double findLimit = 3.0, walkLimit = 3.0, openLimit = 2.0, threadGain = 5.0;
constexpr int threadCount = 8;
constexpr long reuseCalls = 10000000;
constexpr size_t reuseGrowthLimit = 64 << 10;

zoracat_root *root = nullptr;
std::string dataRoot;

// The records of every pair, and those of the two pairs the lookups find,
// for the floors.
std::vector<productInfo_str *> pairRecords;
std::unordered_map<std::string, productInfo_str *> recordsByName;

void findName(benchmark::State &state, const char *name) {
    productInfo_str *record = allocateProductInfo();
    for (auto _ : state) {
        zoracat_status status = zoracat_find_product(root, name, sensorId, record, nullptr);
        if (status != ZORACAT_OK) {
            state.SkipWithError("the lookup failed");
            break;
        }
        benchmark::DoNotOptimize(status);
    }
    freeProductInfo(record);
}

void BM_FindFirstPair(benchmark::State &state) { findName(state, firstPair); }
void BM_FindLastPair(benchmark::State &state) { findName(state, lastPair); }

// The floor of a lookup: a hash find by name and a deep copy of the record.
void BM_FloorHashFindAndCopy(benchmark::State &state) {
    productInfo_str *record = allocateProductInfo();
    const std::string name = lastPair;
    for (auto _ : state) {
        auto found = recordsByName.find(name);
        copyProductInfo(record, found->second);
        benchmark::DoNotOptimize(record->prod_ix);
    }
    freeProductInfo(record);
}

void BM_GetEveryPair(benchmark::State &state) {
    productInfo_str *record = allocateProductInfo();
    for (auto _ : state)
        for (size_t i = 0; i < pairRecords.size(); i++)
            if (zoracat_get_pair(root, i, record, nullptr) != ZORACAT_OK) {
                state.SkipWithError("a pair read failed");
                break;
            }
    freeProductInfo(record);
}

// The floor of the walk: a deep copy of every record.
void BM_FloorCopyEveryRecord(benchmark::State &state) {
    productInfo_str *record = allocateProductInfo();
    for (auto _ : state)
        for (const productInfo_str *pair : pairRecords)
            copyProductInfo(record, pair);
    freeProductInfo(record);
}

// Lookups of the first and the last pair, alternately, from one thread and
// from eight on the same root; real time per lookup over all threads.
void findFromThreads(benchmark::State &state) {
    productInfo_str *record = allocateProductInfo();
    bool last = state.thread_index() % 2 == 1;
    for (auto _ : state) {
        zoracat_status status = zoracat_find_product(root, last ? lastPair : firstPair, sensorId, record, nullptr);
        if (status != ZORACAT_OK) {
            state.SkipWithError("the lookup failed");
            break;
        }
        last = !last;
    }
    state.SetItemsProcessed(state.iterations());
    freeProductInfo(record);
}

void BM_FindOneThread(benchmark::State &state) { findFromThreads(state); }
void BM_FindEightThreads(benchmark::State &state) { findFromThreads(state); }

void BM_Open(benchmark::State &state) {
    for (auto _ : state) {
        zoracat_root *opened = zoracat_open(dataRoot.c_str(), nullptr);
        if (opened == nullptr) {
            state.SkipWithError("the open failed");
            break;
        }
        zoracat_close(opened);
    }
}

// The floor of the open: pugixml's own load of the file, and its release.
void BM_FloorPugixmlParse(benchmark::State &state) {
    const std::string path = dataRoot + "/common/product.xml";
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_file(path.c_str())) {
            state.SkipWithError("the parse failed");
            break;
        }
        benchmark::DoNotOptimize(document.first_child());
    }
}

// A small root of pairs with empty texts, for the reuse of one record.
zoracat_root *emptyTextsRoot = nullptr;
size_t reuseGrowth = 0;

// One record for every call: lookups of a pair with an empty description,
// of its alias with an empty prefix and suffix, and walk steps.
void BM_ReuseOneRecord(benchmark::State &state) {
    productInfo_str *record = allocateProductInfo();
    static const char *const names[] = {"empty", "empty_alias", "empty_full"};
    size_t call = 0;
    size_t before = testsupport::heapBytesInUse();
    for (auto _ : state) {
        zoracat_status status = call % 4 == 3 ? zoracat_get_pair(emptyTextsRoot, call % 2, record, nullptr)
                                              : zoracat_find_product(emptyTextsRoot, names[call % 4], 0, record, nullptr);
        if (status != ZORACAT_OK) {
            state.SkipWithError("a call failed");
            break;
        }
        call++;
    }
    size_t after = testsupport::heapBytesInUse();
    reuseGrowth = after > before ? after - before : 0;
    state.counters["heap_growth_bytes"] = static_cast<double>(reuseGrowth);
    freeProductInfo(record);
}

BENCHMARK(BM_FindFirstPair)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FindLastPair)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FloorHashFindAndCopy)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GetEveryPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorCopyEveryRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindOneThread)->Threads(1)->UseRealTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FindEightThreads)->Threads(threadCount)->UseRealTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorPugixmlParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReuseOneRecord)->Iterations(reuseCalls)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char **argv) {
    BenchDataRoot generated;
    dataRoot = generated.path();
    zoracat_error error;
    root = zoracat_open(dataRoot.c_str(), &error);
    if (root == nullptr) {
        fprintf(stderr, "cannot open the generated root: %s\n", error.message);
        return 1;
    }
    // The first calls build the index, load the sensor and keep the records;
    // the benchmarks time the calls after them.
    size_t count = 0;
    if (zoracat_pair_count(root, &count, &error) != ZORACAT_OK || count != 2 * productCount) {
        fprintf(stderr, "the generated catalogue does not hold %d pairs\n", 2 * productCount);
        return 1;
    }
    for (size_t i = 0; i < count; i++) {
        pairRecords.push_back(allocateProductInfo());
        zoracat_get_pair(root, i, pairRecords.back(), nullptr);
    }
    for (const char *name : {firstPair, lastPair}) {
        productInfo_str *record = allocateProductInfo();
        if (zoracat_find_product(root, name, sensorId, record, &error) != ZORACAT_OK) {
            fprintf(stderr, "the generated catalogue does not hold %s: %s\n", name, error.message);
            return 1;
        }
        recordsByName[name] = record;
    }

    testsupport::TempDir emptyTexts;
    emptyTexts.write("common/product.xml",
                     "<products><product name=\"empty\"><category>c</category><units></units>"
                     "<algorithm><description></description></algorithm>"
                     "<algorithm name=\"full\"><description>d</description></algorithm></product></products>");
    emptyTexts.write("common/product_alias.json",
                     R"({"empty_alias": {"name": "empty", "prefix": "", "suffix": ""}})");
    emptyTextsRoot = zoracat_open(emptyTexts.path().c_str(), &error);
    if (emptyTextsRoot == nullptr) {
        fprintf(stderr, "cannot open the root of empty texts: %s\n", error.message);
        return 1;
    }

    benchsupport::TimesReporter reporter;
    benchsupport::runBenchmarks(argc, argv, reporter);

    bool ok = benchsupport::withinLimit(reporter, "BM_FindFirstPair", "BM_FloorHashFindAndCopy", findLimit);
    ok = benchsupport::withinLimit(reporter, "BM_FindLastPair", "BM_FloorHashFindAndCopy", findLimit) && ok;
    ok = benchsupport::withinLimit(reporter, "BM_GetEveryPair", "BM_FloorCopyEveryRecord", walkLimit) && ok;
    ok = benchsupport::withinLimit(reporter, "BM_Open", "BM_FloorPugixmlParse", openLimit) && ok;
    if (reporter.of("BM_ReuseOneRecord") > 0) {
        printf("one record reused for %ld calls: the heap grew by %zu bytes (limit %zu)\n", reuseCalls, reuseGrowth,
               reuseGrowthLimit);
        ok = reuseGrowth <= reuseGrowthLimit && ok;
    }
    zoracat_close(emptyTextsRoot);
    double one = reporter.of("BM_FindOneThread"), eight = reporter.of("BM_FindEightThreads");
    if (one > 0 && eight > 0) {
        double gain = one / eight; // real time per lookup: the throughput's inverse
        unsigned cores = std::thread::hardware_concurrency();
        printf("%d threads give %.2f times the throughput of one (target at least %.0f)\n", threadCount, gain,
               threadGain);
        // Without contention a lookup costs the same CPU time on eight threads
        // as on one; a real-time gain below the target with equal CPU times
        // means the threads did not all get a core (a loaded machine).
        printf("CPU time per lookup: %.0f ns on one thread, %.0f ns on %d\n", reporter.cpuOf("BM_FindOneThread"),
               reporter.cpuOf("BM_FindEightThreads"), threadCount);
        if (cores < static_cast<unsigned>(threadCount))
            printf("this machine has %u cores, fewer than %d: the thread target is not held\n", cores, threadCount);
        else
            ok = gain >= threadGain && ok;
    }

    for (productInfo_str *record : pairRecords)
        freeProductInfo(record);
    for (auto &named : recordsByName)
        freeProductInfo(named.second);
    zoracat_close(root);
    return ok ? 0 : 1;
}
