// The sensor characteristics file: line splitting, keys, location, the load
// into a band set, classification and the band table.
#include "rules/sensorFile.h"

#include "rules/numberText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>

extern "C" void parseline(const char *line, char *key, char *value) {
    if (line == nullptr || key == nullptr || value == nullptr)
        return;
    const char *equals = strchr(line, '=');
    if (equals == nullptr)
        return;
    // At most 79 characters go into each buffer, so its 80th byte keeps the
    // caller's terminating zero even for lines longer than the reader's.
    const size_t maxText = sensorfile::lineBufferSize - 1;
    auto isBlank = [](char c) { return sensorfile::isWhiteSpace(c); };

    const char *keyBegin = line;
    while (keyBegin < equals && isBlank(*keyBegin))
        keyBegin++;
    const char *keyEnd = equals;
    while (keyEnd > keyBegin && isBlank(keyEnd[-1]))
        keyEnd--;
    memcpy(key, keyBegin, std::min(static_cast<size_t>(keyEnd - keyBegin), maxText));

    const char *valueBegin = equals + 1;
    while (*valueBegin != '\0' && isBlank(*valueBegin))
        valueBegin++;
    const char *valueEnd = valueBegin;
    while (*valueEnd != '\0' && !isBlank(*valueEnd))
        valueEnd++;
    memcpy(value, valueBegin, std::min(static_cast<size_t>(valueEnd - valueBegin), maxText));
}

namespace sensorfile {

namespace {

constexpr bool familiesFollowTheirArrays() {
    for (size_t i = 0; i < perBandFamilyCount; i++)
        if (static_cast<size_t>(keyFamilies[i].array) != i)
            return false;
    return true;
}

// The families by name: an open-addressing table hashed on the name, so
// that a key's family costs one hash and (mostly) one comparison.
class FamilyIndex {
public:
    FamilyIndex() {
        for (const KeyFamily &family : keyFamilies) {
            size_t slot = hash(family.familyName);
            while (slots_[slot].name != nullptr)
                slot = (slot + 1) % slotCount;
            slots_[slot] = {family.familyName, strlen(family.familyName), family.array};
        }
    }

    const BandArray *find(std::string_view name) const {
        for (size_t slot = hash(name);; slot = (slot + 1) % slotCount) {
            const Slot &entry = slots_[slot];
            if (entry.name == nullptr)
                return nullptr;
            if (entry.length == name.size() && memcmp(entry.name, name.data(), name.size()) == 0)
                return &entry.array;
        }
    }

private:
    static constexpr size_t slotCount = 128; // a power of two, four times the families
    struct Slot {
        const char *name = nullptr;
        size_t length = 0;
        BandArray array = BandArray::Fo;
    };
    static size_t hash(std::string_view name) {
        uint32_t value = 2166136261u; // FNV-1a
        for (char c : name)
            value = (value ^ static_cast<unsigned char>(c)) * 16777619u;
        return value % slotCount;
    }
    std::array<Slot, slotCount> slots_{};
};

const FamilyIndex &familyIndex() {
    static const FamilyIndex index;
    return index;
}

// The number of "NAME(NUMBER)" when NUMBER is exactly what "%d" writes for a
// signed 32-bit integer: an optional "-", no "+", no leading zeros, no "-0".
std::optional<int32_t> printedInteger(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty() || text.size() > 10 || (text.front() == '0' && (text.size() > 1 || negative)))
        return std::nullopt;
    int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
    }
    int64_t number = negative ? -magnitude : magnitude;
    if (number < INT32_MIN || number > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(number);
}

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

bool fits(const std::string &path) { return path.size() < pathBufferSize; }

} // namespace

static_assert(familiesFollowTheirArrays(), "keyFamilies must follow the order of BandArray");

bool isWhiteSpace(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
        return byte == ' ' || (byte >= '\t' && byte <= '\r');
    return isspace(byte) != 0;
}

