// The data-root check as a library call: its findings (file, line,
// severity, message) in report order, the units test the caller gives (or
// the note without one), the refusals, and checks run on many threads at
// once.
#include "support.h"
#include "zoracat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testsupport::DataRoot;
using testsupport::TempDir;

namespace {

// Most tests write a small data root into a temporary directory, or take the sample root, and pass
// it to check(), which runs the library call and copies each finding into a Shown before the
// handle is freed. The copies compare with ==, so a test can hold a whole result against an
// expected list or against another run. CountingUnits plays the caller's side of the units
// callback and records what it was asked. Tests that need a finding's pair or its CF bits, which
// Shown leaves out, call zoracat_check_root themselves and walk the handle.
const std::string sampleRoot = ZORACAT_SAMPLE_ROOT;

// Holds its own strings, because the finding it is filled from belongs to a check that is freed
// before the Shown is compared. The finding's product and cf_problems are not kept, so two
// findings that differ just there compare equal.
struct Shown {
    std::string file;
    int32_t line;
    zoracat_severity severity;
    std::string message;
    bool operator==(const Shown &other) const {
        return file == other.file && line == other.line && severity == other.severity && message == other.message;
    }
};

// GoogleTest finds this by argument-dependent lookup and prints a failed comparison as "file:line:
// severity: message" instead of raw bytes. It has to stay in the namespace of Shown to be found.
void PrintTo(const Shown &shown, std::ostream *out) {
    *out << shown.file << ":" << shown.line << ": " << shown.severity << ": " << shown.message;
}

struct Totals {
    size_t errors, warnings, files;
    // check() appends to this list and does not clear it, so a Totals used for two checks would
    // hold the files of both.
    std::vector<std::string> filesRead; // zoracat_check_file's, in order
};

// The findings of a check of dataRoot, with its totals.
std::vector<Shown> check(const char *dataRoot, const zoracat_units_test *units, Totals *totals = nullptr) {
    // Starts as null so that a refused check still leaves something the calls below accept: a null
    // check counts 0 findings, gives no finding and may be freed. The test then fails on the
    // status, not with a crash.
    zoracat_check *found = nullptr;
    zoracat_error error{};
    // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and cannot
    // stand in a function that returns one.
    EXPECT_EQ(zoracat_check_root(dataRoot, units, &found, &error), ZORACAT_OK) << error.message;
    // Frees the check on return, after the loops below have copied the texts out of it.
    std::unique_ptr<zoracat_check, void (*)(zoracat_check *)> owned(found, zoracat_check_free);
    std::vector<Shown> shown;
    for (size_t i = 0; i < zoracat_check_count(found); i++) {
        const zoracat_finding *finding = zoracat_check_finding(found, i);
        shown.push_back({finding->file, finding->line, finding->severity, finding->message});
    }
    // The index one past the last finding must give null; with no findings this asks for index 0.
    EXPECT_EQ(zoracat_check_finding(found, zoracat_check_count(found)), nullptr);
    if (totals != nullptr) {
        zoracat_check_totals(found, &totals->errors, &totals->warnings, &totals->files);
        // The condition declares the file and tests it at once, so the walk ends at the first null
        // and needs no count. Tests compare the length of the list with the files total instead.
        for (size_t i = 0; const char *file = zoracat_check_file(found, i); i++)
            totals->filesRead.emplace_back(file);
    }
    return shown;
}

// A units test that knows a few units and counts what it is asked.
struct CountingUnits {
    std::map<std::string, int> asked;
    // The answer for a text other than "m" and "sr^-1": 0 says it does not parse, 1 says it does.
    // Set it before the check runs.
    int answerForUnknown = 0;
    // The context is this object's own address, so a copy of a CountingUnits would still count
    // into the original. The tests therefore declare one in place and pass a pointer to its test
    // member.
    zoracat_units_test test{parses, this, "TESTUNITS"};

