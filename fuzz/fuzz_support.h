// Shared by the fuzz targets: the check that turns a broken promise into a
// crash libFuzzer records, and the splitting of an input into fields.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// A property the code under test promises; a violation aborts, which
// libFuzzer reports as a finding and the replay driver as a failed test.
#define FUZZ_CHECK(condition)                                                                       \
    do {                                                                                            \
        if (!(condition)) {                                                                         \
            fprintf(stderr, "fuzz check failed: %s (line %d)\n", #condition, __LINE__);             \
            abort();                                                                                \
        }                                                                                           \
    } while (0)

namespace fuzzsupport {

inline std::string_view asText(const uint8_t *data, size_t size) {
    return std::string_view(reinterpret_cast<const char *>(data), size);
}

// The input's lines, without their line feeds (a last line without one
// counts too).
inline std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        result.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

} // namespace fuzzsupport
