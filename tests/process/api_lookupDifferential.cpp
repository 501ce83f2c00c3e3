// The lookup by name against a plain walk from the first pair, on generated
// catalogues and names.
//
// The walk is written here: it steps the exported cursor
// (findFirstAlgorithmHeader, findNextAlgorithmHeader), compares each pair's
// header, as the generator knows it, with the name, and asks the sensor for
// its bands where a wavelength fits.  The library's lookup answers from its
// index instead.  Both run in forked children on the same data root, and
// their transcripts must be equal: the result, the record's identifying
// fields, where the cursor was left (what getNextProductInfo delivers next),
// want_verbose afterwards, everything printed on the way (a failing band
// question prints a message each time it is asked) and the exit status.
#include "recordSupport.h"
#include "support.h"
#include "tamrix.h"
#include "zoracat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testsupport::DataRoot;
using testsupport::Record;

namespace {

// ---- a small deterministic generator ---------------------------------------------

class Generator {
public:
    explicit Generator(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    size_t below(size_t n) { return static_cast<size_t>(next() % n); }
    bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }
    template <typename T> const T &pick(const std::vector<T> &values) { return values[below(values.size())]; }

private:
    uint64_t next() { // splitmix64
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t state_;
};

// ---- the generated catalogue ---------------------------------------------------------

using Designators = std::vector<std::string>;

struct GeneratedAlgorithm {
    std::optional<std::string> name; // the name attribute
    Designators designators;
    std::optional<std::string> prefix, suffix;
    bool hasDescription = true;
};

struct GeneratedProduct {
    std::optional<std::string> name;
    Designators designators;
    bool hasCategory = true;
    std::vector<GeneratedAlgorithm> algorithms;
};

// A pair's header as a walk reads it.
struct PairHeader {
    size_t index; // in file order; its description is "pair INDEX at %d"
    std::string productName, algorithmName, prefix, suffix;
    std::string designator;
    int32_t waveMin, waveMax;
};

struct Numbering {
    std::string designator = "none";
    int32_t waveMin = -1, waveMax = -1;
};

std::string trimmed(const std::string &text) {
    size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// The numbering that paramDesignator values give, on top of what is there.
// (Illegal values end a walk before the pair is reached, so they never count.)
void applyDesignators(Numbering &numbering, const Designators &values) {
    struct Region {
        const char *name;
        int32_t lowest, highest;
    };
    const Region regions[] = {
        {"uv", 100, 400}, {"visible", 400, 725}, {"nir", 725, 1400}, {"swir", 1400, 3000}, {"emissive", 3000, 15000}};
    if (values.empty())
        return;
    numbering = Numbering();
    for (const std::string &written : values) {
        std::string value = trimmed(written);
        if (value == "none" || value == "band" || value == "int") {
            numbering = {value, -1, -1};
            return;
        }
        for (const Region &region : regions)
            if (value == region.name) {
                numbering.designator = "wave";
                if (numbering.waveMin == -1 || numbering.waveMin > region.lowest)
                    numbering.waveMin = region.lowest;
                if (numbering.waveMax < region.highest)
                    numbering.waveMax = region.highest;
            }
    }
}

struct GeneratedCatalogue {
    std::vector<GeneratedProduct> products;
    std::vector<std::string> twinNames; // full names of both a numbered and an unnumbered pair

    std::vector<PairHeader> pairs() const {
        std::vector<PairHeader> headers;
        for (const GeneratedProduct &product : products) {
            Numbering productNumbering;
            applyDesignators(productNumbering, product.designators);
            for (const GeneratedAlgorithm &algorithm : product.algorithms) {
                Numbering numbering = productNumbering;
                applyDesignators(numbering, algorithm.designators);
                PairHeader header;
                header.index = headers.size();
                header.productName = product.name.value_or("");
                header.algorithmName = algorithm.name.value_or("");
                bool numbered = numbering.designator != "none";
                header.prefix = algorithm.prefix.value_or(header.productName + (numbered ? "_" : ""));
                header.suffix =
                    algorithm.suffix.value_or(header.algorithmName.empty() ? "" : "_" + header.algorithmName);
                header.designator = numbering.designator;
                header.waveMin = numbering.waveMin;
                header.waveMax = numbering.waveMax;
                headers.push_back(header);
            }
        }
        return headers;
    }

    std::string xml() const {
        std::string xml = "<?xml version=\"1.0\"?>\n<products>\n";
        size_t index = 0;
        auto designatorsXml = [](const Designators &values) {
            std::string text;
            for (const std::string &value : values)
                text += "<paramDesignator>" + value + "</paramDesignator>";
            return text;
        };
        for (const GeneratedProduct &product : products) {
            xml += product.name ? "<product name=\"" + *product.name + "\">" : "<product>";
            xml += designatorsXml(product.designators);
            if (product.hasCategory)
                xml += "<category>c</category>";
            xml += "\n";
            for (const GeneratedAlgorithm &algorithm : product.algorithms) {
                xml += algorithm.name ? "  <algorithm name=\"" + *algorithm.name + "\">" : "  <algorithm>";
                xml += designatorsXml(algorithm.designators);
                if (algorithm.prefix)
                    xml += "<prefix>" + *algorithm.prefix + "</prefix>";
                if (algorithm.suffix)
                    xml += "<suffix>" + *algorithm.suffix + "</suffix>";
                if (algorithm.hasDescription)
                    xml += "<description>pair " + std::to_string(index) + " at %d</description>";
                xml += "</algorithm><note/>\n";
                index++;
            }
            xml += "</product>\n";
        }
        return xml + "</products>\n";
    }
};

const std::vector<std::string> productNames = {"A", "B", "AB", "A_1", "Rrs", ""};
// Digits in unnumbered names make them collide with numbered ones ("A_443").
const std::vector<std::string> algorithmNames = {"x", "y", "1", "x_y", "", "443", "7"};
const std::vector<std::string> prefixes = {"A_", "A", "AB", "", "P_", "A_1", "Rrs_", "B"};
const std::vector<std::string> suffixes = {"", "_x", "x", "_1", "1", "_nm", "_x_y", "443", "_7"};
const std::vector<Designators> numberings = {
    {},           {},           {},          {"none"},     {"band"},          {"int"},
    {"visible"},  {"visible"},  {"visible"}, {"nir"},      {"nir"},           {"swir"},
    {"emissive"}, {"visible", "nir"},
    {"uv", "emissive"},         {"band", "visible"},       {"visible", "band"}, {" visible\n"},
};
const std::vector<Designators> illegalNumberings = {{"Visible"}, {"visible", "wave"}};
const std::vector<std::string> numberTexts = {"412", "443", "490", "555", "670", "865", "3750", "11000", "400",
                                              "725", "1400", "500", "100", "15000", "1", "7", "0", "-5",
                                              "0443", "+490", "4x", "", "99999999999"};

const std::vector<std::string> sensorBands = {"412", "443", "490", "555", "670", "865", "3750", "11000"};

// Sensor 7's bands: six reflective, then two emissive.
const char *const aquaBands = "Nbands = 8\nLambda(1) = 412\nLambda(2) = 443\nLambda(3) = 490\nLambda(4) = 555\n"
                              "Lambda(5) = 670\nLambda(6) = 865\nLambda(7) = 3750\nLambda(8) = 11000\n";

Designators generatedNumbering(Generator &generator) {
    return generator.chance(2) ? generator.pick(illegalNumberings) : generator.pick(numberings);
}

GeneratedCatalogue generateCatalogue(Generator &generator) {
    GeneratedCatalogue catalogue;
    size_t productCount = 2 + generator.below(7);
    for (size_t p = 0; p < productCount; p++) {
        GeneratedProduct product;
        if (!generator.chance(8))
            product.name = generator.pick(productNames);
        product.designators = generatedNumbering(generator);
        product.hasCategory = !generator.chance(7);
        size_t algorithmCount = generator.chance(3) ? 0 : 1 + generator.below(3);
        for (size_t a = 0; a < algorithmCount; a++) {
            GeneratedAlgorithm algorithm;
            if (!generator.chance(20))
                algorithm.name = generator.pick(algorithmNames);
            if (generator.chance(25))
                algorithm.designators = generatedNumbering(generator);
            if (generator.chance(40))
                algorithm.prefix = generator.pick(prefixes);
            if (generator.chance(40))
                algorithm.suffix = generator.pick(suffixes);
            algorithm.hasDescription = !generator.chance(7);
            product.algorithms.push_back(algorithm);
        }
        catalogue.products.push_back(product);
    }
    // Twins: for some numbered pairs, an unnumbered pair elsewhere (before or
    // after) whose full name is one of the numbered pair's names.
    for (const PairHeader &pair : catalogue.pairs()) {
        if (pair.designator == "none" || !generator.chance(15))
            continue;
        const std::string &number = generator.chance(50) ? generator.pick(sensorBands) : generator.pick(numberTexts);
        GeneratedAlgorithm twin;
        twin.designators = {"none"};
        twin.prefix = pair.prefix;
        twin.suffix = number + pair.suffix;
        GeneratedProduct product;
        product.name = "T";
        product.algorithms.push_back(twin);
        catalogue.products.insert(catalogue.products.begin() + generator.below(catalogue.products.size() + 1),
                                  product);
        catalogue.twinNames.push_back(pair.prefix + number + pair.suffix);
    }
    return catalogue;
}

// A name that a pair may answer to: its own unnumbered name, or its prefix,
// some number and its suffix.
std::string nameNear(Generator &generator, const PairHeader &pair) {
    if (pair.designator == "none" && !generator.chance(20))
        return pair.prefix + pair.suffix;
    const std::string &number = generator.chance(50) ? generator.pick(sensorBands) : generator.pick(numberTexts);
    return pair.prefix + number + pair.suffix;
}

std::string generatedName(Generator &generator, const GeneratedCatalogue &catalogue,
                          const std::vector<PairHeader> &pairs) {
    if (!catalogue.twinNames.empty() && generator.chance(20))
        return generator.pick(catalogue.twinNames);
    if (!pairs.empty() && generator.chance(60))
        return nameNear(generator, generator.pick(pairs));
    if (generator.chance(35))
        return generator.pick(std::vector<std::string>{"al_hit", "al_miss", "al_sensor"});
    return generator.pick(prefixes) + (generator.chance(50) ? generator.pick(numberTexts) : "") +
           generator.pick(suffixes);
}

std::string aliasEntry(const std::string &alias, const std::string &name, const std::string &prefix,
                       const std::string &suffix) {
    return "\"" + alias + "\": {\"name\": \"" + name + "\", \"prefix\": \"" + prefix + "\", \"suffix\": \"" +
           suffix + "\"}";
}

// The data root of one catalogue: the catalogue, alias files for sensors 7
// and 0, and characteristics for sensor 7 only (sensor 0's questions fail).
void writeDataRoot(const DataRoot &root, const GeneratedCatalogue &catalogue, Generator &generator) {
    std::vector<PairHeader> pairs = catalogue.pairs();
    auto someName = [&] { return pairs.empty() ? std::string("none") : nameNear(generator, generator.pick(pairs)); };
    root.write("common/product.xml", catalogue.xml());
    root.write("common/product_alias.json", "{" + aliasEntry("al_hit", someName(), "Q", "_q") + ", " +
                                                aliasEntry("al_miss", "no_such_name", "", "") + "}");
    root.write("modis/product_alias.json", "{" + aliasEntry("al_sensor", someName(), "", "") + "}");
    root.write("seawifs/product_alias.json", "{" + aliasEntry("al_sensor", someName(), "S_", "") + "}");
    root.write("modis/aqua/zelta_sensor_info.dat", aquaBands);
}

// ---- the two lookups ---------------------------------------------------------------------

// What a lookup leaves: the result and the record's identifying fields.
void printOutcome(int found, const std::string &description, int32_t prodIx, const char *prefix,
                  const char *suffix, const char *productName, const char *algorithmName,
                  const char *paramDesignator) {
    auto text = [](const char *value) { return value != nullptr ? value : "(null)"; };
    printf("found=%d description=%s prod_ix=%d prefix=%s suffix=%s productName=%s algorithmName=%s "
           "paramDesignator=%s\n",
           found, description.c_str(), prodIx, text(prefix), text(suffix), text(productName), text(algorithmName),
           text(paramDesignator));
}

void printRecord(int found, const productInfo_str &record) {
    printOutcome(found, record.description, record.prod_ix, record.prefix, record.suffix, record.productName,
                 record.algorithmName, record.paramDesignator);
}

// Where the cursor stands: what the walk delivers next, and want_verbose.
void printContinuation() {
    Record next;
    if (getNextProductInfo(next.info))
        printf("next=%s\n", next->description);
    else
        printf("next=none\n");
    printf("want_verbose=%d\n", want_verbose);
}

// The comparison of a walk, on the header the generator gave the pair: the
// number on a match.
std::optional<int32_t> walkCompare(const std::string &name, int32_t sensorId, const PairHeader &pair) {
    const std::string &prefix = pair.prefix, &suffix = pair.suffix;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    if (pair.designator == "none")
        return name == prefix + suffix ? std::optional<int32_t>(-1) : std::nullopt;
    long middleLength = static_cast<long>(name.size()) - static_cast<long>(prefix.size() + suffix.size());
    if (middleLength <= 0 || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    std::string middle = name.substr(prefix.size(), static_cast<size_t>(middleLength));
    if (!isValidInt(middle.c_str()))
        return std::nullopt;
    int32_t number = static_cast<int32_t>(strtol(middle.c_str(), nullptr, 10));
    if (pair.designator != "wave")
        return number;
    if (number < pair.waveMin || number > pair.waveMax)
        return std::nullopt;
    int saved = want_verbose;
    want_verbose = 0;
    void *table = nullptr;
    int32_t bands = rdsensorinfo(sensorId, 0, "iwave", &table);
    bands += rdsensorinfo(sensorId, 0, "NbandsIR", nullptr);
    want_verbose = saved;
    for (int32_t band = 0; band < bands; band++)
        if (static_cast<const int32_t *>(table)[band] == number)
            return number;
    return std::nullopt;
}

void walkLookup(const std::vector<PairHeader> &pairs, const std::string &name, int32_t sensorId) {
    ProductAlias alias;
    bool isAlias = findProductAlias(name, sensorId, alias);
    const std::string search = isAlias ? alias.name : name;
    initXmlFile();
    findFirstAlgorithmHeader();
    for (size_t at = 0;; at++) {
        if (at >= pairs.size()) {
            printf("the walk reached more pairs than were generated\n");
            return;
        }
        if (std::optional<int32_t> number = walkCompare(search, sensorId, pairs[at])) {
            readProduct(*number);
            readAlgorithm(*number);
            const PairHeader &pair = pairs[at];
            std::string description = "pair " + std::to_string(pair.index) + " at " +
                                      (pair.designator == "none" ? "%d" : std::to_string(*number));
            printOutcome(1, description, *number, (isAlias ? alias.prefix : pair.prefix).c_str(),
                         (isAlias ? alias.suffix : pair.suffix).c_str(), pair.productName.c_str(),
                         pair.algorithmName.c_str(), pair.designator.c_str());
            break;
        }
        if (!findNextAlgorithmHeader()) {
            Record untouched;
            printRecord(0, *untouched);
            break;
        }
    }
    printContinuation();
}

void indexedLookup(const std::string &name, int32_t sensorId) {
    Record record;
    int found = findProductInfo(name.c_str(), sensorId, record.info);
    printRecord(found, *record);
    printContinuation();
}

// Runs body in a forked child with its standard output and error (both
// unbuffered) in one file; returns the exit status and what it printed.
std::string transcriptOf(const std::function<void()> &body) {
    FILE *capture = tmpfile();
    if (capture == nullptr)
        return "no temporary file";
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        dup2(fileno(capture), 1);
        dup2(fileno(capture), 2);
        setvbuf(stdout, nullptr, _IONBF, 0);
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::string transcript = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) + "\n"
                                               : "signal " + std::to_string(WTERMSIG(status)) + "\n";
    rewind(capture);
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, capture)) > 0)
        transcript.append(buffer, got);
    fclose(capture);
    return transcript;
}

