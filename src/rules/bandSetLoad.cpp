// The load of a characteristics file into a band set (see bandSetLoad.h).
#include "rules/bandSetLoad.h"

#include "rules/numberText.h"
#include "rules/sensorFileLines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <set>
#include <unordered_map>

namespace sensorfile {

namespace {

// The wavelength form of a per-band key must find the lowest band whose
// current rounded wavelength equals its number.  Bands change wavelength as
// Lambda lines are read, several may share one, and every band that no
// Lambda line has set yet holds 0.  So this keeps, per wavelength, the set
// of bands that a Lambda line gave it, and the lowest band that no Lambda
// line has reached (a member of wavelength 0 until one does).  It is the only
// writer of iwave during a load.
class BandFinder {
public:
    BandFinder(int32_t *iwave, int32_t arraySize) : iwave_(iwave), arraySize_(arraySize) {}

    void setWavelength(int32_t band, int32_t wavelength) {
        auto previous = assigned_.find(iwave_[band]);
        if (previous != assigned_.end() && previous->second.erase(band) != 0 && previous->second.empty())
            assigned_.erase(previous);
        iwave_[band] = wavelength;
        assigned_[wavelength].insert(band);
        while (firstUnassigned_ < arraySize_ && isAssigned(firstUnassigned_))
            firstUnassigned_++;
    }

    // The lowest band of the whole array with that wavelength, or -1.
    int32_t lowestBandAt(int32_t wavelength) const {
        int32_t lowest = -1;
        auto found = assigned_.find(wavelength);
        if (found != assigned_.end())
            lowest = *found->second.begin();
        if (wavelength == 0 && firstUnassigned_ < arraySize_ && (lowest < 0 || firstUnassigned_ < lowest))
            lowest = firstUnassigned_;
        return lowest;
    }

private:
    bool isAssigned(int32_t band) const {
        auto found = assigned_.find(iwave_[band]);
        return found != assigned_.end() && found->second.count(band) != 0;
    }

