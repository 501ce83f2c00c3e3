// The characteristics file reader on arbitrary bytes: the load of one open
// file into a band set (with a checker's observers listening), the band
// classification and table of a loaded set, and parseline on every line of
// the input, of any length, into exactly 80-byte buffers.
#include "fuzz_support.h"
#include "rules/sensorFile.h"
#include "zoracat.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

using sensorfile::BandSet;

constexpr size_t bufferSize = sensorfile::lineBufferSize;

void checkParseline(const std::string &line) {
    // Exactly the documented size, zero-filled as callers must, so that a
    // write past a buffer is caught.
    std::unique_ptr<char[]> key(new char[bufferSize]()), value(new char[bufferSize]());
    parseline(line.c_str(), key.get(), value.get());
    const size_t keyLength = strnlen(key.get(), bufferSize), valueLength = strnlen(value.get(), bufferSize);
    FUZZ_CHECK(keyLength < bufferSize && valueLength < bufferSize);
    const char *text = line.c_str();
    const char *equals = strchr(text, '=');
    if (equals == nullptr) {
        FUZZ_CHECK(keyLength == 0 && valueLength == 0);
        return;
    }
    // The key stands before the first "=", the value after it, and neither
    // starts with white space; the value holds none at all.
    FUZZ_CHECK(std::string_view(text, equals - text).find(std::string_view(key.get(), keyLength)) !=
               std::string_view::npos);
    FUZZ_CHECK(std::string_view(equals + 1).find(std::string_view(value.get(), valueLength)) !=
               std::string_view::npos);
    if (keyLength > 0)
        FUZZ_CHECK(!sensorfile::isWhiteSpace(key[0]));
    if (keyLength > 0 && keyLength < bufferSize - 1) // a longer key is cut, maybe at a blank
        FUZZ_CHECK(!sensorfile::isWhiteSpace(key[keyLength - 1]));
    for (size_t i = 0; i < valueLength; i++)
        FUZZ_CHECK(!sensorfile::isWhiteSpace(value[i]));
}

void checkBandSet(const BandSet &set) {
    FUZZ_CHECK(set.arraySize >= 1 && set.bandCount <= set.arraySize);
    FUZZ_CHECK(set.bindx && set.fwave && set.iwave);
    for (const sensorfile::KeyFamily &family : sensorfile::keyFamilies)
        FUZZ_CHECK(set.values(family.array) != nullptr);
    for (int32_t band = 0; band < set.arraySize; band++) {
        FUZZ_CHECK(set.bindx[band] == band);
        FUZZ_CHECK(set.iwave[band] == sensorfile::roundWavelength(set.fwave[band]));
    }

    sensorfile::BandClasses classes = sensorfile::classifyBands(set.iwave.get(), set.bandCount);
    if (set.bandCount < 1) {
        FUZZ_CHECK(classes.reflective == 0 && classes.visible == 0 && classes.emissive == set.bandCount);
    } else {
        FUZZ_CHECK(classes.reflective >= 0 && classes.emissive >= 0 &&
                   classes.reflective + classes.emissive == set.bandCount);
        FUZZ_CHECK(classes.visible >= 0 && classes.visible <= classes.reflective);
    }
    std::string table = sensorfile::formatBandTable(set, classes);
    FUZZ_CHECK(!table.empty() && table.back() == '\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string bytes(fuzzsupport::asText(data, size));

    // fmemopen refuses an empty buffer on some C libraries; one byte more
    // than the input (never read) keeps it open for every input.
    std::unique_ptr<char[]> buffer(new char[size + 1]());
    memcpy(buffer.get(), data, size);
    if (FILE *file = fmemopen(buffer.get(), size == 0 ? 1 : size, "r")) {
        if (size == 0)
            fgetc(file); // the one byte is not part of the input
        int lastLine = 0;
        auto observer = [&](const sensorfile::Finding &finding) {
            FUZZ_CHECK(finding.lineNumber >= 0 && finding.lineNumber >= lastLine);
            FUZZ_CHECK(finding.key.size() < bufferSize);
            lastLine = finding.lineNumber;
        };
        auto applied = [&](const sensorfile::AppliedLine &line) {
            FUZZ_CHECK(line.lineNumber >= lastLine);
            FUZZ_CHECK(line.key.size() < bufferSize && line.value.size() < bufferSize);
            if (line.kind == sensorfile::AppliedLine::Kind::Nbands)
                FUZZ_CHECK(line.band == -1);
            else
                FUZZ_CHECK(line.band >= 0 && line.band < line.bandCount);
            lastLine = line.lineNumber;
        };
        sensorfile::BandSetLoad load = sensorfile::loadBandSet(file, observer, applied);
        fclose(file);
        if (load.failure == sensorfile::BandSetLoad::Failure::None) {
            FUZZ_CHECK(load.bands.has_value());
            checkBandSet(*load.bands);
        } else {
            FUZZ_CHECK(!load.bands.has_value());
        }
    }

    for (const std::string &line : fuzzsupport::lines(bytes))
        checkParseline(line + "\n");
    return 0;
}
