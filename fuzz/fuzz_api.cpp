// The exported API as a host program meets it: a stream of operations, one
// per input line, over the fixed data root fuzz/dataroot/ (ZORADATAROOT when
// set, else the copy beside the executable).  The first byte of a line picks
// the operation, the rest are its arguments:
//
//   f SENSOR NAME     findProductInfo(NAME, SENSOR) into the current record
//   g / n             getFirstProductInfo / getNextProductInfo into it
//   u                 getProductNameFull of the current record
//   c / x             clearProductInfo / copyProductInfo into the next record
//   > / #             switch the current record / copy just its header
//   r SENSOR FLAGS NAME  rdsensorinfo, asking for an array or a count
//   q SENSOR NAME     rdsensorinfo without an out pointer
//   a SENSOR NAME     findProductAlias, any sensor ID
//   s TEXT            sensorName2SensorId, both forms
//   i INSTR|PLATFORM  instrumentPlatform2SensorId and ...SensorName, both forms
//   d NUMBER          the ID conversions of the registry
//   k SUITE           getGCMDKeywords
//   v                 toggles want_verbose
//
// Any other first byte picks an operation by its value.  Sensor IDs given to
// findProductInfo and rdsensorinfo are taken modulo ZORACAT_SENSOR_COUNT:
// those calls end the process by design for a sensor without a data
// directory, so only IDs of the registry reach them.  Output is sent to /dev/null.
#include "fuzz_support.h"
#include "tamrix.h"
#include "zoracat.h"

#include <cstring>
#include <limits.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int32_t sensorCount = ZORACAT_SENSOR_COUNT;

// The records a stream works on: two on the heap and one in static storage
// prepared with initProductInfo, as hosts use both.
productInfo_str *records[3];
productInfo_str staticRecord;
int current = 0;

// Every sensor change may load a sensor's band file, and each load keeps its
// arrays for the life of the process by design.  A long fuzzing run would
// grow without bound, so after this many changes the stream stays on the
// sensor it is on.
long sensorChangesLeft = 100000;
int32_t lastSensor = 0;

using fuzzsupport::fuzzedInt;
using fuzzsupport::takeField;

int32_t registrySensor(const std::string &field) {
    int32_t id = fuzzedInt(field) % sensorCount;
    if (id < 0)
        id += sensorCount;
    if (id != lastSensor) {
        if (sensorChangesLeft == 0)
            return lastSensor;
        sensorChangesLeft--;
        lastSensor = id;
    }
    return id;
}

bool sameRecord(const productInfo_str &a, const productInfo_str &b) { return memcmp(&a, &b, sizeof a) == 0; }

bool startsWith(const std::string &text, const char *prefix) {
    return prefix != nullptr && text.compare(0, strlen(prefix), prefix) == 0;
}

