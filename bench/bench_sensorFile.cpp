// The load of a characteristics file against a bare line-by-line read of
// the same file through the same 80-byte buffer.  The load must cost no
// more than 10 times the bare read; the program prints the ratio and fails
// when it is exceeded.
#include "benchSupport.h"
#include "rules/sensorFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int bandCount = 286;
constexpr double loadCostLimit = 10.0;

// A file of 286 bands with every per-band key for every band (about 10,000
// lines): even families name the band by number, odd ones by wavelength.
std::string generatedFile() {
    std::string text = "# generated characteristics file\nNbands = " + std::to_string(bandCount) + "\n";
    char line[sensorfile::lineBufferSize];
    for (int band = 1; band <= bandCount; band++) {
        double wavelength = 340.0 + 2.5 * band;
        snprintf(line, sizeof line, "Lambda(%d) = %.1f\n", band, wavelength);
        text += line;
        int number = sensorfile::roundWavelength(static_cast<float>(wavelength));
        for (size_t f = 0; f < sensorfile::keyFamilies.size(); f++) {
            snprintf(line, sizeof line, "%s(%d) = %.6e  # band %d\n", sensorfile::keyFamilies[f].familyName,
                     f % 2 == 0 ? band : number, 0.001 * band + static_cast<double>(f), band);
            text += line;
        }
    }
    return text;
}

FILE *benchFile() {
    static FILE *file = [] {
        FILE *opened = tmpfile();
        std::string text = generatedFile();
        fwrite(text.data(), 1, text.size(), opened);
        fflush(opened);
        return opened;
    }();
    return file;
}

void BM_BareRead(benchmark::State &state) {
    FILE *file = benchFile();
    char line[sensorfile::lineBufferSize];
    int64_t lines = 0;
    for (auto _ : state) {
        rewind(file);
        while (fgets(line, sizeof line, file) != nullptr)
            lines++;
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}

void BM_Load(benchmark::State &state) {
    FILE *file = benchFile();
    for (auto _ : state) {
        rewind(file);
        sensorfile::BandSetLoad load = sensorfile::loadBandSet(file);
        if (!load.bands || load.bands->bandCount != bandCount)
            state.SkipWithError("the generated file did not load");
        benchmark::DoNotOptimize(load);
    }
}

BENCHMARK(BM_BareRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    benchsupport::TimesReporter reporter;
    benchsupport::runBenchmarks(argc, argv, reporter);
    return benchsupport::withinLimit(reporter, "BM_Load", "BM_BareRead", loadCostLimit) ? 0 : 1;
}