float parseBandValue(const char *value) {
    // from_chars reads the same numbers as strtod in the "C" locale, rounded
    // the same way, but faster; it takes neither "+" nor hexadecimal, and
    // reports overflow instead of giving infinity, so those go to strtod.
    const char *digits = value + (value[0] == '-' ? 1 : 0);
    bool plainDecimal = (isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.') &&
                        !(digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'));
    if (plainDecimal) {
        double number = 0;
        std::from_chars_result result = std::from_chars(value, value + strlen(value), number);
        if (result.ec == std::errc())
            return static_cast<float>(number);
    }
    return static_cast<float>(zoracat::cLocaleStrtod(value, nullptr));
}

ParsedKey parseKey(std::string_view key) {
    ParsedKey parsed;
    if (key == "Nbands") {
        parsed.kind = ParsedKey::Kind::Nbands;
        return parsed;
    }
    size_t open = key.find('(');
    if (open == std::string_view::npos || key.back() != ')' || key.size() < open + 2)
        return parsed;
    std::optional<int32_t> number = printedInteger(key.substr(open + 1, key.size() - open - 2));
    if (!number)
        return parsed;
    std::string_view name = key.substr(0, open);
    if (name == "Lambda") {
        parsed.kind = ParsedKey::Kind::Lambda;
        parsed.number = *number;
        return parsed;
    }
    const BandArray *array = familyIndex().find(name);
    if (array == nullptr)
        return parsed;
    parsed.kind = ParsedKey::Kind::PerBand;
    parsed.array = *array;
    parsed.number = *number;
    return parsed;
}

SensorFileLocation locateSensorFile(const char *dataRoot, int32_t sensorId, int32_t flags) {
    SensorFileLocation location;
    const char *sensorDir = sensorId2SensorDir(sensorId);
    if (dataRoot == nullptr || sensorDir == nullptr)
        return location;
    location.hasSensorDir = true;
    std::string base = std::string(dataRoot) + ((flags & evaluationFlag) != 0 ? "/eval/" : "/") + sensorDir + "/";
    if (const char *subsensorDir = subsensorId2SubsensorDir(sensorId2SubsensorId(sensorId))) {
        location.subsensorPath = base + subsensorDir + "/" + fileName;
        location.subsensorPathFits = fits(location.subsensorPath);
    }
    location.sensorPath = base + fileName;
    location.sensorPathFits = fits(location.sensorPath);
    return location;
}

namespace {

// Opens path, or says why it cannot be read.
OpenedSensorFile openOne(const std::string &path, bool pathFits) {
    OpenedSensorFile opened;
    opened.path = path;
    if (!pathFits) {
        opened.status = zoracat::DataFile::Status::cannotOpen;
        opened.reason = zoracat::errorText(ENAMETOOLONG);
        return opened;
    }
    zoracat::DataFile file = zoracat::DataFile::open(path);
    opened.status = file.status();
    opened.reason = file.reason();
    opened.identity = file.identity();
    if (file.isOpen()) {
        opened.file = file.releaseStream();
        if (opened.file == nullptr) {
            opened.status = file.status();
            opened.reason = file.reason();
        }
    }
    return opened;
}

} // namespace

OpenedSensorFile openSensorFile(const SensorFileLocation &location) {
    if (!location.hasSensorDir) {
        OpenedSensorFile none;
        none.path = location.sensorPath;
        none.reason = zoracat::errorText(ENOENT);
        return none;
    }
    if (!location.subsensorPath.empty()) {
        OpenedSensorFile subsensor = openOne(location.subsensorPath, location.subsensorPathFits);
        if (subsensor.status != zoracat::DataFile::Status::absent)
            return subsensor;
    }
    return openOne(location.sensorPath, location.sensorPathFits);
}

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

std::optional<int32_t> parseBandCount(const char *value) {
    errno = 0;
    long long count = zoracat::cLocaleStrtoll(value, nullptr, 10);
    if (errno == ERANGE || count < INT32_MIN || count > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(count);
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

BandClasses classifyBands(const int32_t *iwave, int32_t bandCount) {
    BandClasses classes;
    if (bandCount < 1) {
        classes.emissive = bandCount;
        return classes;
    }
    int32_t reflective = 0;
    while (reflective < bandCount && iwave[reflective] <= reflectiveUpTo)
        reflective++;
    int32_t visible = 0;
    while (visible < reflective && iwave[visible] <= visibleUpTo)
        visible++;
    classes.reflective = reflective;
    classes.emissive = bandCount - reflective;
    classes.visible = visible;
    return classes;
}

namespace {

constexpr std::array<BandQuery, bandQueryCount> makeBandQueries() {
    std::array<BandQuery, bandQueryCount> queries{{
        {"Bindx", BandQuery::Source::bindx, BandArray::Fo},
        {"iwave", BandQuery::Source::iwave, BandArray::Fo},
        {"Lambda", BandQuery::Source::iwave, BandArray::Fo},
        {"fwave", BandQuery::Source::fwave, BandArray::Fo},
    }};
    for (size_t i = 0; i < perBandFamilyCount; i++)
        queries[4 + i] = {keyFamilies[i].queryName, BandQuery::Source::perBand, keyFamilies[i].array};
    return queries;
}

constexpr std::array<BandQuery, bandQueryCount> bandQueries = makeBandQueries();

} // namespace

const BandQuery *bandQueryAt(size_t index) { return index < bandQueries.size() ? &bandQueries[index] : nullptr; }

const BandQuery *findBandQuery(std::string_view name) {
    for (const BandQuery &query : bandQueries)
        if (name == query.name)
            return &query;
    return nullptr;
}

int32_t lookupBandCount(const BandClasses &classes) {
    int64_t bandCount = int64_t(classes.reflective) + classes.emissive;
    return bandCount > 0 ? static_cast<int32_t>(bandCount) : 0;
}

void *bandQueryValues(const BandSet &set, const BandQuery &query) {
    switch (query.source) {
    case BandQuery::Source::bindx:
        return set.bindx.get();
    case BandQuery::Source::iwave:
        return set.iwave.get();
    case BandQuery::Source::fwave:
        return set.fwave.get();
    case BandQuery::Source::perBand:
        break;
    }
    return set.values(query.array);
}

bool bandsHoldWavelength(const int32_t *iwave, const BandClasses &classes, int32_t wavelength) {
    return bandsHoldWavelength(iwave, lookupBandCount(classes), wavelength);
}

bool bandsHoldWavelength(const int32_t *iwave, int64_t bandCount, int32_t wavelength) {
    if (iwave == nullptr)
        return false;
    for (int64_t band = 0; band < bandCount; band++)
        if (iwave[band] == wavelength)
            return true;
    return false;
}

std::string formatBandTable(const BandSet &bands, const BandClasses &classes) {
    std::string table;
    char row[512]; // a row of the widest values (%8.3f of 3.4e38) takes under 200 characters
    auto append = [&](int length) {
        table.append(row, std::min(static_cast<size_t>(std::max(length, 0)), sizeof row - 1));
    };
    append(snprintf(row, sizeof row, "  %3s %5s %8s %8s %8s %8s %8s %8s %8s %8s\n", "Bnd", "Lam", "Fo", "Tau_r",
                    "k_oz", "k_no2", "t_co2", "awhite", "aw", "bbw"));
    auto value = [&](BandArray array, int32_t band) { return static_cast<double>(bands.values(array)[band]); };
    for (int32_t band = 0; band < classes.reflective; band++)
        append(snprintf(row, sizeof row, "  %3d %8.3f %8.3f %8.3e %8.3e %8.3e %8.3e %8.3e %8.3e %8.3e\n", band,
                        static_cast<double>(bands.fwave[band]), value(BandArray::Fo, band),
                        value(BandArray::Tau_r, band), value(BandArray::k_oz, band), value(BandArray::k_no2, band),
                        value(BandArray::t_co2, band), value(BandArray::awhite, band), value(BandArray::aw, band),
                        value(BandArray::bbw, band)));
    table += '\n';
    if (classes.emissive > 0) {
        append(snprintf(row, sizeof row, "  %3s %5s\n", "Bnd", "Lam"));
        for (int32_t j = 0; j < classes.emissive; j++) {
            int32_t band = classes.reflective + j;
            append(snprintf(row, sizeof row, "  %3d %8.3f\n", band, static_cast<double>(bands.fwave[band])));
        }
    }
    table += '\n';
    return table;
}

} // namespace sensorfile