bool endsWith(const std::string &text, const char *suffix) {
    size_t length = strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

bool isBandOf(int32_t sensorId, int32_t wavelength) {
    void *table = nullptr;
    int32_t reflective = rdsensorinfo(sensorId, 0, "iwave", &table);
    int32_t emissive = rdsensorinfo(sensorId, 0, "NbandsIR", nullptr);
    if (reflective < 0 || emissive < 0 || table == nullptr)
        return false;
    const int32_t *bands = static_cast<const int32_t *>(table);
    for (int32_t i = 0; i < reflective + emissive; i++)
        if (bands[i] == wavelength)
            return true;
    return false;
}

// What a found record promises about the name that found it when the name
// is no alias: its prefix and suffix frame the name, the middle is its
// number, and a wavelength number is in range and one of the sensor's bands.
void checkFoundByName(const std::string &name, int32_t sensorId, const productInfo_str &record) {
    FUZZ_CHECK(record.prefix != nullptr && record.suffix != nullptr && record.paramDesignator != nullptr);
    FUZZ_CHECK(startsWith(name, record.prefix) && endsWith(name, record.suffix));
    if (strcmp(record.paramDesignator, "none") == 0) {
        FUZZ_CHECK(name == std::string(record.prefix) + record.suffix);
        FUZZ_CHECK(name == getProductNameFull(const_cast<productInfo_str *>(&record)));
        return;
    }
    size_t prefixLength = strlen(record.prefix), suffixLength = strlen(record.suffix);
    FUZZ_CHECK(name.size() > prefixLength + suffixLength);
    std::string middle = name.substr(prefixLength, name.size() - prefixLength - suffixLength);
    FUZZ_CHECK(isValidInt(middle.c_str()) && strtol(middle.c_str(), nullptr, 10) == record.prod_ix);
    if (strcmp(record.paramDesignator, "wave") == 0) {
        FUZZ_CHECK(record.paramWaveMin <= record.prod_ix && record.prod_ix <= record.paramWaveMax);
        FUZZ_CHECK(isBandOf(sensorId, record.prod_ix));
    }
}

void find(std::string arguments) {
    int32_t sensorId = registrySensor(takeField(arguments));
    const std::string name = arguments.c_str(); // what the C call sees
    ProductAlias alias;
    bool isAlias = findProductAlias(name, sensorId, alias);
    productInfo_str &record = *records[current];
    productInfo_str before = record;
    int verbose = want_verbose;
    int found = findProductInfo(name.c_str(), sensorId, &record);
    FUZZ_CHECK(want_verbose == verbose);
    FUZZ_CHECK(found == 0 || found == 1);
    if (found == 0) {
        FUZZ_CHECK(sameRecord(record, before));
        FUZZ_CHECK(getNextProductInfo(&record) == 0); // a miss leaves the cursor empty
        FUZZ_CHECK(sameRecord(record, before));
    } else if (!isAlias) {
        checkFoundByName(name, sensorId, record);
    } else {
        FUZZ_CHECK(alias.prefix == record.prefix && alias.suffix == record.suffix);
    }
}

void walk(bool first) {
    productInfo_str &record = *records[current];
    if (first) {
        getFirstProductInfo(&record);
        return;
    }
    productInfo_str before = record;
    int delivered = getNextProductInfo(&record);
    FUZZ_CHECK(delivered == 0 || delivered == 1);
    if (delivered == 0)
        FUZZ_CHECK(sameRecord(record, before));
}

void fullName() {
    const char *name = getProductNameFull(records[current]);
    FUZZ_CHECK(name != nullptr && strlen(name) <= 511);
}

// The names whose out pointer receives a count rather than an array.
bool namesACount(const char *name) {
    return strcmp(name, "Nbands") == 0 || strcmp(name, "NbandsIR") == 0 || strcmp(name, "NbandsVIS") == 0;
}

void sensorQuery(std::string arguments, bool withOut) {
    int32_t sensorId = registrySensor(takeField(arguments));
    int32_t flags = withOut ? fuzzedInt(takeField(arguments)) : 0;
    const std::string &name = arguments;
    void *out = reinterpret_cast<void *>(uintptr_t{1}); // a mark no delivery leaves
    int32_t result = rdsensorinfo(sensorId, flags, name.c_str(), withOut ? &out : nullptr);
    FUZZ_CHECK(result >= -1);
    if (!withOut || result < 0) {
        if (withOut)
            FUZZ_CHECK(out == reinterpret_cast<void *>(uintptr_t{1}));
        return;
    }
    int32_t reflective = rdsensorinfo(sensorId, 0, nullptr, nullptr);
    int32_t emissive = rdsensorinfo(sensorId, 0, "NbandsIR", nullptr);
    FUZZ_CHECK(reflective >= 0 && emissive >= 0);
    if (namesACount(name.c_str())) {
        FUZZ_CHECK(*static_cast<const int32_t *>(out) == result);
        return;
    }
    // Every array holds one 4-byte element per band: touch them all, so that
    // a short array shows.
    const unsigned char *bytes = static_cast<const unsigned char *>(out);
    unsigned sum = 0;
    for (int32_t i = 0; i < 4 * (reflective + emissive); i++)
        sum += bytes[i];
    (void)sum;
}

void alias(std::string arguments) {
    int32_t sensorId = fuzzedInt(takeField(arguments));
    ProductAlias alias{"unchanged", "u", "v"};
    if (!findProductAlias(arguments, sensorId, alias))
        FUZZ_CHECK(alias.name == "unchanged" && alias.prefix == "u" && alias.suffix == "v");
}

void sensorName(const std::string &text) {
    int32_t id = sensorName2SensorId(text.c_str());
    FUZZ_CHECK(id >= -1 && id < sensorCount);
    FUZZ_CHECK(sensorName2SensorId(text) == id);
    if (id >= 0)
        FUZZ_CHECK(sensorId2SensorName(id) != nullptr);
}

void instrumentPlatform(const std::string &text) {
    size_t bar = text.find('|');
    std::string instrument = text.substr(0, bar);
    std::string platform = bar == std::string::npos ? std::string() : text.substr(bar + 1);
    int32_t id = instrumentPlatform2SensorId(instrument.c_str(), platform.c_str());
    FUZZ_CHECK(id >= -1 && id < sensorCount);
    FUZZ_CHECK(instrumentPlatform2SensorId(instrument, platform) == id);
    const char *name = instrumentPlatform2SensorName(instrument.c_str(), platform.c_str());
    FUZZ_CHECK(id == -1 ? name == nullptr : name == sensorId2SensorName(id));
    FUZZ_CHECK(instrumentPlatform2SensorName(instrument, platform) == (name ? name : ""));
}

void identifiers(const std::string &text) {
    int32_t id = fuzzedInt(text);
    const char *texts[] = {sensorId2SensorName(id),      sensorId2InstrumentName(id), sensorId2PlatformName(id),
                           sensorId2SensorDir(id),       subsensorId2SubsensorDir(id),
                           instrumentId2InstrumentName(id)};
    for (const char *t : texts)
        FUZZ_CHECK(t == nullptr || strlen(t) < 64);
    int32_t instrument = sensorId2InstrumentId(id);
    FUZZ_CHECK(instrument == -1 || instrumentId2InstrumentName(instrument) != nullptr);
    int32_t subsensor = sensorId2SubsensorId(id);
    FUZZ_CHECK(subsensor == -1 || subsensorId2SubsensorDir(subsensor) != nullptr);
}

void keywords(const std::string &suite) {
    const char *text = getGCMDKeywords(suite.c_str());
    FUZZ_CHECK(text == nullptr || strlen(text) < 100000);
}

void run(std::string line) {
    if (line.empty())
        return;
    static const char operations[] = "fgnucx>#rqasidkv";
    char operation = line[0];
    if (strchr(operations, operation) == nullptr || operation == '\0')
        operation = operations[static_cast<unsigned char>(operation) % (sizeof operations - 1)];
    std::string arguments = line.size() > 2 ? line.substr(2) : std::string();
    productInfo_str *next = records[(current + 1) % 3];
    switch (operation) {
    case 'f': find(arguments); break;
    case 'g': walk(true); break;
    case 'n': walk(false); break;
    case 'u': fullName(); break;
    case 'c': clearProductInfo(records[current]); break;
    case 'x': copyProductInfo(next, records[current]); break;
    case '>': current = (current + 1) % 3; break;
    case '#': copyProductInfoHeader(next, records[current]); break;
    case 'r': sensorQuery(arguments, true); break;
    case 'q': sensorQuery(arguments, false); break;
    case 'a': alias(arguments); break;
    case 's': sensorName(arguments); break;
    case 'i': instrumentPlatform(arguments); break;
    case 'd': identifiers(arguments); break;
    case 'k': keywords(arguments); break;
    case 'v': want_verbose = !want_verbose; break;
    }
}

// The data root beside the executable, for runs without ZORADATAROOT.
void findDataRoot() {
    if (getenv("ZORADATAROOT") != nullptr)
        return;
    char executable[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0)
        return;
    std::string path(executable, static_cast<size_t>(length));
    path = path.substr(0, path.rfind('/') + 1) + "dataroot";
    setenv("ZORADATAROOT", path.c_str(), 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    findDataRoot();
    if (freopen("/dev/null", "w", stdout) == nullptr)
        abort();
    records[0] = allocateProductInfo();
    records[1] = allocateProductInfo();
    initProductInfo(&staticRecord);
    records[2] = &staticRecord;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    for (const std::string &line : fuzzsupport::lines(fuzzsupport::asText(data, size)))
        run(line);
    return 0;
}