    int32_t *iwave_;
    int32_t arraySize_;
    int32_t firstUnassigned_ = 0;
    std::unordered_map<int32_t, std::set<int32_t>> assigned_;
};

} // namespace

std::optional<BandSet> allocateBandSet(int32_t arraySize) {
    if (arraySize < 1 || arraySize > maxBandCount)
        return std::nullopt;
    const size_t count = static_cast<size_t>(arraySize);
    auto allocate = [count](auto &values) {
        using Element = typename std::remove_reference_t<decltype(values)>::element_type;
        values.reset(static_cast<Element *>(calloc(count, sizeof(Element))));
        return values != nullptr;
    };
    BandSet set;
    set.bandCount = arraySize;
    set.arraySize = arraySize;
    bool allocated = allocate(set.bindx) && allocate(set.fwave) && allocate(set.iwave);
    for (size_t i = 0; allocated && i < perBandFamilyCount; i++)
        allocated = allocate(set.perBand[i]);
    if (!allocated)
        return std::nullopt; // the arrays that were allocated go with set
    for (int32_t band = 0; band < arraySize; band++)
        set.bindx[band] = band;
    for (const KeyFamily &family : keyFamilies)
        if (family.initialValue != 0.0f)
            std::fill_n(set.values(family.array), count, family.initialValue);
    return set;
}

int32_t roundWavelength(float wavelength) {
    if (std::isnan(wavelength))
        return 0;
    float rounded = roundf(wavelength);
    if (rounded >= 2147483648.0f)
        return INT32_MAX;
    if (rounded < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

namespace {

// One load's walk over the file: the line, key and value buffers, the line
// count and the observer of findings.
class BandSetReader {
public:
    BandSetReader(FILE *file, const FindingObserver &observer, const AppliedLineObserver &appliedLines)
        : file_(file), observer_(observer), appliedLines_(appliedLines) {}

    // Pass 1: reads up to the first "Nbands" line and gives its count, or
    // nothing when there is none or it lies outside the 32-bit range.
    std::optional<int32_t> readBandCount() {
        while (nextPair()) {
            if (strcmp(key_, "Nbands") != 0) {
                report(Kind::KeyBeforeNbands);
                continue;
            }
            std::optional<int32_t> count = parseBandCount(value_);
            if (!count)
                report(Kind::FirstNbandsOutOfRange, zoracat::cLocaleStrtoll(value_, nullptr, 10));
            else if (*count < 1)
                report(Kind::FirstNbandsBelowOne, *count);
            else
                applied(AppliedLine::Kind::Nbands, -1, BandArray::Fo, *count);
            return count;
        }
        memset(key_, 0, sizeof key_); // the last line's key would mislead
        report(Kind::NoNbandsLine);
        return std::nullopt;
    }

    // Pass 2: applies every following line to the set.
    void applyBandLines(BandSet &set) {
        BandFinder finder(set.iwave.get(), set.arraySize);
        while (nextPair()) {
            ParsedKey parsed = parseKey(key_);
            switch (parsed.kind) {
            case ParsedKey::Kind::Unknown:
                report(Kind::UnknownKey);
                break;
            case ParsedKey::Kind::Nbands:
                applyBandCount(set);
                break;
            case ParsedKey::Kind::Lambda:
                if (parsed.number < 1 || parsed.number > set.bandCount) {
                    report(Kind::BandNumberOutOfRange, parsed.number);
                } else {
                    int32_t band = parsed.number - 1;
                    set.fwave[band] = parseBandValue(value_);
                    finder.setWavelength(band, roundWavelength(set.fwave[band]));
                    applied(AppliedLine::Kind::Lambda, band, BandArray::Fo, set.bandCount);
                }
                break;
            case ParsedKey::Kind::PerBand: {
                // The lowest band that the number names, as a band number or
                // as a wavelength.
                int32_t band = parsed.number >= 1 && parsed.number <= set.bandCount ? parsed.number - 1 : INT32_MAX;
                int32_t byWavelength = finder.lowestBandAt(parsed.number);
                if (byWavelength >= 0 && byWavelength < set.bandCount)
                    band = std::min(band, byWavelength);
                if (band == INT32_MAX) {
                    report(Kind::NoBandForNumber, parsed.number);
                } else {
                    set.values(parsed.array)[band] = parseBandValue(value_);
                    applied(AppliedLine::Kind::PerBand, band, parsed.array, set.bandCount);
                }
                break;
            }
            }
        }
    }

private:
    using Kind = Finding::Kind;

    // Reads the next piece that holds a key = value pair into key_ and value_.
    bool nextPair() {
        // The buffer is cleared before each read so that a line feed found in
        // it is the one this read stopped at, also past a NUL byte that cuts
        // the text short (the line count would fall behind otherwise).
        for (;;) {
            memset(line_, 0, sizeof line_);
            if (fgets(line_, lineBufferSize, file_) == nullptr)
                return false;
            if (atLineStart_)
                lineNumber_++;
            atLineStart_ = memchr(line_, '\n', lineBufferSize - 1) != nullptr;
            memset(key_, 0, sizeof key_);
            memset(value_, 0, sizeof value_);
            // Without a line feed the read stopped at a full buffer or at the end.
            if (!atLineStart_)
                report(moreFollows() ? Kind::LongLineInPieces : Kind::LastLineWithoutLineEnd);
            if (line_[0] == '#' || line_[0] == '\n')
                continue;
            if (strchr(line_, '=') == nullptr) {
                if (!looksBlankOrComment(line_)) // a blank line ending in a carriage return, an indented comment
                    report(Kind::LineWithoutEquals);
                continue;
            }
            parseline(line_, key_, value_);
            return true;
        }
    }

    // White space only, or white space and then "#": ignored as the line
    // looks it should be (a line without "=" is ignored whatever it holds).
    static bool looksBlankOrComment(const char *text) {
        while (*text != '\0' && isWhiteSpace(*text))
            text++;
        return *text == '\0' || *text == '#';
    }

    // Whether more of the file follows.
    bool moreFollows() {
        int next = getc(file_);
        if (next == EOF)
            return false;
        ungetc(next, file_);
        return true;
    }

    // A later "Nbands": accepted as N unless it would take N past the arrays.
    void applyBandCount(BandSet &set) {
        std::optional<int32_t> count = parseBandCount(value_);
        if (!count) {
            report(Kind::NbandsOutOfRange, zoracat::cLocaleStrtoll(value_, nullptr, 10));
            return;
        } else if (*count > set.arraySize) {
            report(Kind::NbandsBeyondArrays, *count);
            set.bandCount = set.arraySize;
        } else {
            if (*count != set.arraySize)
                report(Kind::NbandsChanged, *count);
            set.bandCount = *count;
        }
        applied(AppliedLine::Kind::Nbands, -1, BandArray::Fo, set.bandCount);
    }

    void report(Kind kind, int64_t number = 0) {
        if (observer_)
            observer_(Finding{kind, lineNumber_, std::string_view(key_), number, std::string_view(value_)});
    }

    void applied(AppliedLine::Kind kind, int32_t band, BandArray array, int32_t bandCount) {
        if (appliedLines_)
            appliedLines_(AppliedLine{kind, lineNumber_, key_, value_, band, array, bandCount});
    }

    FILE *file_;
    const FindingObserver &observer_;
    const AppliedLineObserver &appliedLines_;
    char line_[lineBufferSize];
    char key_[lineBufferSize];
    char value_[lineBufferSize];
    int lineNumber_ = 0;
    bool atLineStart_ = true;
};

} // namespace

BandSetLoad loadBandSet(FILE *file, const FindingObserver &observer, const AppliedLineObserver &appliedLines) {
    BandSetLoad load;
    BandSetReader reader(file, observer, appliedLines);
    std::optional<int32_t> firstCount = reader.readBandCount();
    if (!firstCount || *firstCount < 1) {
        load.failure = BandSetLoad::Failure::NoBandCount;
        return load;
    }
    load.bands = allocateBandSet(*firstCount);
    if (load.bands) {
        try {
            reader.applyBandLines(*load.bands);
            return load;
        } catch (const std::bad_alloc &) {
            load.bands.reset(); // the wavelength index could not grow
        }
    }
    load.failure = BandSetLoad::Failure::Storage;
    load.requestedBands = *firstCount;
    return load;
}

} // namespace sensorfile
