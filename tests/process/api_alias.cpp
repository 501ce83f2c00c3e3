// The alias map of one sensor: which files a load reads, how later files
// override earlier ones, when the map is reloaded, and what happens to files
// that are not in the alias form.
#include "support.h"
#include "zoracat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::DataRoot;

// One alias entry of a file, as JSON text.
std::string entry(const std::string &alias, const std::string &name, const std::string &prefix = "",
                  const std::string &suffix = "") {
    return "\"" + alias + "\": {\"name\": \"" + name + "\", \"prefix\": \"" + prefix + "\", \"suffix\": \"" + suffix +
           "\"}";
}

std::string aliasFile(const std::vector<std::string> &entries) {
    std::string text = "{";
    for (const std::string &e : entries)
        text += (text.size() > 1 ? ",\n  " : "\n  ") + e;
    return text + "\n}\n";
}

// What name resolves to for the sensor: "name|prefix|suffix", or "(none)".
// A lookup that fails must leave the caller's alias exactly as it was.
std::string resolve(const std::string &name, int32_t sensorId) {
    ProductAlias alias{"untouched name", "untouched prefix", "untouched suffix"};
    if (!findProductAlias(name, sensorId, alias)) {
        EXPECT_EQ(alias.name, "untouched name");
        EXPECT_EQ(alias.prefix, "untouched prefix");
        EXPECT_EQ(alias.suffix, "untouched suffix");
        return "(none)";
    }
    return alias.name + "|" + alias.prefix + "|" + alias.suffix;
}