    // Static, because the library calls it through a plain function pointer; the object comes back
    // through the context, which must be the CountingUnits that the test member was built with.
    static int parses(const char *units, void *context) {
        auto &self = *static_cast<CountingUnits *>(context);
        // A text not seen before starts at 0 and becomes 1, so the map shows both which texts were
        // asked and how often each was.
        self.asked[units]++;
        std::string text = units;
        return text == "m" || text == "sr^-1" ? 1 : self.answerForUnknown;
    }
};

const char *const unitsCatalogue = R"(<?xml version="1.0"?>
<products>
  <product name="a"><units>m</units><category>T</category>
    <algorithm><description>A</description></algorithm>
    <algorithm name="x"><description>A x</description></algorithm>
  </product>
  <product name="b"><units>furlongs per fortnight</units><category>T</category>
    <algorithm><description>B</description></algorithm>
  </product>
  <product name="c"><units>dimensionless</units><category>T</category>
    <algorithm><description>C</description></algorithm>
  </product>
</products>
)";

TEST(CheckRoot, FindingsInReportOrderWithTheirFileLineAndSeverity) {
    TempDir root;
    root.write("common/product.xml", "<?xml version=\"1.0\"?>\n<products>\n  <product name=\"chl\">\n"
                                     "    <algorithm><description>C</description></algorithm>\n"
                                     "  </product>\n</products>\n");
    // The alias maps to a number where the other tests here give an object with name, prefix and
    // suffix; this makes the second error.
    root.write("common/product_alias.json", "{\"chl\": 3}");
    Totals totals{};
    CountingUnits units;
    std::vector<Shown> shown = check(root.path().c_str(), &units.test, &totals);
    // An ASSERT, because the lines below index the first three findings.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], (Shown{"common/product.xml", 3, ZORACAT_SEVERITY_ERROR,
                               "product \"chl\" has no \"category\" element"}));
    EXPECT_EQ(shown[1].file, "common/product_alias.json");
    EXPECT_EQ(shown[1].severity, ZORACAT_SEVERITY_ERROR);
    EXPECT_EQ(shown[2], (Shown{"common/GCMDKeywords.xml", 0, ZORACAT_SEVERITY_NOTE, shown[2].message}));
    // The missing category and the bad alias make two; the note about the keyword file is in
    // neither the error nor the warning total.
    EXPECT_EQ(totals.errors, 2u);
    EXPECT_EQ(totals.warnings, 0u);
    EXPECT_EQ(totals.files, 2u);
    // The files read: not the keyword file, which is absent.
    EXPECT_EQ(totals.filesRead, (std::vector<std::string>{"common/product.xml", "common/product_alias.json"}));
}

TEST(CheckRoot, TheCallersUnitsTestAnswersEachTextOnce) {
    TempDir root;
    root.write("common/product.xml", unitsCatalogue);
    CountingUnits units;
    std::vector<Shown> shown = check(root.path().c_str(), &units.test);
    // Two pairs use "m" but it is asked once, and "dimensionless" is not passed to the callback at
    // all. Comparing the whole map shows both.
    EXPECT_EQ(units.asked, (std::map<std::string, int>{{"m", 1}, {"furlongs per fortnight", 1}}));
    ASSERT_FALSE(shown.empty());
    // The name in the message is the third field of the units test, here "TESTUNITS".
    EXPECT_EQ(shown[0], (Shown{"common/product.xml", 7, ZORACAT_SEVERITY_WARNING,
                               "product \"b\": units \"furlongs per fortnight\" do not parse as TESTUNITS units"}));
    for (const Shown &finding : shown)
        EXPECT_EQ(finding.message.find("units not checked"), std::string::npos) << finding.message;

    // A test that cannot tell is asked no more, and the findings say so once.
    int asked = 0;
    // The comma expression first counts the call through the context and then returns -1, the
    // answer for a test that cannot tell. The null name is deliberate input too: the message then
    // says "the units test's" in its place.
    zoracat_units_test noDatabase{[](const char *, void *count) { return ++*static_cast<int *>(count), -1; },
                                  &asked, nullptr};
    int notes = 0;
    for (const Shown &finding : check(root.path().c_str(), &noDatabase)) {
        if (finding.message.find("units not checked") != std::string::npos) {
            notes++;
            EXPECT_EQ(finding, (Shown{"common/product.xml", 0, ZORACAT_SEVERITY_NOTE,
                                      "units not checked: the units test's finds no unit database"}));
        }
        // An answer of -1 must not be taken for "does not parse", even though the catalogue holds
        // "furlongs per fortnight".
        EXPECT_EQ(finding.message.find("do not parse"), std::string::npos);
    }
    EXPECT_EQ(notes, 1);
    // The catalogue has two texts to ask about, so a count of 1 shows that the first -1 ended the
    // asking.
    EXPECT_EQ(asked, 1);
}

