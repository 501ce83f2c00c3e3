// The process-wide calls against the handle interface on one generated root
// (2,109 pairs whose records carry every field, long descriptions and
// wavelength ranges, for a sensor of 290 bands), in CPU time measured in the
// same run.  The program prints the ratios and fails when a target is missed:
//   - the process-wide walk (getFirstProductInfo, getNextProductInfo) costs
//     at most 2 times the handle walk (zoracat_get_pair over every pair);
//   - the process-wide lookup of the first pair (findProductInfo) costs at
//     most 1.5 times zoracat_find_product of the same name;
// and, for contrast, the lookups of the last pair.
#include "benchSupport.h"
#include "generatedRoot.h"
#include "processWalk.h"
#include "zoracat.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace generatedroot;

constexpr double walkLimit = 2.0, findLimit = 1.5;

zoracat_root *root = nullptr;

void BM_ProcessWalk(benchmark::State &state) { benchsupport::walkEveryPair(state, richPairCount); }

void BM_HandleWalk(benchmark::State &state) {
    productInfo_str *record = allocateProductInfo();
    for (auto _ : state)
        for (size_t pair = 0; pair < richPairCount; pair++)
            if (zoracat_get_pair(root, pair, record, nullptr) != ZORACAT_OK) {
                state.SkipWithError("a pair read failed");
                break;
            }
    freeProductInfo(record);
}

void processFind(benchmark::State &state, const char *name) {
    productInfo_str *record = allocateProductInfo();
    for (auto _ : state)
        if (findProductInfo(name, richSensorId, record) != 1) {
            state.SkipWithError("the lookup failed");
            break;
        }
    freeProductInfo(record);
}

void handleFind(benchmark::State &state, const char *name) {
    productInfo_str *record = allocateProductInfo();
    for (auto _ : state)
        if (zoracat_find_product(root, name, richSensorId, record, nullptr) != ZORACAT_OK) {
            state.SkipWithError("the lookup failed");
            break;
        }
    freeProductInfo(record);
}

void BM_ProcessFindFirstPair(benchmark::State &state) { processFind(state, richFirstPair); }
void BM_HandleFindFirstPair(benchmark::State &state) { handleFind(state, richFirstPair); }
void BM_ProcessFindLastPair(benchmark::State &state) { processFind(state, richLastPair); }
void BM_HandleFindLastPair(benchmark::State &state) { handleFind(state, richLastPair); }

BENCHMARK(BM_ProcessWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandleWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessFindFirstPair)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_HandleFindFirstPair)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ProcessFindLastPair)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_HandleFindLastPair)->Unit(benchmark::kNanosecond);

// Prints how many times the base's CPU time the cost's is; false when above
// the limit.  Benchmarks filtered out of the run compare as within it.
bool withinCpuLimit(const benchsupport::TimesReporter &reporter, const char *name, const char *base, double limit) {
    double cost = reporter.cpuOf(name), baseCost = reporter.cpuOf(base);
    if (cost <= 0 || baseCost <= 0)
        return true;
    printf("%s costs %.2f times %s in CPU time (limit %.1f)\n", name, cost / baseCost, base, limit);
    return cost / baseCost <= limit;
}

} // namespace

int main(int argc, char **argv) {
    RichDataRoot generated;
    zoracat_error error;
    root = zoracat_open(generated.path().c_str(), &error);
    if (root == nullptr) {
        fprintf(stderr, "cannot open the generated root: %s\n", error.message);
        return 1;
    }
    // Both interfaces load what they keep (the catalogue, its index, the
    // sensor's aliases and bands, the records) before the timing: the first
    // process-wide lookup walks, the second builds the index.
    productInfo_str *record = allocateProductInfo();
    bool ready = true;
    for (const char *name : {richFirstPair, richLastPair, richFirstPair, richLastPair}) {
        ready = findProductInfo(name, richSensorId, record) == 1 && ready;
        ready = zoracat_find_product(root, name, richSensorId, record, &error) == ZORACAT_OK && ready;
    }
    getFirstProductInfo(record);
    while (getNextProductInfo(record)) {
    }
    for (size_t pair = 0; pair < richPairCount; pair++)
        ready = zoracat_get_pair(root, pair, record, &error) == ZORACAT_OK && ready;
    freeProductInfo(record);
    if (!ready) {
        fprintf(stderr, "the generated root does not hold %s and %s\n", richFirstPair, richLastPair);
        return 1;
    }

    benchsupport::TimesReporter reporter;
    benchsupport::runBenchmarks(argc, argv, reporter);
    bool ok = withinCpuLimit(reporter, "BM_ProcessWalk", "BM_HandleWalk", walkLimit);
    ok = withinCpuLimit(reporter, "BM_ProcessFindFirstPair", "BM_HandleFindFirstPair", findLimit) && ok;
    withinCpuLimit(reporter, "BM_ProcessFindLastPair", "BM_HandleFindLastPair", findLimit); // for contrast
    zoracat_close(root);
    return ok ? 0 : 1;
}
