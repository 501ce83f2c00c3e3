// The suggestions for a name that is not known, among 2,002 product
// names: a typing slip of ordinary length, and a 130 KB name.  The floor is
// one pass that compares the name with every candidate.  A name far longer
// than every candidate must cost no more than 10 times the floor (it once
// took seconds: a full edit distance against each candidate); the program
// prints the ratio and fails when it is exceeded.
#include "benchSupport.h"
#include "rules/suggestions.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr double longNameCostLimit = 10.0;

// Names shaped like a large catalogue's: a product name, a number, a suffix.
const std::vector<std::string> &candidates() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> made;
        for (int i = 0; i < 2002; i++)
            made.push_back("product" + std::to_string(i / 7) + "_" + std::to_string(400 + i % 7 * 50) + "_alg");
        return made;
    }();
    return names;
}

void compareWithEvery(benchmark::State &state, const std::string &name) {
    for (auto _ : state) {
        size_t equal = 0;
        for (const std::string &candidate : candidates())
            equal += candidate == name;
        benchmark::DoNotOptimize(equal);
    }
}

void suggest(benchmark::State &state, const std::string &name) {
    for (auto _ : state)
        benchmark::DoNotOptimize(zoracat::closestNames(name, candidates()));
}

const std::string slip = "product14_45_alg";
const std::string longName(130 * 1024, 'a');

void BM_Floor(benchmark::State &state) { compareWithEvery(state, longName); }
void BM_SuggestSlip(benchmark::State &state) { suggest(state, slip); }
void BM_SuggestLongName(benchmark::State &state) { suggest(state, longName); }

BENCHMARK(BM_Floor);
BENCHMARK(BM_SuggestSlip);
BENCHMARK(BM_SuggestLongName);

} // namespace

int main(int argc, char **argv) {
    benchsupport::TimesReporter reporter;
    benchsupport::runBenchmarks(argc, argv, reporter);
    return benchsupport::withinLimit(reporter, "BM_SuggestLongName", "BM_Floor", longNameCostLimit) ? 0 : 1;
}