// Runs lookup twice in a process and gives the transcript of the second run
// only: a process's first lookup walks the pairs, its later ones answer from
// the index.  What the first run prints is dropped (a first run that ends
// the process leaves "exit 1" and nothing else).
std::string transcriptOfSecondRun(const std::function<void()> &lookup) {
    return transcriptOf([&] {
        int capture = dup(1);
        FILE *discard = fopen("/dev/null", "w");
        if (capture < 0 || discard == nullptr) {
            printf("no file for the first run\n");
            return;
        }
        dup2(fileno(discard), 1);
        dup2(fileno(discard), 2);
        lookup();
        dup2(capture, 1);
        dup2(capture, 2);
        lookup();
    });
}

constexpr int cataloguesPerSeed = 4;
constexpr int namesPerCatalogue = 10;

class LookupDifferential : public ::testing::TestWithParam<int> {};

} // namespace

namespace {

// Generated catalogues and names from seed, each name looked up through the
// library and through the walk, the two transcripts taken by transcript.
void compareWithTheWalk(uint64_t seed, const std::function<std::string(const std::function<void()> &)> &transcript) {
    Generator generator(seed);
    for (int c = 0; c < cataloguesPerSeed; c++) {
        GeneratedCatalogue catalogue = generateCatalogue(generator);
        std::vector<PairHeader> pairs = catalogue.pairs();
        DataRoot root;
        writeDataRoot(root, catalogue, generator);
        for (int n = 0; n < namesPerCatalogue; n++) {
            std::string name = generatedName(generator, catalogue, pairs);
            int32_t sensorId = generator.chance(60) ? 7 : generator.chance(75) ? 0 : 99;
            int verbose = generator.chance(50) ? 0 : 2;
            auto run = [&](const std::function<void()> &lookup) {
                return transcript([&] {
                    want_verbose = verbose;
                    lookup();
                });
            };
            std::string walked = run([&] { walkLookup(pairs, name, sensorId); });
            std::string indexed = run([&] { indexedLookup(name, sensorId); });
            EXPECT_EQ(indexed, walked) << "name \"" << name << "\", sensor " << sensorId << ", want_verbose "
                                       << verbose << ", catalogue:\n"
                                       << catalogue.xml();
        }
    }
}

} // namespace

TEST_P(LookupDifferential, IndexedLookupAnswersAsTheWalk) {
    compareWithTheWalk(static_cast<uint64_t>(GetParam()), transcriptOf);
}

// The same comparison on the second lookup of a process, which answers from
// the index (the walk that it is compared with runs twice as well).
TEST_P(LookupDifferential, LookupsAfterTheFirstAnswerFromTheIndexAsTheWalk) {
    compareWithTheWalk(static_cast<uint64_t>(GetParam()) + 1000, transcriptOfSecondRun);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LookupDifferential, ::testing::Range(0, 8));
