// The names a sensor can ask for, on the two generated roots of
// namesRoots.h (about 89,000 names for a 290-band sensor; 20,000 numbered
// pairs sharing prefixes), each on a root opened afresh:
//   - zoracat_product_names: at most 200 ns a name;
//   - zoracat_product_suggestions for a miss: under 50 ms;
//   - the built tool's `zoracat products --sensor` (run as a program, its
//     output to /dev/null): under 0.3 s and under 30 MB of peak memory.
// The program prints each figure with its target and fails when one is
// missed.
#include "benchSupport.h"
#include "namesRoots.h"
#include "zoracat.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using namesroots::NamesRoot;
using namesroots::sensorId;

constexpr double namesLimitNs = 200.0, missLimitMs = 50.0, toolLimitS = 0.3, toolLimitMb = 30.0;

NamesRoot &rootOf(NamesRoot::Kind kind) {
    static std::map<int, std::unique_ptr<NamesRoot>> roots;
    auto &root = roots[kind];
    if (!root)
        root = std::make_unique<NamesRoot>(kind);
    return *root;
}

const char *kindName(int kind) { return kind == NamesRoot::bands ? "bands" : "shared"; }

std::map<std::string, double> figures; // what each benchmark measured, for the targets

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration on a root opened afresh: only call is timed.
template <typename Call> void onFreshRoots(benchmark::State &state, const char *figure, Call call) {
    const int kind = static_cast<int>(state.range(0));
    const NamesRoot &data = rootOf(static_cast<NamesRoot::Kind>(kind));
    double total = 0;
    for (auto _ : state) {
        zoracat_root *root = zoracat_open(data.path().c_str(), nullptr);
        auto start = std::chrono::steady_clock::now();
        if (!call(root))
            state.SkipWithError("the call failed");
        double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        zoracat_close(root);
    }
    figures[std::string(figure) + "/" + kindName(kind)] = total / static_cast<double>(state.iterations());
}

void BM_ProductNames(benchmark::State &state) {
    size_t count = 0;
    onFreshRoots(state, "names", [&](zoracat_root *root) {
        const char *const *names = nullptr;
        return zoracat_product_names(root, sensorId, &names, &count, nullptr) == ZORACAT_OK;
    });
    state.counters["names"] = static_cast<double>(count);
    figures[std::string("count/") + kindName(static_cast<int>(state.range(0)))] = static_cast<double>(count);
}

void BM_SuggestMiss(benchmark::State &state) {
    onFreshRoots(state, "miss", [](zoracat_root *root) {
        const char *suggestions[3];
        size_t count = 0;
        return zoracat_product_suggestions(root, "p0005_altt", sensorId, suggestions, 3, &count, nullptr) ==
               ZORACAT_OK;
    });
}

// The library's part of `zoracat products --sensor`: every name visited with
// its record, without numbers then with them (the tool's two passes), on a
// root whose names are listed already (not timed).  Shown per name visited,
// with no target of its own: the tool's figure is the one that counts.
void BM_VisitProducts(benchmark::State &state) {
    const NamesRoot &data = rootOf(static_cast<NamesRoot::Kind>(state.range(0)));
    zoracat_root *root = zoracat_open(data.path().c_str(), nullptr);
    const char *const *names = nullptr;
    size_t count = 0;
    if (zoracat_product_names(root, sensorId, &names, &count, nullptr) != ZORACAT_OK)
        state.SkipWithError("the names failed");
    auto visit = [](const char *, const productInfo_str *record, int, void *context) {
        benchmark::DoNotOptimize(record->description);
        ++*static_cast<size_t *>(context);
        return 0;
    };
    size_t visited = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (int withNumbers : {0, 1})
            if (zoracat_visit_products(root, sensorId, withNumbers, visit, &visited, nullptr) != ZORACAT_OK)
                state.SkipWithError("the visit failed");
    if (visited > 0)
        state.counters["ns_a_visit"] = secondsSince(start) * 1e9 / static_cast<double>(visited);
    zoracat_close(root);
}
BENCHMARK(BM_VisitProducts)->Arg(NamesRoot::bands)->Arg(NamesRoot::shared)->Unit(benchmark::kMillisecond);

#ifdef ZORACAT_TOOL
// Runs the tool once; its wall time into seconds, its peak memory into mb.
bool runTool(const std::string &dataRoot, double &seconds, double &mb) {
    auto start = std::chrono::steady_clock::now();
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(ZORACAT_TOOL, "zoracat", "--data-root", dataRoot.c_str(), "products", "--sensor", "MODISA",
              static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return false;
    seconds = secondsSince(start);
    mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ToolProductsSensor(benchmark::State &state) {
    const NamesRoot &data = rootOf(static_cast<NamesRoot::Kind>(state.range(0)));
    double seconds = 0, mb = 0, peak = 0, total = 0;
    for (auto _ : state) {
        if (!runTool(data.path(), seconds, mb))
            state.SkipWithError("the tool failed");
        state.SetIterationTime(seconds);
        total += seconds;
        peak = std::max(peak, mb);
    }
    state.counters["peak_MB"] = peak;
    const std::string kind = kindName(static_cast<int>(state.range(0)));
    figures["tool_MB/" + kind] = peak;
    figures["tool/" + kind] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ToolProductsSensor)->Arg(NamesRoot::bands)->Arg(NamesRoot::shared)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(5);
#endif

BENCHMARK(BM_ProductNames)->Arg(NamesRoot::bands)->Arg(NamesRoot::shared)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuggestMiss)->Arg(NamesRoot::bands)->Arg(NamesRoot::shared)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Prints a figure against its target; false when it is missed.
bool within(const char *what, double figure, double limit, const char *unit) {
    if (figure <= 0)
        return true; // filtered out of the run
    std::printf("%s: %.3g %s (target: under %.3g)\n", what, figure, unit, limit);
    return figure <= limit;
}

} // namespace

int main(int argc, char **argv) {
    benchsupport::TimesReporter reporter;
    benchsupport::runBenchmarks(argc, argv, reporter);
    bool ok = true;
    for (std::string kind : {"bands", "shared"}) {
        double names = figures["count/" + kind];
        if (names > 0)
            ok &= within(("zoracat_product_names per name, " + kind).c_str(), figures["names/" + kind] * 1e9 / names,
                         namesLimitNs, "ns");
        ok &= within(("a miss with suggestions, " + kind).c_str(), figures["miss/" + kind] * 1e3, missLimitMs, "ms");
        ok &= within(("zoracat products --sensor, " + kind).c_str(), figures["tool/" + kind], toolLimitS, "s");
        ok &= within(("zoracat products --sensor peak memory, " + kind).c_str(), figures["tool_MB/" + kind],
                     toolLimitMb, "MB");
    }
    return ok ? 0 : 1;
}
