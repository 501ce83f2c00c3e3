// Shared by the benchmark programs: a reporter that keeps each benchmark's
// time so that a program can compare two of them measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

// Prints as usual and keeps the time per iteration of each benchmark.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
                perIteration[run.run_name.function_name] = run.GetAdjustedRealTime();
                cpuPerIteration[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
    }
    // The time per iteration of the benchmark, or 0 when it did not run.
    double of(const std::string &name) const {
        auto found = perIteration.find(name);
        return found == perIteration.end() ? 0.0 : found->second;
    }

    // The CPU time per iteration (of all its threads), or 0.
    double cpuOf(const std::string &name) const {
        auto found = cpuPerIteration.find(name);
        return found == cpuPerIteration.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> perIteration;
    std::map<std::string, double> cpuPerIteration;
};

// Runs the benchmarks the command line selects, keeping their times in
// reporter.
inline void runBenchmarks(int &argc, char **argv, TimesReporter &reporter) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

// Prints how many times the base the cost is; false when above the limit.
// Benchmarks filtered out of the run compare as within it.
inline bool withinLimit(const TimesReporter &reporter, const char *name, const char *base, double limit) {
    double cost = reporter.of(name), baseCost = reporter.of(base);
    if (cost <= 0 || baseCost <= 0)
        return true;
    double ratio = cost / baseCost;
    printf("%s costs %.2f times %s (limit %.0f)\n", name, ratio, base, limit);
    return ratio <= limit;
}

} // namespace benchsupport
