// Shared by the fuzz targets: the check that turns a broken promise into a
// crash libFuzzer records, and the splitting of an input into lines and fields.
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

// A decimal text as a 32-bit integer, wrapping what does not fit.
inline int32_t fuzzedInt(const std::string &text) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(strtoll(text.c_str(), nullptr, 10))));
}

// The first field of text (up to a blank) and the rest after that blank.
inline std::string takeField(std::string &text) {
    size_t blank = text.find(' ');
    std::string field = text.substr(0, blank);
    text = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    return field;
}

} // namespace fuzzsupport