// Runs action and returns what it printed on standard error, where the
// alias loader reports faulty files.
template <typename Action> std::string stderrOf(Action action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

TEST(ProductAlias, WithoutAliasFilesNothingIsAnAlias) {
    DataRoot root;
    std::string output = stderrOf([] {
        for (int32_t sensorId : {7, 0, ZORACAT_SENSOR_COUNT, 7})
            EXPECT_EQ(resolve("chl", sensorId), "(none)") << sensorId;
    });
    EXPECT_EQ(output, "");

    unsetenv("ZORADATAROOT");
    output = stderrOf([] { EXPECT_EQ(resolve("chl", 6), "(none)"); });
    EXPECT_EQ(output, "");
}

TEST(ProductAlias, ALoadReadsTheSharedSensorAndSubsensorFiles) {
    DataRoot root;
    const char *places[] = {"common", "modis", "modis/aqua", "modis/terra", "seawifs", "viirs", "viirs/j1", "."};
    for (const char *place : places)
        root.write(std::string(place) + "/product_alias.json",
                   aliasFile({entry(std::string("from ") + place, place)}));
    struct Case {
        int32_t sensorId;
        const char *found; // the places whose aliases the sensor sees
    } cases[] = {
        {-1, ""}, // the recorded sensor ID before any load: nothing is read
        {7, "common modis modis/aqua"},
        {0, "common seawifs"},
        {6, "common modis modis/terra"},
        {25, "common viirs viirs/j1"},
        {37, "common viirs"}, // a sensor without subsensor
        {-1, "common"},       // outside the sensor table once a load has been made
        {ZORACAT_SENSOR_COUNT, "common"},
        {-5, "common"},
        {7, "common modis modis/aqua"},
    };
    for (const Case &c : cases) {
        std::string found;
        std::string output = stderrOf([&] {
            for (const char *place : places)
                if (resolve(std::string("from ") + place, c.sensorId) == std::string(place) + "||")
                    found += (found.empty() ? "" : " ") + std::string(place);
        });
        EXPECT_EQ(found, c.found) << "sensor " << c.sensorId;
        EXPECT_EQ(output, "") << "sensor " << c.sensorId;
    }
}

TEST(ProductAlias, LaterFilesReplaceWholeEntries) {
    DataRoot root;
    root.write("common/product_alias.json",
               aliasFile({entry("chl", "chlor_a", "chl_", "_oc"), entry("aot", "aot_869", "aot_", "_x")}));
    root.write("modis/product_alias.json", aliasFile({entry("chl", "chlor_a_modis")}));
    root.write("modis/aqua/product_alias.json", aliasFile({entry("aot", "aot_aqua", "a", "b")}));
    struct Case {
        int32_t sensorId;
        const char *chl, *aot;
    } cases[] = {
        {0, "chlor_a|chl_|_oc", "aot_869|aot_|_x"},
        {6, "chlor_a_modis||", "aot_869|aot_|_x"},
        {7, "chlor_a_modis||", "aot_aqua|a|b"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(resolve("chl", c.sensorId), c.chl) << c.sensorId;
        EXPECT_EQ(resolve("aot", c.sensorId), c.aot) << c.sensorId;
    }
}

TEST(ProductAlias, AliasNamesMatchByteForByte) {
    DataRoot root;
    root.write("common/product_alias.json",
               "{\n"
               "  \"chl\": {\"name\": \"chlor_a\", \"prefix\": \"chl_\", \"suffix\": \"\", \"units\": \"mg\"},\n"
               "  \"twice\": {\"name\": \"first\", \"prefix\": \"\", \"suffix\": \"\"},\n"
               "  \"twice\": {\"name\": \"second\", \"prefix\": \"p\", \"suffix\": \"s\"},\n"
               "  \"\": {\"name\": \"empty alias\", \"prefix\": \"\", \"suffix\": \"\"},\n"
               "  \"cut\\u0000tail\": {\"name\": \"Rrs\\u0000_443\", \"prefix\": \"R\", \"suffix\": \"\\u0000x\"}\n"
               "}\n");
    struct Case {
        const char *name, *resolved;
    } cases[] = {
        {"chl", "chlor_a|chl_|"}, {"CHL", "(none)"},  {"chl ", "(none)"},       {"ch", "(none)"},
        {"twice", "second|p|s"},  {"", "empty alias||"}, {"cut", "Rrs|R|"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolve(c.name, 7), c.resolved) << '"' << c.name << '"';
    EXPECT_EQ(resolve(std::string("cut\0tail", 8), 7), "(none)");
}

TEST(ProductAlias, TheMapIsReloadedOnlyWhenTheSensorIdChanges) {
    DataRoot root;
    auto share = [&](const char *name) { root.write("common/product_alias.json", aliasFile({entry("chl", name)})); };
    share("first");
    root.write("seawifs/product_alias.json", aliasFile({entry("sw", "seawifs only")}));
    EXPECT_EQ(resolve("sw", 0), "seawifs only||");
    EXPECT_EQ(resolve("chl", 7), "first||");
    share("second");
    EXPECT_EQ(resolve("chl", 7), "first||"); // same sensor: the files are not read again
    EXPECT_EQ(resolve("chl", 6), "second||"); // another sensor ID, though the same sensor directory
    share("third");
    EXPECT_EQ(resolve("chl", 6), "second||");
    initProductAliasMap(6);
    EXPECT_EQ(resolve("chl", 6), "second||");
    initProductAliasMap(7);
    EXPECT_EQ(resolve("chl", 7), "third||");
    EXPECT_EQ(resolve("sw", 7), "(none)"); // the first sensor's own entries are gone
}

TEST(ProductAlias, ReadingAFileIntoTheCallersMap) {
    DataRoot root;
    root.write("mine.json", aliasFile({entry("a", "new a", "p", "s"), entry("b", "b")}));
    std::map<std::string, ProductAlias> map;
    map["a"] = ProductAlias{"old a", "old", "old"};
    map["kept"] = ProductAlias{"kept", "k", "k"};
    readProductAliasFile("$ZORADATAROOT/mine.json", map);
    readProductAliasFile("$ZORADATAROOT/missing.json", map);
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map["a"].name, "new a");
    EXPECT_EQ(map["a"].prefix, "p");
    EXPECT_EQ(map["kept"].name, "kept");

    std::map<std::string, ProductAlias> plain;
    readProductAliasFile(root.file("mine.json"), plain);
    EXPECT_EQ(plain.size(), 2u);
    EXPECT_EQ(resolve("a", 7), "(none)"); // the library's own map is another one
}

TEST(ProductAlias, AFaultyFileIsReportedOnceAndTheLoadGoesOn) {
    DataRoot root;
    root.write("common/product_alias.json", aliasFile({entry("shared", "from common")}));
    root.write("modis/aqua/product_alias.json", aliasFile({entry("aqua", "from aqua")}));
    const std::string good = entry("good", "fine", "g_");
    struct Case {
        std::string sensorFile, message;
        bool goodFound;
    } cases[] = {
        {"", "line 1, column 1: The document is empty. (file ignored)", false},
        {"{" + good + ",\n  \"bad\" 1}", "line 2, column 9: Missing a colon after a name of object member. (file ignored)",
         false},
        {"\xef\xbb\xbf{" + good + "}", "line 1, column 1: Invalid value. (file ignored)", false},
        {"[{" + good + "}]", "the top-level value is not an object (file ignored)", false},
        {"{\"number\": 1, " + good + "}", "entry \"number\": the value is not an object (1 entry skipped)", true},
        {"{\"noSuffix\": {\"name\": \"n\", \"prefix\": \"\"}, " + good + ", \"list\": [], \"suffix\": "
         "{\"name\": \"n\", \"prefix\": \"\", \"suffix\": 0}}",
         "entry \"noSuffix\": \"suffix\" is missing (3 entries skipped)", true},
    };
    for (const Case &c : cases) {
        initProductAliasMap(ZORACAT_SENSOR_COUNT); // another sensor ID, so that the next lookup loads again
        std::string path = root.write("modis/product_alias.json", c.sensorFile);
        std::string output = stderrOf([&] {
            EXPECT_EQ(resolve("good", 7), c.goodFound ? "fine|g_|" : "(none)") << c.sensorFile;
            EXPECT_EQ(resolve("shared", 7), "from common||") << c.sensorFile;
            EXPECT_EQ(resolve("aqua", 7), "from aqua||") << c.sensorFile;
            EXPECT_EQ(resolve("bad", 7), "(none)") << c.sensorFile;
            EXPECT_EQ(resolve("noSuffix", 7), "(none)") << c.sensorFile;
        });
        EXPECT_EQ(output, "-E- productAlias.cpp: alias file " + path + ": " + c.message + "\n") << c.sensorFile;
    }
}

// Run unprivileged, so that a missing read permission counts.  A file that
// fails the read test (no permission, a symbolic link loop) is skipped
// silently; one that passes it but is no regular file or is too large is
// reported with its real reason and skipped, never read (a FIFO never
// hangs the load).  The other files of the load are read either way.
TEST(ProductAliasDeathTest, AFileThatCannotBeReadIsSkipped) {
    for (const testsupport::UnreadableKind &kind : testsupport::unreadableKinds()) {
        DataRoot root;
        root.openToOthers();
        root.write("common/product_alias.json", aliasFile({entry("shared", "from common")}));
        std::string path = root.write("modis/product_alias.json", aliasFile({entry("modis", "from modis")}));
        testsupport::makeUnreadable(path, kind.kind);
        bool silent = std::string(kind.kind) == "no read permission" || std::string(kind.kind) == "symbolic link loop";
        EXPECT_EXIT(
            {
                testsupport::becomeUnprivileged();
                bool resolved = resolve("shared", 7) == "from common||" && resolve("modis", 7) == "(none)";
                exit(resolved ? 0 : 2);
            },
            ::testing::ExitedWithCode(0),
            silent ? std::string("^$")
                   : testsupport::exactly("-E- productAlias.cpp: alias file " + path + ": " + kind.reason +
                                          " (file ignored)\n"))
            << kind.kind;
    }
}

TEST(ProductAlias, APathTooLongForTheBufferIsSkippedNotCut) {
    // A data root of 4067 characters: the shared path (26 more) and the sensor
    // path (25 more) fit the 4096-byte buffer, the subsensor path (30 more)
    // does not.  A file stands where the cut subsensor path would lead.
    DataRoot base;
    std::string dataRoot = base.path();
    while (dataRoot.size() < 4067) {
        std::size_t wanted = 4067 - dataRoot.size() - 1;
        dataRoot += "/" + std::string(std::min<std::size_t>(wanted, 200), 'd');
    }
    ASSERT_EQ(dataRoot.size(), 4067u);
    setenv("ZORADATAROOT", dataRoot.c_str(), 1);
    auto write = [&](const std::string &path, const std::string &text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
        ASSERT_EQ(access(path.c_str(), R_OK), 0) << path.size();
    };
    write(dataRoot + "/common/product_alias.json", aliasFile({entry("shared", "from common")}));
    write(dataRoot + "/modis/product_alias.json", aliasFile({entry("modis", "from modis")}));
    std::string cut = (dataRoot + "/modis/aqua/product_alias.json").substr(0, 4095);
    write(cut, aliasFile({entry("cut", "from a cut path")}));
    std::string output = stderrOf([] {
        EXPECT_EQ(resolve("shared", 7), "from common||");
        EXPECT_EQ(resolve("modis", 7), "from modis||");
        EXPECT_EQ(resolve("cut", 7), "(none)");
    });
    EXPECT_EQ(output, "");
}

} // namespace
