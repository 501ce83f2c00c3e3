// The lookup by name on a generated catalogue of about 2,000 pairs: a name
// of the last pair must cost at most 2 times one of the first pair (of the
// same kind), and a miss at most 2 times a first-pair hit.  The program prints the ratios and fails
// when either is exceeded.  For contrast it also times a plain walk from the
// first pair to the last, testing each pair with compareAlgorithmHeader.
#include "benchSupport.h"
#include "generatedRoot.h"
#include "support.h"
#include "zoracat.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace generatedroot;

constexpr double costLimit = 2.0;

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

BENCHMARK(BM_LookupFirstPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupLastPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupFirstUnnumberedPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupLastUnnumberedPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupMiss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupMissAfterBandQuestion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkToLastPair)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    BenchDataRoot root;
    // The first lookup loads the catalogue and the sensor and builds the
    // index; the benchmarks time the lookups after it.
    productInfo_str *warmUp = allocateProductInfo();
    if (findProductInfo(lastPair, sensorId, warmUp) != 1) {
        fprintf(stderr, "the generated catalogue does not hold %s\n", lastPair);
        return 1;
    }
    freeProductInfo(warmUp);

    benchmark::Initialize(&argc, argv);
    benchsupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool ok = benchsupport::withinLimit(reporter, "BM_LookupLastPair", "BM_LookupFirstPair", costLimit);
    ok = benchsupport::withinLimit(reporter, "BM_LookupLastUnnumberedPair", "BM_LookupFirstUnnumberedPair", costLimit) && ok;
    ok = benchsupport::withinLimit(reporter, "BM_LookupMiss", "BM_LookupFirstPair", costLimit) && ok;
    ok = benchsupport::withinLimit(reporter, "BM_LookupMissAfterBandQuestion", "BM_LookupFirstPair", costLimit) && ok;
    if (reporter.of("BM_WalkToLastPair") > 0 && reporter.of("BM_LookupLastPair") > 0)
        printf("the walk to the last pair costs %.0f times its lookup\n",
               reporter.of("BM_WalkToLastPair") / reporter.of("BM_LookupLastPair"));
    return ok ? 0 : 1;
}
