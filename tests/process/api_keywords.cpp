// getGCMDKeywords: the keyword file under the data root, the result text's
// lifetime, and the failures that end the process.
#include "support.h"
#include "zoracat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::DataRoot;
using testsupport::exactly;

// Relative to the data root, for use with DataRoot's write and file.
const char keywordFile[] = "common/GCMDKeywords.xml";

// The suites cover two keywords, one keyword and none. The &gt; entities have to come back as
// plain > characters.
const char sampleKeywords[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<GCMDKeywords>\n"
                              "  <suite name=\"chlorophyll\">\n"
                              "    <keyword>EARTH SCIENCE &gt; OCEANS &gt; OCEAN CHEMISTRY &gt; CHLOROPHYLL</keyword>\n"
                              "    <keyword>EARTH SCIENCE &gt; BIOSPHERE &gt; PHYTOPLANKTON</keyword>\n"
                              "  </suite>\n"
                              "  <suite name=\"sst\"><keyword>SEA SURFACE TEMPERATURE</keyword></suite>\n"
                              "  <suite name=\"bare\"><comment>no keywords here</comment></suite>\n"
                              "</GCMDKeywords>\n";

TEST(GetGCMDKeywords, ReturnsTheSuitesKeywords) {
    DataRoot root;
    root.write(keywordFile, sampleKeywords);
    const char *chlorophyll = getGCMDKeywords("chlorophyll");
    ASSERT_NE(chlorophyll, nullptr);
    // Keywords are joined in file order with "; " between them and nothing after the last.
    EXPECT_STREQ(chlorophyll, "EARTH SCIENCE > OCEANS > OCEAN CHEMISTRY > CHLOROPHYLL; "
                              "EARTH SCIENCE > BIOSPHERE > PHYTOPLANKTON");
    // Suite names are compared with case, so this is a miss just like the unknown name below.
    EXPECT_EQ(getGCMDKeywords("Chlorophyll"), nullptr);
    EXPECT_EQ(getGCMDKeywords("missing"), nullptr);
}

TEST(GetGCMDKeywords, ResultTextIsReplacedOnlyByTheNextFoundSuite) {
    DataRoot root;
    root.write(keywordFile, sampleKeywords);
    const char *first = getGCMDKeywords("chlorophyll");
    ASSERT_NE(first, nullptr);
    // A copy is needed because the text behind the returned pointer belongs to the library and may
    // be replaced by a later call.
    std::string firstText = first;
    // This suite exists but holds no keyword, which gives NULL as a missing suite does, and must
    // leave the earlier text alone.
    EXPECT_EQ(getGCMDKeywords("bare"), nullptr);
    EXPECT_EQ(getGCMDKeywords("missing"), nullptr);
    // One side is a std::string, so this compares the characters and not the addresses.
    EXPECT_EQ(first, firstText);
    // A found suite replaces the stored text, so the earlier pointer must not be relied on after
    // this call.
    EXPECT_STREQ(getGCMDKeywords("sst"), "SEA SURFACE TEMPERATURE");
}

TEST(GetGCMDKeywords, ReadsTheFileOnEveryCall) {
    DataRoot root;
    root.write(keywordFile, sampleKeywords);
    EXPECT_STREQ(getGCMDKeywords("sst"), "SEA SURFACE TEMPERATURE");
    // Same root and same path, only new content. The keyword file is not kept in memory between
    // calls, whereas the product catalogue is loaded once.
    root.write(keywordFile, "<GCMDKeywords><suite name='sst'><keyword>changed</keyword></suite></GCMDKeywords>");
    EXPECT_STREQ(getGCMDKeywords("sst"), "changed");
}

TEST(GetGCMDKeywords, DataRootIsJoinedAsItStands) {
    DataRoot root;
    root.write(keywordFile, sampleKeywords);
    // The path now contains a double slash, which the file system treats as one, so the same file
    // is still found.
    setenv("ZORADATAROOT", (root.path() + "/").c_str(), 1);
    EXPECT_STREQ(getGCMDKeywords("sst"), "SEA SURFACE TEMPERATURE");
}

TEST(GetGCMDKeywords, DetectsTheFileEncoding) {
    DataRoot root;
    // The two escaped bytes are one accented letter in UTF-8. The file is written as UTF-16, and
    // the result must come back in UTF-8.
    const std::string text = "<GCMDKeywords><suite name='s'><keyword>caf\xc3\xa9</keyword></suite></GCMDKeywords>";
    root.write(keywordFile, testsupport::utf16le(text));
    EXPECT_STREQ(getGCMDKeywords("s"), "caf\xc3\xa9");
}

TEST(GetGCMDKeywords, NullSuiteReturnsNullWithoutReadingAnything) {
    // With the root unset, an attempt to find the file would end the process, so returning at all
    // shows that the NULL check comes first.
    unsetenv("ZORADATAROOT");
    EXPECT_EQ(getGCMDKeywords(nullptr), nullptr);
}

TEST(GetGCMDKeywordsDeathTest, UndefinedDataRootEndsTheProcess) {
    unsetenv("ZORADATAROOT");
    // The message starts with "-E-", unlike the catalogue's message for the same condition. The
    // redirect is needed because EXPECT_EXIT looks at standard error only.
    EXPECT_EXIT(
        {
            testsupport::stdoutToStderr();
            getGCMDKeywords("sst");
        },
        ::testing::ExitedWithCode(1), exactly("-E- ZORADATAROOT environment variable is not defined.\n"));
}

TEST(GetGCMDKeywordsDeathTest, UnloadableFileEndsTheProcess) {
    // An empty string and nullptr are different cases: the first creates an empty file, the second
    // creates none, and the reasons differ accordingly.
    struct Case {
        const char *content; // nullptr: no file
        const char *reason;
    } cases[] = {
        {nullptr, "File was not found"},
        {"", "No document element found"},
        {"<?xml version='1.0'?>\n<!-- nothing else -->\n", "No document element found"},
        {"<GCMDKeywords><suite name='s'></GCMDKeywords>", "Start-end tags mismatch"},
    };
    for (const Case &c : cases) {
        DataRoot root;
        if (c.content != nullptr)
            root.write(keywordFile, c.content);
        std::string path = root.file(keywordFile);
        EXPECT_EXIT(
            {
                testsupport::stdoutToStderr();
                getGCMDKeywords("s");
            },
            ::testing::ExitedWithCode(1),
            exactly("-E- getGCMDKeywords.cpp Line 36: Can not load " + path + ".  " + c.reason + "\n"))
            << (c.content ? c.content : "(no file)");
    }
}

// A keyword file that is there but cannot be read (run unprivileged, so a
// missing read permission counts) ends the process with the real reason in
// place of pugixml's, and never hangs on a FIFO or reads a device.
TEST(GetGCMDKeywordsDeathTest, AFileThatCannotBeReadGivesTheRealReason) {
    for (const testsupport::UnreadableKind &kind : testsupport::unreadableKinds()) {
        DataRoot root;
        root.openToOthers();
        root.write(keywordFile, sampleKeywords);
        std::string path = root.file(keywordFile);
        // Done after the file is written, since what stands at this path may no longer be an
        // ordinary writable file afterwards.
        testsupport::makeUnreadable(path, kind.kind);
        EXPECT_EXIT(
            {
                testsupport::becomeUnprivileged();
                testsupport::stdoutToStderr();
                getGCMDKeywords("sst");
            },
            ::testing::ExitedWithCode(1),
            exactly("-E- getGCMDKeywords.cpp Line 36: Can not load " + path + ".  " + kind.reason + "\n"))
            << kind.kind;
    }
}

TEST(GetGCMDKeywordsDeathTest, PathKeepsTheDataRootAsItStands) {
    struct Case {
        // An empty root is still a defined one: it does not give the "not defined" message but a
        // path that starts at the top of the file system. The second root ends in a slash, which
        // the message must show doubled.
        std::string dataRoot, path;
    } cases[] = {
        {"", "/common/GCMDKeywords.xml"},
        {"/nonexistent-root/", "/nonexistent-root//common/GCMDKeywords.xml"},
    };
    for (const Case &c : cases) {
        setenv("ZORADATAROOT", c.dataRoot.c_str(), 1);
        EXPECT_EXIT(
            {
                testsupport::stdoutToStderr();
                getGCMDKeywords("s");
            },
            ::testing::ExitedWithCode(1),
            exactly("-E- getGCMDKeywords.cpp Line 36: Can not load " + c.path + ".  File was not found\n"));
    }
}

TEST(GetGCMDKeywordsDeathTest, MissingRootElementEndsTheProcess) {
    DataRoot root;
    // The GCMDKeywords element is present but nested. It is only accepted at the top of the
    // document, so this well-formed file is refused as well.
    root.write(keywordFile, "<Keywords><GCMDKeywords/></Keywords>");
    EXPECT_EXIT(
        {
            testsupport::stdoutToStderr();
            getGCMDKeywords("s");
        },
        ::testing::ExitedWithCode(1),
        exactly("-E- getGCMDKeywords.cpp Line 44: could not find GCMDKeywords tag in XML file = " +
                root.file(keywordFile) + "\n"));
}

} // namespace
