// Shared by the benchmarks that walk the process-wide catalogue.
#pragma once

#include "zoracat.h"

#include <benchmark/benchmark.h>

namespace benchsupport {

// Each iteration walks the process-wide catalogue from the first pair to
// the last; a walk that does not deliver pairCount pairs ends the benchmark
// with an error.
inline void walkEveryPair(benchmark::State &state, int pairCount) {
    productInfo_str *record = allocateProductInfo();
    for (auto _ : state) {
        getFirstProductInfo(record);
        int pairs = 1;
        while (getNextProductInfo(record))
            pairs++;
        if (pairs != pairCount) {
            state.SkipWithError("the walk did not deliver every pair");
            break;
        }
    }
    freeProductInfo(record);
}

} // namespace benchsupport