TEST(CheckRoot, WithoutAUnitsTestTheFindingsSayOnceThatUnitsWereNotChecked) {
    std::vector<Shown> shown = check(sampleRoot.c_str(), nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (Shown{"common/product.xml", 0, ZORACAT_SEVERITY_NOTE,
                               "units not checked: no units test was given"}));
    // A units test whose function is null counts as none given, whatever its name, so the findings
    // must equal those of a null pointer.
    zoracat_units_test empty{nullptr, nullptr, "X"};
    EXPECT_EQ(check(sampleRoot.c_str(), &empty), shown);
    // The sample root is clean.
    CountingUnits units;
    // Accepts units that CountingUnits does not know, so that the sample catalogue's other units
    // bring no warnings and the result can be empty.
    units.answerForUnknown = 1;
    Totals totals{};
    EXPECT_EQ(check(sampleRoot.c_str(), &units.test, &totals), std::vector<Shown>{});
    EXPECT_EQ(totals.errors + totals.warnings, 0u);
    // Guards the empty result above: a check that read next to nothing would find nothing as well.
    EXPECT_GT(totals.files, 3u);
    EXPECT_EQ(totals.filesRead.size(), totals.files);
}

// Each catalogue finding names the pair it is about when it comes from that
// pair's own elements; a product's findings, shared by its pairs, and those
// of other files name none.
TEST(CheckRoot, FindingsNameThePairTheyAreAbout) {
    TempDir root;
    // Each defect is there for one expected finding. The algorithm "x" of "chl" and the product
    // "chl_x" both make a pair named "chl_x", so the later one can never be returned. No product
    // has units, so the check without a units test adds no note about them.
    root.write("common/product.xml", R"(<?xml version="1.0"?>
<products>
  <product name="chl"><category>T</category><colour>green</colour>
    <algorithm><description>C</description><colour>blue</colour></algorithm>
    <algorithm name="x"><description>C x</description></algorithm>
  </product>
  <product name="chl_x"><category>T</category>
    <algorithm><description>C x again</description></algorithm>
  </product>
  <product name="Rrs"><category>T</category><paramDesignator>visible</paramDesignator>
    <algorithm><description>R %s</description><range min="1" max="0"><validMin>0</validMin></range></algorithm>
  </product>
</products>
)");
    root.write("common/product_alias.json", R"({"a": {"name": "nothing", "prefix": "a", "suffix": ""}})");
    zoracat_check *found = nullptr;
    zoracat_error error{};
    ASSERT_EQ(zoracat_check_root(root.path().c_str(), nullptr, &found, &error), ZORACAT_OK) << error.message;
    std::unique_ptr<zoracat_check, void (*)(zoracat_check *)> owned(found, zoracat_check_free);
    // Keyed by message, so two findings with the same text would become one entry; the messages
    // this catalogue gives differ.
    std::map<std::string, std::string> pairOf; // message: the pair, "-" for none
    for (size_t i = 0; i < zoracat_check_count(found); i++) {
        const zoracat_finding *finding = zoracat_check_finding(found, i);
        // A null product means the finding is about no single pair. It is replaced before it
        // reaches the std::string, which cannot be built from null.
        pairOf[finding->message] = finding->product != nullptr ? finding->product : "-";
        EXPECT_EQ(finding->cf_problems, 0u) << finding->message;
    }
    // The first text of each row is the start of a message, not the whole, so the rest of the
    // wording may change without touching this table.
    const std::pair<const char *, const char *> expected[] = {
        {"\"colour\" in product \"chl\" is not read", "-"},
        {"\"colour\" in pair \"chl\" is not read", "chl"},
        {"pair \"chl_x\" is never returned", "chl_x"},
        {"the description of numbered pair \"Rrs_<wave>\"", "Rrs_<wave>"},
        {"range with \"min\" 1 above \"max\" 0", "Rrs_<wave>"},
        {"alias \"a\"", "-"},
        {"absent: getGCMDKeywords", "-"},
    };
    for (const auto &[start, pair] : expected) {
        // rfind with position 0 can match at the start alone, which makes it a prefix test. The
        // init capture makes a copy because C++17 does not let a lambda capture a structured
        // binding.
        auto at = std::find_if(pairOf.begin(), pairOf.end(),
                               [start = std::string(start)](const auto &entry) { return entry.first.rfind(start, 0) == 0; });
        ASSERT_NE(at, pairOf.end()) << start;
        EXPECT_EQ(at->second, pair) << at->first;
        // Taking the entry out means that two rows cannot match the same finding, and what is left
        // at the end is a finding no row foresaw.
        pairOf.erase(at);
    }
    EXPECT_EQ(pairOf, (std::map<std::string, std::string>{})); // no finding unaccounted for
}

