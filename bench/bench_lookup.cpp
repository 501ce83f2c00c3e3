// The lookup by name on a generated catalogue of about 2,000 pairs: a name
// of the last pair must cost at most 2 times one of the first pair (of the
// same kind), and a miss at most 2 times a first-pair hit.  The program prints the ratios and fails
// when either is exceeded.  For contrast it also times a plain walk from the
// first pair to the last, testing each pair with compareAlgorithmHeader.
#include "benchSupport.h"
#include "support.h"
#include "zoracat.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int productCount = 1001; // two algorithms each: 2,002 pairs
constexpr int32_t sensorId = 7;    // MODIS Aqua: modis/aqua/ under the data root
constexpr double costLimit = 2.0;

// The names of the benchmarks' pairs.  Even products are numbered by visible
// wavelength ("waveNNNN_443", "waveNNNN_443_x"), odd ones unnumbered
// ("prodNNNN_a", "prodNNNN_b"); the first and the last pair are numbered.
const char *const firstPair = "wave0000_443";
const char *const lastPair = "wave1000_443_x";
const char *const firstUnnumberedPair = "prod0001_a";
const char *const lastUnnumberedPair = "prod0999_b";
const char *const missingName = "nothing_443";
const char *const missingBand = "wave1000_444"; // fits the region, but no band: asks the sensor, then misses

std::string generatedCatalogue() {
    std::string xml = "<?xml version=\"1.0\"?>\n<products>\n";
    char name[16];
    for (int product = 0; product < productCount; product++) {
        bool numbered = product % 2 == 0;
        snprintf(name, sizeof name, numbered ? "wave%04d" : "prod%04d", product);
        xml += std::string("<product name=\"") + name + "\">\n";
        if (numbered)
            xml += "  <paramDesignator>visible</paramDesignator>\n";
        xml += "  <standardName>generated_quantity</standardName><units>1</units>\n"
               "  <category>Generated</category><type>short</type>\n"
               "  <range><validMin>0</validMin><validMax>100</validMax></range>\n"
               "  <range min=\"400\" max=\"500\"><scaleFactor>0.5</scaleFactor></range>\n";
        const char *description = numbered ? "Generated value at %d nm" : "Generated value";
        xml += std::string("  <algorithm name=\"") + (numbered ? "" : "a") + "\"><description>" + description +
               "</description><cat_ix>1</cat_ix></algorithm>\n";
        xml += std::string("  <algorithm name=\"") + (numbered ? "x" : "b") + "\"><description>" + description +
               "</description><rank>1</rank></algorithm>\n";
        xml += "</product>\n";
    }
    return xml + "</products>\n";
}

// A data root of its own for the run: the catalogue, an alias file, and
// sensor 7's band characteristics.
class BenchDataRoot : public testsupport::DataRoot {
public:
    BenchDataRoot() {
        write("common/product.xml", generatedCatalogue());
        write("common/product_alias.json", R"({"chl": {"name": "prod0001_a", "prefix": "chl", "suffix": ""}})");
        write("modis/aqua/zelta_sensor_info.dat", "Nbands = 6\nLambda(1) = 412\nLambda(2) = 443\nLambda(3) = 490\n"
                                                  "Lambda(4) = 555\nLambda(5) = 670\nLambda(6) = 865\n");
    }
};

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
