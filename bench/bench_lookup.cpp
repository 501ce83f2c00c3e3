// The lookup by name and the walk on a generated catalogue of 2,002 pairs,
// each against a floor measured in the same run.  The program prints the
// ratios and fails when a target is missed:
//   - a name of the last pair costs at most 2 times one of the first pair (of
//     the same kind), and a miss at most 2 times a first-pair hit;
//   - a hit (first or last pair, each again and again, and the two in turn)
//     costs at most 5 times its floor: a hash find of the name plus a deep
//     copy of one record;
//   - the walk over every pair (getFirstProductInfo, getNextProductInfo) costs
//     at most 5 times the floor of deep-copying each of its records;
//   - the first lookup of a process (the last pair's name, or a miss) costs no
//     more than one plain walk over every pair's header with the cursor's
//     steps, both timed in a new process that has loaded the catalogue, the
//     sensor's aliases and its bands and asked for nothing else.
// For contrast it also times a plain walk from the first pair to the last,
// testing each pair with compareAlgorithmHeader.
#include "benchSupport.h"
#include "generatedRoot.h"
#include "processWalk.h"
#include "support.h"
#include "zoracat.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

using namespace generatedroot;

constexpr int pairCount = 2 * productCount;
constexpr double costLimit = 2.0;
constexpr double floorLimit = 5.0;
constexpr double firstLookupLimit = 1.0;