// The CF rule over every pair, and for a numbered pair over each run of
// numbers that meets the same ranges (the product's and the algorithm's):
// a problem once per pair, at its line, with the numbers it holds for
// unless it holds for all; a product's problem at each of its pairs.
TEST(CheckRoot, TheCfRuleRunsOverEveryPairAndEveryRangeANumberMeets) {
    TempDir root;
    root.write("common/product.xml", R"(<?xml version="1.0"?>
<products>
  <product name="R"><category>T</category><paramDesignator>visible</paramDesignator><type>short</type>
    <range><validMin>0</validMin><validMax>1</validMax><scaleFactor>1e-4</scaleFactor></range>
    <range min="500" max="549"><scaleFactor>1e-5</scaleFactor></range>
    <range min="550" max="599"><scaleFactor>1e-5</scaleFactor></range>
    <range min="700" max="700"><scaleFactor>2e-5</scaleFactor></range>
    <algorithm><fillValue>-32768</fillValue><description>R %d</description></algorithm>
    <algorithm name="a"><fillValue>-1.5</fillValue><description>R a %d</description></algorithm>
  </product>
  <product name="n"><category>T</category><paramDesignator>band</paramDesignator><type>byte</type>
    <algorithm><description>n %d</description><range min="1" max="3"><validMax>200</validMax></range></algorithm>
  </product>
  <product name="fl"><category>T</category><type>ubyte</type><flag_values>1 2 3</flag_values><flag_meanings>a b</flag_meanings>
    <algorithm><description>F</description></algorithm>
    <algorithm name="b"><description>F b</description></algorithm>
  </product>
  <product name="s"><category>T</category><type>string</type>
    <algorithm><description>S</description><fillValue>1e99</fillValue></algorithm>
  </product>
  <product name="W"><category>T</category><paramDesignator>visible</paramDesignator><type>byte</type>
    <range min="400" max="499"><validMax>200</validMax></range><range min="725" max="800"><validMax>300</validMax></range>
    <algorithm><description>W %d</description></algorithm>
  </product>
</products>
)");
    // What Shown lacks for this test: the pair and the CF bit. Severity is left out because the
    // loop below requires a warning for each CF finding.
    struct CfFinding {
        int32_t line;
        std::string product;
        uint32_t bit;
        std::string message;
        bool operator==(const CfFinding &other) const {
            return line == other.line && product == other.product && bit == other.bit && message == other.message;
        }
    };
    zoracat_check *found = nullptr;
    zoracat_error error{};
    ASSERT_EQ(zoracat_check_root(root.path().c_str(), nullptr, &found, &error), ZORACAT_OK) << error.message;
    std::unique_ptr<zoracat_check, void (*)(zoracat_check *)> owned(found, zoracat_check_free);
    std::vector<CfFinding> cf;
    for (size_t i = 0; i < zoracat_check_count(found); i++) {
        const zoracat_finding *finding = zoracat_check_finding(found, i);
        // Other findings, such as the note about the absent keyword file, carry no CF bit and are
        // passed over.
        if (finding->cf_problems == 0)
            continue;
        EXPECT_EQ(finding->severity, ZORACAT_SEVERITY_WARNING) << finding->message;
        // Must stop the test here, since the next line builds a std::string from the pointer.
        ASSERT_NE(finding->product, nullptr) << finding->message;
        cf.push_back({finding->line, finding->product, finding->cf_problems, finding->message});
    }
    const std::string outsideShort = "outside short -32768..32767";
    // Order counts. The ranges 500 to 549 and 550 to 599 give the same result and are joined into
    // one run. The fill value -1.5 fails for all numbers, so its message names none. The second
    // range of "W" runs from 725 to 800, but 725 is the last number of the visible region, so the
    // message names 725 alone.
    const std::vector<CfFinding> expected = {
        {8, "R_<wave>", ZORACAT_CF_RANGE_NOT_STORABLE,
         "pair \"R_<wave>\" with numbers 500 to 599: valid range 0..1 packs to 0..1e+05, " + outsideShort},
        {8, "R_<wave>", ZORACAT_CF_RANGE_NOT_STORABLE,
         "pair \"R_<wave>\" with number 700: valid range 0..1 packs to 0..50000, " + outsideShort},
        {9, "R_<wave>_a", ZORACAT_CF_RANGE_NOT_STORABLE,
         "pair \"R_<wave>_a\" with numbers 500 to 599: valid range 0..1 packs to 0..1e+05, " + outsideShort},
        {9, "R_<wave>_a", ZORACAT_CF_RANGE_NOT_STORABLE,
         "pair \"R_<wave>_a\" with number 700: valid range 0..1 packs to 0..50000, " + outsideShort},
        {9, "R_<wave>_a", ZORACAT_CF_FILL_NOT_STORABLE,
         "pair \"R_<wave>_a\": fill value -1.5 is no whole number, as short needs"},
        {12, "n_<band>", ZORACAT_CF_RANGE_NOT_STORABLE,
         "pair \"n_<band>\" with numbers 1 to 3: valid maximum 200 is outside byte -128..127"},
        {15, "fl", ZORACAT_CF_FLAG_COUNT_MISMATCH, "pair \"fl\": 3 flag values but 2 flag meanings"},
        {16, "fl_b", ZORACAT_CF_FLAG_COUNT_MISMATCH, "pair \"fl_b\": 3 flag values but 2 flag meanings"},
        {23, "W_<wave>", ZORACAT_CF_RANGE_NOT_STORABLE,
         "pair \"W_<wave>\" with numbers 400 to 499: valid maximum 200 is outside byte -128..127"},
        {23, "W_<wave>", ZORACAT_CF_RANGE_NOT_STORABLE,
         "pair \"W_<wave>\" with number 725: valid maximum 300 is outside byte -128..127"},
    };
    // An ASSERT, because the loop indexes both lists with one counter.
    ASSERT_EQ(cf.size(), expected.size());
    for (size_t i = 0; i < cf.size(); i++)
        EXPECT_EQ(cf[i], expected[i]) << i << ": " << cf[i].line << " " << cf[i].message;
}

