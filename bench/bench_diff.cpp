// zoracat diff on two generated data roots, run as a user runs it (the
// tool, a process per run): 20,000 pairs each, the second with a changed
// field, a renamed product and a band more.  Targets: under a second for
// 20,000 pairs, and a cost that grows with the size of the roots, not their
// product: four times the pairs may cost at most 6 times as much (a
// comparison of every name with every name would cost 16 times).  The
// program prints the figures (wall time, and the CPU time the tool's
// threads use, which a loaded machine makes wait), with the time of one
// root's check alone (the part diff waits for), and fails when a target is
// missed.
#include "benchSupport.h"
#include "generatedRoot.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

constexpr double secondsFor20000Pairs = 1.0;
constexpr double growthLimit = 6.0; // for 4 times the pairs

// The CPU time (user and system) of the tool runs each benchmark made, in
// seconds per run: the benchmark's own CPU time is its process's, not the
// tool's.
std::map<std::string, double> toolCpuSeconds;

double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval &time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs command once per iteration, keeping the CPU time of its runs under
// name; the benchmark fails when a run ends with another status than
// expected (-1: any).
void runTool(benchmark::State &state, const std::string &name, const std::string &command, int expected) {
    double cpuBefore = childrenCpuSeconds();
    int64_t runs = 0;
    for (auto _ : state) {
        int status = std::system(command.c_str());
        ++runs;
        if (!WIFEXITED(status) || (expected >= 0 && WEXITSTATUS(status) != expected)) {
            state.SkipWithError("the tool did not end as expected");
            break;
        }
    }
    toolCpuSeconds[name] = (childrenCpuSeconds() - cpuBefore) / static_cast<double>(runs);
}

// An old and a new data root of pairs pairs.
struct RootPair {
    testsupport::TempDir old, changed;
    explicit RootPair(int pairs) {
        std::string catalogue = generatedroot::generatedCatalogue(pairs / 2);
        const std::string bands = "Nbands = 6\nLambda(1) = 412\nLambda(2) = 443\nLambda(3) = 490\n"
                                  "Lambda(4) = 555\nLambda(5) = 670\nLambda(6) = 865\n";
        old.write("common/product.xml", catalogue);
        old.write("modis/aqua/zelta_sensor_info.dat", bands);
        // A changed field, a renamed product (its names lost and gained), a band more.
        auto replace = [&catalogue](const std::string &from, const std::string &to) {
            catalogue.replace(catalogue.find(from), from.size(), to);
        };
        replace("<validMax>100</validMax>", "<validMax>200</validMax>");
        replace("\"prod0001\"", "\"prod0001x\"");
        changed.write("common/product.xml", catalogue);
        changed.write("modis/aqua/zelta_sensor_info.dat", "Nbands = 7\nLambda(7) = 531\n" + bands.substr(bands.find('\n') + 1));
    }
};

void diffRoots(benchmark::State &state, const std::string &name, int pairs) {
    RootPair roots(pairs);
    const std::string command = std::string("'") + ZORACAT_TOOL + "' diff '" + roots.old.path() + "' '" +
                                roots.changed.path() + "' >/dev/null";
    runTool(state, name, command, 1); // 1: the roots differ
    state.counters["pairs"] = pairs;
}
// The check of one of those roots alone, which diff runs on each root at
// once with everything else: the floor under the diff's time.
void checkRootOf20000Pairs(benchmark::State &state) {
    RootPair roots(20000);
    const std::string command = std::string("'") + ZORACAT_TOOL + "' check --data-root '" + roots.changed.path() +
                                "' >/dev/null";
    runTool(state, "checkRootOf20000Pairs", command, -1); // status 1 or 0, by its findings
}
void diffRootsOf5000Pairs(benchmark::State &state) { diffRoots(state, "diffRootsOf5000Pairs", 5000); }
void diffRootsOf20000Pairs(benchmark::State &state) { diffRoots(state, "diffRootsOf20000Pairs", 20000); }
BENCHMARK(diffRootsOf5000Pairs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(diffRootsOf20000Pairs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(checkRootOf20000Pairs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

double cpuOf(const std::string &name) {
    auto found = toolCpuSeconds.find(name);
    return found == toolCpuSeconds.end() ? 0.0 : found->second;
}

} // namespace

int main(int argc, char **argv) {
    benchsupport::TimesReporter reporter;
    benchsupport::runBenchmarks(argc, argv, reporter);
    bool ok = true;
    double small = reporter.of("diffRootsOf5000Pairs"), large = reporter.of("diffRootsOf20000Pairs"),
           check = reporter.of("checkRootOf20000Pairs");
    if (large > 0) {
        double seconds = large / 1000; // the benchmark's unit is milliseconds
        printf("zoracat diff of two roots of 20,000 pairs: %.2f s (limit %.1f s), CPU %.2f s\n", seconds,
               secondsFor20000Pairs, cpuOf("diffRootsOf20000Pairs"));
        if (check > 0)
            printf("  zoracat check of one of them alone: %.2f s, CPU %.2f s\n", check / 1000,
                   cpuOf("checkRootOf20000Pairs"));
        ok = seconds <= secondsFor20000Pairs;
    }
    if (small > 0 && large > 0) {
        printf("4 times the pairs cost %.2f times as much (limit %.0f)\n", large / small, growthLimit);
        ok = ok && large / small <= growthLimit;
    }
    return ok ? 0 : 1;
}