void lookUp(benchmark::State &state, const char *name, int expected) {
    productInfo_str *record = allocateProductInfo();
    for (auto _ : state) {
        int found = findProductInfo(name, sensorId, record);
        if (found != expected) {
            state.SkipWithError("unexpected lookup result");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
    freeProductInfo(record);
}

void BM_LookupFirstPair(benchmark::State &state) { lookUp(state, firstPair, 1); }
void BM_LookupLastPair(benchmark::State &state) { lookUp(state, lastPair, 1); }
void BM_LookupFirstUnnumberedPair(benchmark::State &state) { lookUp(state, firstUnnumberedPair, 1); }
void BM_LookupLastUnnumberedPair(benchmark::State &state) { lookUp(state, lastUnnumberedPair, 1); }
void BM_LookupMiss(benchmark::State &state) { lookUp(state, missingName, 0); }

// The first and the last pair in turn: no read can reuse the product read
// before it.
void BM_LookupFirstAndLastInTurn(benchmark::State &state) {
    productInfo_str *record = allocateProductInfo();
    bool last = false;
    for (auto _ : state) {
        if (findProductInfo(last ? lastPair : firstPair, sensorId, record) != 1) {
            state.SkipWithError("unexpected lookup result");
            break;
        }
        last = !last;
    }
    freeProductInfo(record);
}
void BM_LookupMissAfterBandQuestion(benchmark::State &state) { lookUp(state, missingBand, 0); }

// What a lookup cost before the index: a walk from the first pair testing
// each header, then the full read of the pair found.
void BM_WalkToLastPair(benchmark::State &state) {
    for (auto _ : state) {
        int32_t number = -1;
        findFirstAlgorithmHeader();
        while (!compareAlgorithmHeader(lastPair, sensorId, &number))
            if (!findNextAlgorithmHeader()) {
                state.SkipWithError("the walk missed the last pair");
                return;
            }
        readProduct(number);
        readAlgorithm(number);
        benchmark::DoNotOptimize(number);
    }
}

// ---- floors ---------------------------------------------------------------------------

// The records the walk delivers, in walk order, collected once.
const std::vector<productInfo_str *> &walkRecords() {
    static const std::vector<productInfo_str *> records = [] {
        std::vector<productInfo_str *> walked{allocateProductInfo()};
        getFirstProductInfo(walked.back());
        for (;;) {
            walked.push_back(allocateProductInfo());
            if (!getNextProductInfo(walked.back()))
                break;
        }
        freeProductInfo(walked.back());
        walked.pop_back();
        return walked;
    }();
    return records;
}

// The floor of the walk: a deep copy of each of its records.
void BM_CopyEveryRecord(benchmark::State &state) {
    const std::vector<productInfo_str *> &records = walkRecords();
    productInfo_str *record = allocateProductInfo();
    for (auto _ : state)
        for (const productInfo_str *walked : records) {
            copyProductInfo(record, walked);
            benchmark::DoNotOptimize(record->description);
        }
    freeProductInfo(record);
}

void BM_Walk(benchmark::State &state) { benchsupport::walkEveryPair(state, pairCount); }

// The floor of a hit: a hash find of the name, then a deep copy of the
// record found (the last pair's, as the lookup delivers it).
void BM_HashFindAndCopy(benchmark::State &state) {
    std::unordered_map<std::string, productInfo_str *> byName;
    for (productInfo_str *walked : walkRecords())
        byName.emplace(getProductNameFull(walked), walked);
    productInfo_str *found = allocateProductInfo();
    findProductInfo(lastPair, sensorId, found);
    byName[lastPair] = found;
    productInfo_str *record = allocateProductInfo();
    for (auto _ : state) {
        auto entry = byName.find(lastPair);
        copyProductInfo(record, entry->second);
        benchmark::DoNotOptimize(record->description);
    }
    freeProductInfo(record);
    freeProductInfo(found);
}

// ---- the first lookup of a process ----------------------------------------------------

// What a new process times: the first lookup of a name, or the plain walk
// over every pair's header that a lookup cost before the index.
enum class FirstCall { lookUpLastPair, lookUpMissing, walkHeaders };

const char *const firstCallOption = "--time-first-call=";
const char *const firstCallNames[] = {"lookUpLastPair", "lookUpMissing", "walkHeaders"};

// The processor time this process has used so far (user and system, so
// that page faults count), in nanoseconds: unlike the wall clock, not
// stretched when other processes of a busy machine take the processor.
long long processorNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// In the new process: loads what the call needs besides the index (the
// catalogue, the sensor's aliases and bands), times the call once and
// prints its nanoseconds of processor time.  Returns the exit status.
int timeFirstCall(FirstCall call) {
    initXmlFile();
    ProductAlias alias;
    findProductAlias("", sensorId, alias);
    void *bands = nullptr;
    rdsensorinfo(sensorId, 0, "iwave", &bands);
    productInfo_str *record = allocateProductInfo();
    long long start = processorNanoseconds();
    bool ok = true;
    switch (call) {
    case FirstCall::lookUpLastPair:
        ok = findProductInfo(lastPair, sensorId, record) == 1;
        break;
    case FirstCall::lookUpMissing:
        ok = findProductInfo(missingName, sensorId, record) == 0;
        break;
    case FirstCall::walkHeaders: {
        findFirstAlgorithmHeader();
        int pairs = 1;
        while (findNextAlgorithmHeader())
            pairs++;
        ok = pairs == pairCount;
        break;
    }
    }
    long long elapsed = processorNanoseconds() - start;
    freeProductInfo(record);
    if (!ok)
        return 1;
    printf("%lld\n", elapsed);
    return 0;
}

// Runs this program anew for one timing of call; its seconds, or a negative
// value when the run failed.
double timeInNewProcess(FirstCall call) {
    char program[4096];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0)
        return -1;
    program[length] = '\0';
    std::string command = std::string("'") + program + "' " + firstCallOption + firstCallNames[int(call)];
    FILE *output = popen(command.c_str(), "r");
    if (output == nullptr)
        return -1;
    long long nanoseconds = -1;
    if (fscanf(output, "%lld", &nanoseconds) != 1)
        nanoseconds = -1;
    if (pclose(output) != 0 || nanoseconds < 0)
        return -1;
    return static_cast<double>(nanoseconds) * 1e-9;
}

// Each iteration's time is the median of a few new processes, so that the
// odd run slowed by a busy machine does not decide the figure.
constexpr int processesPerIteration = 5;

void timeNewProcesses(benchmark::State &state, FirstCall call) {
    for (auto _ : state) {
        std::vector<double> times;
        for (int run = 0; run < processesPerIteration; run++)
            times.push_back(timeInNewProcess(call));
        std::sort(times.begin(), times.end());
        if (times.front() < 0) {
            state.SkipWithError("the timing process failed");
            break;
        }
        state.SetIterationTime(times[processesPerIteration / 2]);
    }
}

void BM_FirstLookupOfLastPair(benchmark::State &state) { timeNewProcesses(state, FirstCall::lookUpLastPair); }
void BM_FirstLookupOfMissingName(benchmark::State &state) { timeNewProcesses(state, FirstCall::lookUpMissing); }
void BM_FirstHeaderWalk(benchmark::State &state) { timeNewProcesses(state, FirstCall::walkHeaders); }

constexpr int newProcessRuns = 20;

BENCHMARK(BM_LookupFirstPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupLastPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupFirstUnnumberedPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupLastUnnumberedPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupMiss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupFirstAndLastInTurn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupMissAfterBandQuestion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HashFindAndCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkToLastPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Walk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyEveryRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstLookupOfLastPair)->UseManualTime()->Iterations(newProcessRuns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstLookupOfMissingName)->UseManualTime()->Iterations(newProcessRuns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstHeaderWalk)->UseManualTime()->Iterations(newProcessRuns)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; i++)
        if (strncmp(argv[i], firstCallOption, strlen(firstCallOption)) == 0) {
            const char *callName = argv[i] + strlen(firstCallOption);
            for (int call = 0; call < 3; call++)
                if (strcmp(callName, firstCallNames[call]) == 0)
                    return timeFirstCall(static_cast<FirstCall>(call));
            return 2;
        }

    BenchDataRoot root;
    // The first lookup loads the catalogue and the sensor and walks; the
    // second builds the index.  The benchmarks time the lookups after them.
    productInfo_str *warmUp = allocateProductInfo();
    for (int lookup = 0; lookup < 2; lookup++)
        if (findProductInfo(lastPair, sensorId, warmUp) != 1) {
            fprintf(stderr, "the generated catalogue does not hold %s\n", lastPair);
            return 1;
        }
    freeProductInfo(warmUp);

    benchsupport::TimesReporter reporter;
    benchsupport::runBenchmarks(argc, argv, reporter);
    using benchsupport::withinLimit;
    bool ok = withinLimit(reporter, "BM_LookupLastPair", "BM_LookupFirstPair", costLimit);
    ok = withinLimit(reporter, "BM_LookupLastUnnumberedPair", "BM_LookupFirstUnnumberedPair", costLimit) && ok;
    ok = withinLimit(reporter, "BM_LookupMiss", "BM_LookupFirstPair", costLimit) && ok;
    ok = withinLimit(reporter, "BM_LookupMissAfterBandQuestion", "BM_LookupFirstPair", costLimit) && ok;
    ok = withinLimit(reporter, "BM_LookupFirstPair", "BM_HashFindAndCopy", floorLimit) && ok;
    ok = withinLimit(reporter, "BM_LookupLastPair", "BM_HashFindAndCopy", floorLimit) && ok;
    ok = withinLimit(reporter, "BM_LookupFirstAndLastInTurn", "BM_HashFindAndCopy", floorLimit) && ok;
    ok = withinLimit(reporter, "BM_Walk", "BM_CopyEveryRecord", floorLimit) && ok;
    ok = withinLimit(reporter, "BM_FirstLookupOfLastPair", "BM_FirstHeaderWalk", firstLookupLimit) && ok;
    ok = withinLimit(reporter, "BM_FirstLookupOfMissingName", "BM_FirstHeaderWalk", firstLookupLimit) && ok;
    if (reporter.of("BM_WalkToLastPair") > 0 && reporter.of("BM_LookupLastPair") > 0)
        printf("the walk to the last pair costs %.0f times its lookup\n",
               reporter.of("BM_WalkToLastPair") / reporter.of("BM_LookupLastPair"));
    return ok ? 0 : 1;
}