TEST(CheckRoot, RefusesWhatIsNoDataRoot) {
    // Its own address serves as a value that is not null, so a refusal that wrote even a null here
    // would show at the comparison below. It points to no check and must be neither read nor
    // freed.
    zoracat_check *found = reinterpret_cast<zoracat_check *>(&found); // must stay untouched
    zoracat_check *const untouched = found;
    zoracat_error error{};
    EXPECT_EQ(zoracat_check_root("", nullptr, &found, &error), ZORACAT_ERROR_ARGUMENT);
    // The root is good, so the refusal is due to the missing place for the result.
    EXPECT_EQ(zoracat_check_root(sampleRoot.c_str(), nullptr, nullptr, &error), ZORACAT_ERROR_ARGUMENT);
    TempDir scratch;
    std::string file = scratch.write("plain", "x");
    EXPECT_EQ(zoracat_check_root(file.c_str(), nullptr, &found, &error), ZORACAT_ERROR_FILE);
    // A file error names the path it is about.
    EXPECT_EQ(std::string(error.path), file);
    // The error argument may be null; the status is still returned.
    EXPECT_EQ(zoracat_check_root((scratch.path() + "/absent").c_str(), nullptr, &found, nullptr), ZORACAT_ERROR_FILE);
    // With no root given and the variable unset there is no root to fall back on, which is an
    // argument error and not a file error. This changes the environment of the whole test process.
    unsetenv("ZORADATAROOT");
    EXPECT_EQ(zoracat_check_root(nullptr, nullptr, &found, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(found, untouched);
    EXPECT_EQ(zoracat_check_count(nullptr), 0u);
    EXPECT_EQ(zoracat_check_finding(nullptr, 0), nullptr);
    EXPECT_EQ(zoracat_check_file(nullptr, 0), nullptr);
    // Starts at 9 so that the 0 must have been written by the call; the two null outputs are
    // simply left out.
    size_t errors = 9;
    zoracat_check_totals(nullptr, &errors, nullptr, nullptr);
    EXPECT_EQ(errors, 0u);
    zoracat_check_free(nullptr);
}

TEST(CheckRoot, ANullRootIsTheEnvironmentsDataRoot) {
    // The test needs this fixture to have put its path in ZORADATAROOT, since a null root with the
    // variable unset is refused.
    DataRoot root;
    root.write("common/product.xml", unitsCatalogue);
    CountingUnits units;
    // The two results can be equal because findings name files relative to the root, as in
    // "common/product.xml".
    EXPECT_EQ(check(nullptr, &units.test), check(root.path().c_str(), &units.test));
    // Without this, two checks that both found nothing would pass the comparison.
    EXPECT_FALSE(check(nullptr, &units.test).empty());
}

// The check keeps no state of its own: checks at once on many threads give
// what one check gives.
TEST(CheckRoot, ChecksRunAtOnceOnManyThreads) {
    TempDir root;
    root.write("common/product.xml", unitsCatalogue);
    // Taken before any thread starts, and then only read by them, so it needs no lock.
    const std::vector<Shown> alone = check(root.path().c_str(), nullptr);
    // Atomic because six threads may count into it at once.
    std::atomic<int> differing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; t++)
        threads.emplace_back([&] {
            // The lambda holds references to root, alone and differing, so these must outlive the
            // threads. With five rounds in each of six threads, 30 checks are compared.
            for (int i = 0; i < 5; i++)
                if (check(root.path().c_str(), nullptr) != alone)
                    differing++;
        });
    // The join must come before the count is read and before the locals go away; destroying a
    // thread that is still joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(differing.load(), 0);
}

} // namespace
