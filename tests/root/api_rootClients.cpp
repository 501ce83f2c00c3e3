// The calls for clients: text escaped through the exported call, and error
// messages of the handle interface that are safe to show as they stand.
#include "recordSupport.h"
#include "support.h"
#include "zoracat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using testsupport::Record;
using testsupport::Root;
using testsupport::TempDir;

namespace {

// The tests open a data root through the handle interface and compare what clients would show:
// escaped texts, suggested names, visited names with their records, and listings of aliases, files
// and fields. The helpers openSample(), suggested(), escaped() and visit() wrap the C calls, check
// their status and copy the results into C++ strings, so that a test can compare whole lists.
// Several outputs start with a value the call would not give, to show that it was really written.
// Most tests read the sample root; those that need a special catalogue or an unreadable file write
// their own.
const std::string sampleRoot = ZORACAT_SAMPLE_ROOT;
// Sensor ids as the handle calls take them. The tests also use -1, for which no sensor's alias
// files are read, and 99, which is refused.
constexpr int32_t seawifs = 0, modist = 6, modisa = 7;

// Reports a failed open but still returns, so each caller asserts on the result before using it.
Root openSample() {
    zoracat_error error{};
    Root root(zoracat_open(sampleRoot.c_str(), &error));
    EXPECT_NE(root, nullptr) << error.message;
    return root;
}

// max may be at most 8, the size of the array below.
std::vector<std::string> suggested(zoracat_root *root, const char *name, int32_t sensorId, size_t max = 3) {
    const char *texts[8];
    // Starts above any count allowed here, so a call that leaves it alone fails the check against
    // max.
    size_t count = 99;
    zoracat_error error{};
    EXPECT_EQ(zoracat_product_suggestions(root, name, sensorId, texts, max, &count, &error), ZORACAT_OK)
        << error.message;
    EXPECT_LE(count, max);
    // The smaller of count and max keeps the copy inside what the call was told to fill, even when
    // the check above has failed.
    return std::vector<std::string>(texts, texts + std::min(count, max));
}

// For texts whose escaped form is shorter than 256 bytes. The call returns the length of the whole
// form without the terminator, so a length below the buffer size means that nothing was cut.
std::string escaped(const std::string &text, zoracat_text_form form) {
    char out[256];
    size_t length = zoracat_escape_text(text.data(), text.size(), form, out, sizeof out);
    EXPECT_LT(length, sizeof out);
    return std::string(out, length);
}

TEST(ClientText, EachFormOfTheEscapeCall) {
    // The length 10 is given because the text ends in a NUL byte that belongs to it. The bytes are
    // a letter, a quote, ESC, U+0085 (a control), U+202E (a reading-order mark), 0xFF, which no
    // UTF-8 text contains, and NUL.
    const std::string text = std::string("a\"\x1b\xc2\x85\xe2\x80\xae\xff\0", 10);
    // The line form leaves the quote and the bad byte as they are and makes controls and the
    // reading-order mark visible.
    EXPECT_EQ(escaped(text, ZORACAT_TEXT_LINE), "a\"\\x1b\\u0085\\u202e\xff\\x00");
    // The quoted form adds the outer quotes, escapes the inner one and writes ESC and NUL with
    // four digits; the bad byte still passes through.
    EXPECT_EQ(escaped(text, ZORACAT_TEXT_QUOTED), "\"a\\\"\\u001b\\u0085\\u202e\xff\\u0000\"");
    // The JSON form keeps U+0085 and U+202E, which JSON allows in a string, and turns the bad byte
    // into U+FFFD, the bytes ef bf bd, so that the result is valid UTF-8.
    EXPECT_EQ(escaped(text, ZORACAT_TEXT_JSON), "\"a\\\"\\u001B\xc2\x85\xe2\x80\xae\xef\xbf\xbd\\u0000\"");
    // The markup form escapes controls as the line form does but uses an entity for the quote and
    // U+FFFD for the bad byte.
    EXPECT_EQ(escaped(text, ZORACAT_TEXT_MARKUP), "a&quot;\\x1b\\u0085\\u202e\xef\xbf\xbd\\x00");
    EXPECT_EQ(escaped("<b>&'", ZORACAT_TEXT_MARKUP), "&lt;b&gt;&amp;&#39;");
}

TEST(ClientText, WhetherATextIsUtf8) {
    // Holds sequences of one, two, three and four bytes. The reading-order mark among them is
    // valid UTF-8, however it may look when shown.
    const char *good = "Rrs_443 \xc3\xa9\xe2\x80\xae\xf0\x9f\x8c\x8a";
    EXPECT_EQ(zoracat_is_utf8(good, std::strlen(good)), 1);
    // In order: a lone continuation byte, an overlong form of "/", the surrogate U+D800, a
    // sequence cut short, a code point above U+10FFFF, and a byte that UTF-8 never uses.
    for (const char *bad : {"\x85", "\xc0\xaf", "\xed\xa0\x80", "\xe2\x80", "\xf4\x90\x80\x80", "\xff"})
        EXPECT_EQ(zoracat_is_utf8(bad, std::strlen(bad)), 0) << bad;
    // Null with length 0 is the empty text and valid; null with a length cannot be read and is
    // not.
    EXPECT_EQ(zoracat_is_utf8(nullptr, 0), 1);
    EXPECT_EQ(zoracat_is_utf8(nullptr, 1), 0);
}

TEST(ClientText, TheEscapeCallRefusesWhatItCannotRead) {
    // Filled with marks so that the empty string seen afterwards must come from the call, which
    // ends the buffer even when it refuses.
    char out[8] = "#######";
    EXPECT_EQ(zoracat_escape_text(nullptr, 3, ZORACAT_TEXT_LINE, out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    // Filled again, since the call before has left the buffer empty.
    std::strcpy(out, "#######");
    EXPECT_EQ(zoracat_escape_text("a", 1, static_cast<zoracat_text_form>(7), out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    // Null with length 0 is no refusal but an empty text, and its JSON form is the two quotes,
    // hence length 2.
    EXPECT_EQ(zoracat_escape_text(nullptr, 0, ZORACAT_TEXT_JSON, out, sizeof out), 2u);
    EXPECT_STREQ(out, "\"\"");
    // With no buffer the call returns the length the form would need: a newline becomes a
    // backslash and an "n".
    EXPECT_EQ(zoracat_escape_text("\n", 1, ZORACAT_TEXT_LINE, nullptr, 0), 2u); // only measured
}

// A message that echoes a name holds the name escaped as a line, so that
// every control and reading-order mark in it is visible, and stays one line.
TEST(ClientText, ErrorMessagesShowTheNamesTheyEchoEscaped) {
    Root root = openSample();
    ASSERT_NE(root, nullptr);
    Record record;
    zoracat_error error{};
    // The name carries a newline, ESC, U+0085 and U+2067, and must not be found, since the message
    // under test is the one for an unknown name.
    ASSERT_EQ(zoracat_find_product(root.get(), "chl\n\x1b\xc2\x85\xe2\x81\xa7_a", seawifs, record.info, &error),
              ZORACAT_NOT_FOUND);
    // Searches for the escaped name inside the message, which leaves the words around it free.
    EXPECT_NE(std::strstr(error.message, "chl\\n\\x1b\\u0085\\u2067_a"), nullptr) << error.message;
}

// The names a sensor can ask for and its aliases, nearest number first; the
// walk's names where the sensor's bands cannot be read.
TEST(ClientSuggestions, TheClosestNamesASensorCanAskFor) {
    Root root = openSample();
    ASSERT_NE(root, nullptr);
    using Names = std::vector<std::string>;
    // The numbers lie 2, 21 and 47 away from 490.
    EXPECT_EQ(suggested(root.get(), "Kd_490", modisa), (Names{"Kd_488", "Kd_469", "Kd_443"}));
    // A smaller max gives the head of the same list, and 0 gives an empty list with status OK.
    EXPECT_EQ(suggested(root.get(), "Kd_490", modisa, 1), Names{"Kd_488"});
    EXPECT_EQ(suggested(root.get(), "Kd_490", modisa, 0), Names{});
    // The distances are 1 for 443, 25 for 469 and 32 for 412, so a number below and one above may
    // stand side by side.
    EXPECT_EQ(suggested(root.get(), "Rrs_444", modisa), (Names{"Rrs_443", "Rrs_469", "Rrs_412"}));
    EXPECT_EQ(suggested(root.get(), "chlorophyl", seawifs), Names{"chlorophyll"}); // an alias
    // A name that differs in case alone is close enough to be suggested, though it is not what the
    // lookup was asked for.
    EXPECT_EQ(suggested(root.get(), "CHLOR_A", seawifs), Names{"chlor_a"});
    // A name the lookup finds is answered, never with itself.
    for (const std::string &name : suggested(root.get(), "Rrs_443", seawifs))
        EXPECT_NE(name, "Rrs_443");
    // A mistyped placeholder is matched against template names; sensor -1 on the next line gives
    // the same answer.
    EXPECT_EQ(suggested(root.get(), "Rrs_<wav>", modist), (Names{"Rrs_<wave>", "rhos_<wave>"}));
    EXPECT_EQ(suggested(root.get(), "Rrs_<wav>", -1), (Names{"Rrs_<wave>", "rhos_<wave>"}));
    // A very long name is no error: it is close to nothing and gives an empty list.
    EXPECT_EQ(suggested(root.get(), std::string(100000, 'x').c_str(), modisa), Names{});
}

TEST(ClientSuggestions, ArgumentsThatAreMissing) {
    Root root = openSample();
    ASSERT_NE(root, nullptr);
    const char *texts[1];
    size_t count = 0;
    zoracat_error error{};
    // This call and the next three each leave out one argument: the root, the name, the result
    // array and the count.
    EXPECT_EQ(zoracat_product_suggestions(nullptr, "a", 0, texts, 1, &count, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(zoracat_product_suggestions(root.get(), nullptr, 0, texts, 1, &count, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(zoracat_product_suggestions(root.get(), "a", 0, nullptr, 1, &count, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(zoracat_product_suggestions(root.get(), "a", 0, texts, 1, nullptr, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(error.status, ZORACAT_ERROR_ARGUMENT);
    // The array may be null when max is 0, since there is nothing to write.
    EXPECT_EQ(zoracat_product_suggestions(root.get(), "a", 0, nullptr, 0, &count, &error), ZORACAT_OK);
    EXPECT_EQ(count, 0u);
}

// The positions of the closest candidates; NULL texts stand for nothing.
TEST(ClientSuggestions, TheClosestOfTheCallersCandidates) {
    // "viirsj3" differs from the name asked for in case alone and comes first; "VIIRSJ2" and
    // "VIIRSJ1" follow, then "VIIRSN". The null at position 1 is passed over but keeps its place,
    // so the results index this array as it stands.
    const char *const candidates[] = {"VIIRSN", nullptr, "VIIRSJ1", "VIIRSJ2", "viirsj3", "MODISA"};
    // 9 is no position in the candidates, so a slot the call did not fill would show.
    size_t closest[4] = {9, 9, 9, 9};
    ASSERT_EQ(zoracat_closest_names("VIIRSJ3", candidates, 6, closest, 4), 4u);
    EXPECT_EQ(std::vector<size_t>(closest, closest + 4), (std::vector<size_t>{4, 3, 2, 0}));
    // No room for results, no name, no candidates or no result array each give 0 rather than an
    // error status.
    EXPECT_EQ(zoracat_closest_names("VIIRSJ3", candidates, 6, closest, 0), 0u);
    EXPECT_EQ(zoracat_closest_names(nullptr, candidates, 6, closest, 4), 0u);
    EXPECT_EQ(zoracat_closest_names("VIIRSJ3", nullptr, 6, closest, 4), 0u);
    EXPECT_EQ(zoracat_closest_names("VIIRSJ3", candidates, 6, nullptr, 4), 0u);
    EXPECT_EQ(zoracat_closest_names("VIIRSJ3", nullptr, 0, nullptr, 0), 0u);
}

// What a visit of the names gives, one entry a name.
struct Visited {
    // Copies, so that an entry can be read after the callback that delivered it has returned.
    std::string name, description, prefix, designator;
    int32_t number;
    int isTemplate;
};

// Names come in the order the library visits them. stopAfter is tested after an entry is stored,
// so 0 would still give one entry; the default lets the visit run to its end.
std::vector<Visited> visit(zoracat_root *root, int32_t sensorId, int withNumbers, size_t stopAfter = SIZE_MAX) {
    struct Context {
        std::vector<Visited> seen;
        size_t stopAfter;
    } context{{}, stopAfter};
    // Captures nothing, so that it converts to the C function pointer the call takes; the list and
    // the limit reach it through the opaque pointer instead.
    auto each = [](const char *name, const productInfo_str *record, int isTemplate, void *opaque) {
        auto &into = *static_cast<Context *>(opaque);
        // A null description or prefix is stored as empty text, because a std::string cannot be
        // built from null.
        into.seen.push_back({name, record->description ? record->description : "", record->prefix ? record->prefix : "",
                             record->paramDesignator, record->prod_ix, isTemplate});
        // A result other than 0 asks the library to stop the visit.
        return into.seen.size() >= into.stopAfter ? 1 : 0;
    };
    zoracat_error error{};
    EXPECT_EQ(zoracat_visit_products(root, sensorId, withNumbers, each, &context, &error), ZORACAT_OK) << error.message;
    return context.seen;
}

// Each name comes with the record the lookup gives it; a template with its
// first pair read without a number.
TEST(ClientListing, EachNameWithTheRecordTheLookupGives) {
    Root root = openSample();
    ASSERT_NE(root, nullptr);
    const char *const *names = nullptr;
    size_t count = 0;
    // The list of names is the yardstick: the visit must give the same names in the same order,
    // one entry for each.
    ASSERT_EQ(zoracat_product_names(root.get(), modisa, &names, &count, nullptr), ZORACAT_OK);
    std::vector<Visited> visited = visit(root.get(), modisa, 1);
    // An ASSERT, because the loop uses one index for both lists.
    ASSERT_EQ(visited.size(), count);
    size_t templates = 0;
    for (size_t i = 0; i < count; i++) {
        // Adds the name to any failure reported in this round of the loop.
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(visited[i].name, names[i]);
        Record found;
        if (visited[i].isTemplate) {
            templates++;
            // A template stands for many numbers, so its record has -1. It is not looked up, and
            // the comparisons below are skipped for it.
            EXPECT_EQ(visited[i].number, -1);
            continue;
        }
        ASSERT_EQ(zoracat_find_product(root.get(), names[i], modisa, found.info, nullptr), ZORACAT_OK);
        EXPECT_EQ(visited[i].number, found->prod_ix);
        EXPECT_EQ(visited[i].description, found->description);
        EXPECT_EQ(visited[i].prefix, found->prefix); // an alias's, where one applies
    }
    // Makes sure that the template branch above has run at least once.
    EXPECT_GT(templates, 0u);
    // Without numbers: each pair's record read without one.
    std::vector<Visited> plain = visit(root.get(), modisa, 0);
    ASSERT_EQ(plain.size(), count);
    for (const Visited &entry : plain)
        EXPECT_EQ(entry.number, -1) << entry.name;
    // With stopAfter 2 the callback returns 1 on the second name, and no third one may follow.
    EXPECT_EQ(visit(root.get(), modisa, 1, 2).size(), 2u); // the visit stops when asked
    zoracat_error error{};
    EXPECT_EQ(zoracat_visit_products(root.get(), modisa, 1, nullptr, nullptr, &error), ZORACAT_ERROR_ARGUMENT);
    // The callback is valid here, so the refusal is due to sensor 99.
    EXPECT_EQ(zoracat_visit_products(root.get(), 99, 1, [](const char *, const productInfo_str *, int, void *) { return 0; },
                                     nullptr, &error),
              ZORACAT_ERROR_ARGUMENT);
}

// A name an earlier pair takes is listed once, with that pair's record (y2
// has only names that y has); an alias that names a wavelength name's text
// gives the alias's target, and leaves the name out when it has none.
TEST(ClientListing, ANameAnEarlierPairTakesComesWithThatPair) {
    TempDir dir;
    // Both "x" products use the prefix "x_", and "y" and "y2" share "y_", so their numbered names
    // collide. The descriptions differ, which shows whose record each name came with.
    dir.write("common/product.xml", R"(<?xml version="1.0"?>
<products>
  <product name="x"><paramDesignator>band</paramDesignator><category>c</category>
    <algorithm><prefix>x_</prefix><description>Band %d</description></algorithm></product>
  <product name="x"><paramDesignator>visible</paramDesignator><category>c</category>
    <algorithm><prefix>x_</prefix><description>Wave %d</description></algorithm></product>
  <product name="y"><paramDesignator>visible</paramDesignator><category>c</category>
    <algorithm><prefix>y_</prefix><description>Y %d</description></algorithm></product>
  <product name="y2"><paramDesignator>visible</paramDesignator><category>c</category>
    <algorithm><prefix>y_</prefix><description>Y2 %d</description></algorithm></product>
  <product name="z"><category>c</category><algorithm><description>Z</description></algorithm></product>
</products>
)");
    // "y_443" leads to the product "z", which exists, and "y_412" to one the catalogue does not
    // have.
    dir.write("common/product_alias.json", R"({"y_443": {"name": "z", "prefix": "zz", "suffix": ""},
                                               "y_412": {"name": "nothing", "prefix": "n", "suffix": ""}})");
    // Two bands, 412 and 443, are all the wavelengths the numbered names can be made from.
    dir.write("seawifs/zelta_sensor_info.dat", "Nbands = 2\nLambda(1) = 412\nLambda(2) = 443\n");
    Root root(zoracat_open(dir.path().c_str(), nullptr));
    ASSERT_NE(root, nullptr);
    std::vector<Visited> visited = visit(root.get(), seawifs, 1);
    std::vector<std::string> shown;
    for (const Visited &entry : visited)
        shown.push_back(entry.name + " " + entry.designator + " " + std::to_string(entry.number) + " " +
                        entry.prefix + " " + entry.description + (entry.isTemplate ? " (template)" : ""));
    // The band pair of "x" gives its template and takes "x_412" and "x_443", so no "Wave" record
    // appears. "y_443" shows the record of "z" with the alias's prefix "zz" and no number, "y_412"
    // is left out, and "y2" adds nothing.
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "x_<band> band -1 x_ Band -1 (template)",
                         "x_412 band 412 x_ Band 412",
                         "x_443 band 443 x_ Band 443",
                         "y_443 none -1 zz Z",
                         "z none -1 z Z",
                     }));
}

// What a root holds, as listings show it.
TEST(ClientListing, AliasesSuitesRegionsAndRecordTexts) {
    Root root = openSample();
    ASSERT_NE(root, nullptr);
    const zoracat_alias *aliases = nullptr;
    size_t count = 0;
    ASSERT_EQ(zoracat_sensor_aliases(root.get(), modisa, &aliases, &count, nullptr), ZORACAT_OK);
    // At least two aliases are needed for the order check below to compare anything.
    ASSERT_GT(count, 1u);
    for (size_t i = 1; i < count; i++)
        EXPECT_LT(std::string(aliases[i - 1].alias), aliases[i].alias); // in the byte order of their names
    auto chlorophyll = std::find_if(aliases, aliases + count,
                                    [](const zoracat_alias &a) { return std::string(a.alias) == "chlorophyll"; });
    // The search must have succeeded before the result is dereferenced; the end pointer refers to
    // no alias.
    ASSERT_NE(chlorophyll, aliases + count);
    EXPECT_STREQ(chlorophyll->fullName, "chlor_a");
    // An alias carries the full path of its file, while zoracat_data_file_name gives the path
    // within a root, so the two are joined here.
    EXPECT_EQ(std::string(chlorophyll->file), sampleRoot + "/" + zoracat_data_file_name(ZORACAT_FILE_SHARED_ALIASES));
    ASSERT_EQ(zoracat_sensor_aliases(root.get(), -1, &aliases, &count, nullptr), ZORACAT_OK);
    EXPECT_EQ(count, 0u); // -1 reads no file
    const char *const *files = nullptr;
    // Starts at 9, so that the 0 expected below must have been written.
    size_t fileCount = 0, problemCount = 9;
    const zoracat_alias_problem *problems = nullptr;
    ASSERT_EQ(zoracat_alias_files(root.get(), modisa, &files, &fileCount, &problems, &problemCount, nullptr),
              ZORACAT_OK);
    EXPECT_EQ(fileCount, 2u); // the shared file and modis/aqua's
    EXPECT_EQ(problemCount, 0u);

    const char *const *suites = nullptr;
    ASSERT_EQ(zoracat_keyword_suites(root.get(), &suites, &count, nullptr), ZORACAT_OK);
    // An ASSERT, because the next line reads the first suite.
    ASSERT_GT(count, 0u);
    EXPECT_STREQ(suites[0], "OC");

    int32_t lowest = 0, highest = 0;
    EXPECT_STREQ(zoracat_wavelength_region(1, &lowest, &highest), "visible");
    EXPECT_EQ(lowest, 400);
    EXPECT_EQ(highest, 725);
    // A number that names no region gives null, and both bounds may be left out.
    EXPECT_EQ(zoracat_wavelength_region(5, nullptr, nullptr), nullptr);
    EXPECT_STREQ(zoracat_data_file_name(ZORACAT_FILE_CATALOGUE), "common/product.xml");
    EXPECT_STREQ(zoracat_data_file_name(ZORACAT_FILE_KEYWORDS), "common/GCMDKeywords.xml");
    EXPECT_EQ(zoracat_data_file_name(static_cast<zoracat_data_file>(9)), nullptr);

    Record pair;
    ASSERT_EQ(zoracat_get_pair(root.get(), 0, pair.info, nullptr), ZORACAT_OK); // Rrs, read without a number
    EXPECT_EQ(zoracat_numbering(pair.info), 1);
    EXPECT_EQ(zoracat_numbering(nullptr), 0);
    char text[64];
    EXPECT_EQ(zoracat_template_name(pair.info, text, sizeof text), 10u);
    EXPECT_STREQ(text, "Rrs_<wave>");
    // Four bytes hold three characters and the terminator, so "Rrs" remains. Comparing the
    // returned 10 with the buffer size tells a caller that the name was cut.
    EXPECT_EQ(zoracat_template_name(pair.info, text, 4), 10u); // cut, the whole length returned
    EXPECT_STREQ(text, "Rrs");
    zoracat_description_template(pair.info, text, sizeof text);
    // The place of the number in the description shows the same placeholder as the template name.
    EXPECT_STREQ(text, "Remote sensing reflectance at <wave> nm");
    size_t fields = 0;
    // The number of fields is found by asking until null comes back, so a field added to the
    // record needs no change here.
    while (zoracat_record_field(fields) != nullptr)
        fields++;
    std::map<std::string, std::string> shown, cleared;
    // A record that nothing was read into, shown beside the real one to see how unset fields are
    // written.
    Record empty;
    for (size_t i = 0; i < fields; i++) {
        zoracat_field_text(pair.info, i, text, sizeof text);
        shown[zoracat_record_field(i)->name] = text;
        zoracat_field_text(empty.info, i, text, sizeof text);
        cleared[zoracat_record_field(i)->name] = text;
    }
    EXPECT_EQ(shown["prod_ix"], "-1");
    EXPECT_EQ(shown["validMax"], "0.1");
    EXPECT_EQ(cleared["standardName"], "(null)"); // as printProductInfo writes a NULL text
    EXPECT_EQ(cleared["validMax"], "3.40282e+38");
    // fields is one past the last index: the call returns 0 and leaves an empty text in the
    // buffer.
    EXPECT_EQ(zoracat_field_text(pair.info, fields, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
}

// An alias file that is there but cannot be read is skipped as if it were
// absent, and said: no file read, one problem at line 0 with the reason.
// Unprivileged, since root reads a file without read permission.
TEST(ClientListing, AnAliasFileThatCannotBeReadIsAProblemOfItsOwn) {
    for (const testsupport::UnreadableKind &kind : testsupport::unreadableKinds()) {
        // A new directory for each kind, so that what makes one file unreadable does not carry
        // over to the next.
        TempDir dir;
        dir.openToOthers();
        dir.write("common/product.xml", "<products><product name=\"chl\"><category>c</category>"
                                        "<algorithm><description>d</description></algorithm></product></products>");
        std::string shared = dir.write("common/product_alias.json", "{\"a\": {\"name\": \"chl\", \"prefix\": "
                                                                   "\"a\", \"suffix\": \"\"}}");
        std::string sensors = dir.write("modis/aqua/product_alias.json", "{}");
        // The child below runs without privileges and must still pass through these directories.
        // If it could not, the shared alias file would be out of reach too and the test would fail
        // for another reason. chmod sets the mode regardless of the umask.
        for (const char *directory : {"common", "modis", "modis/aqua"})
            chmod(dir.file(directory).c_str(), 0755);
        chmod(shared.c_str(), 0644);
        // Comes after the modes are set, so that of the two alias files just the sensor's is
        // unreadable.
        testsupport::makeUnreadable(sensors, kind.kind);
        // The statement runs in a child process, so giving up privileges there does not affect the
        // test program. Its result comes back as the exit code, 0 for what was expected. The
        // counts are compared before the first file and problem are read, so an empty list is not
        // indexed. The empty pattern accepts any output, and what the child prints helps to
        // explain a failure.
        EXPECT_EXIT(
            {
                testsupport::becomeUnprivileged();
                zoracat_root *root = zoracat_open(dir.path().c_str(), nullptr);
                const char *const *files = nullptr;
                size_t fileCount = 0;
                size_t problemCount = 0;
                const zoracat_alias_problem *problems = nullptr;
                zoracat_alias_files(root, modisa, &files, &fileCount, &problems, &problemCount, nullptr);
                const std::string said = std::string("cannot be read (") + kind.reason +
                                         "): the alias loader skips it as if it were absent";
                bool expected = fileCount == 1 && files[0] == shared && problemCount == 1 &&
                                problems[0].file == sensors && problems[0].line == 0 && problems[0].message == said;
                if (!expected)
                    fprintf(stderr, "%zu files, %zu problems: %s\n", fileCount, problemCount,
                            problemCount > 0 ? problems[0].message : "");
                zoracat_close(root);
                exit(expected ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << kind.kind;
    }
}

} // namespace
