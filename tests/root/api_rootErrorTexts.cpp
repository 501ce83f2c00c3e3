// The texts of a zoracat_error: the reason alone in message, the path's
// bytes as opened, every text within its buffer and terminated however long
// what it reports (guard bytes after the struct show a write past it), and
// zoracat_error_text()'s one line.
#include "recordSupport.h"
#include "support.h"
#include "zoracat_root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

using testsupport::Record;
using testsupport::Root;
using testsupport::TempDir;

namespace {

constexpr int32_t seawifs = 0, modist = 6;
const std::string sampleRoot = ZORACAT_SAMPLE_ROOT;
const char *const catalogue = "<products>\n<product name=\"Rrs\">\n<paramDesignator>visible</paramDesignator>\n"
                              "<category>R</category>\n<algorithm><description>at %d</description></algorithm>\n"
                              "</product>\n</products>\n";

// An error with guard bytes after it, every byte set beforehand so that a
// missing terminator shows.
constexpr unsigned char guardByte = 0x5a;
struct GuardedError {
    zoracat_error error;
    unsigned char guard[64];
    GuardedError() { std::memset(this, guardByte, sizeof *this); }
    bool guardIntact() const {
        for (unsigned char byte : guard)
            if (byte != guardByte)
                return false;
        return true;
    }
};

// A directory whose path is exactly length bytes long, made of parts below
// dir (each within the file system's limit for a name).
std::string directoryOfLength(const TempDir &dir, size_t length) {
    std::string path = dir.path();
    while (path.size() < length) {
        size_t part = std::min<size_t>(200, length - path.size() - 1);
        if (length - path.size() - 1 - part == 1) // leave no one-byte remainder, which would need an empty name
            part--;
        path += "/" + std::string(part, 'd');
    }
    std::filesystem::create_directories(path);
    return path;
}

TEST(HandleErrorTexts, LongTextsStayInTheirBuffers) {
    TempDir dir;
    // The longest data root there is: its catalogue path fills the path
    // buffer exactly, every other path of it is longer than the buffer.
    const std::string longRoot = directoryOfLength(dir, 4076);
    ASSERT_EQ(longRoot.size(), 4076u);
    const std::string longCatalogue = longRoot + "/common/product.xml";
    ASSERT_EQ(longCatalogue.size(), ZORACAT_ERROR_PATH_SIZE - 1u);
    TempDir withCatalogue;
    const std::string fullRoot = directoryOfLength(withCatalogue, 4076);
    withCatalogue.write(fullRoot.substr(withCatalogue.path().size() + 1) + "/common/product.xml", catalogue);
    Root full(zoracat_open(fullRoot.c_str(), nullptr));
    ASSERT_NE(full, nullptr);
    Root sample(zoracat_open(sampleRoot.c_str(), nullptr));
    ASSERT_NE(sample, nullptr);
    const zoracat_bands *bands = nullptr;
    ASSERT_EQ(zoracat_load_bands(sample.get(), seawifs, 0, &bands, nullptr), ZORACAT_OK);
    const std::string longName(3 * ZORACAT_ERROR_MESSAGE_SIZE, 'n');
    std::string accented;
    for (int i = 0; i < ZORACAT_ERROR_MESSAGE_SIZE; i++)
        accented += "\xc3\xa9";
    Record record;

    struct Case {
        const char *what;
        std::function<zoracat_status(zoracat_error *)> call;
        zoracat_status status;
        std::string pathStart; // the whole path, or what the cut one begins with
        bool pathCut, messageCut;
    } cases[] = {
        {"a catalogue path that fills the buffer",
         [&](zoracat_error *e) { zoracat_root *r = zoracat_open(longRoot.c_str(), e); zoracat_close(r);
                                 return r == nullptr ? e->status : ZORACAT_OK; },
         ZORACAT_ERROR_FILE, longCatalogue, false, false},
        {"a keyword file path longer than the buffer",
         [&](zoracat_error *e) { const char *k; return zoracat_keywords(full.get(), "OC", &k, e); },
         ZORACAT_ERROR_FILE, fullRoot + "/common/GCMDKeywords.", true, false},
        {"a band file path longer than the buffer",
         [&](zoracat_error *e) { const zoracat_bands *b; return zoracat_load_bands(full.get(), modist, 0x20, &b, e); },
         ZORACAT_ERROR_FILE, fullRoot + "/eval/modis/", true, false},
        {"a lookup that needs that band file",
         [&](zoracat_error *e) { return zoracat_find_product(full.get(), "Rrs_443", modist, record.info, e); },
         ZORACAT_ERROR_FILE, fullRoot + "/modis/", true, false},
        {"a product name longer than the message",
         [&](zoracat_error *e) { return zoracat_find_product(sample.get(), longName.c_str(), seawifs, record.info, e); },
         ZORACAT_NOT_FOUND, "", false, true},
        {"a product name of two-byte characters",
         [&](zoracat_error *e) { return zoracat_find_product(sample.get(), accented.c_str(), seawifs, record.info, e); },
         ZORACAT_NOT_FOUND, "", false, true},
        {"a suite name longer than the message",
         [&](zoracat_error *e) { const char *const *k; size_t n;
                                 return zoracat_keyword_list(sample.get(), longName.c_str(), &k, &n, e); },
         ZORACAT_NOT_FOUND, "", false, true},
        {"an array name longer than the message",
         [&](zoracat_error *e) { const void *d; return zoracat_bands_array(bands, accented.c_str(), &d, nullptr, e); },
         ZORACAT_NOT_FOUND, "", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GuardedError guarded;
        zoracat_error &error = guarded.error;
        EXPECT_EQ(c.call(&error), c.status);
        EXPECT_TRUE(guarded.guardIntact());
        ASSERT_NE(std::memchr(error.path, '\0', sizeof error.path), nullptr);
        ASSERT_NE(std::memchr(error.message, '\0', sizeof error.message), nullptr);
        const std::string path = error.path, message = error.message;
        EXPECT_EQ(error.status, c.status);
        if (c.pathCut) {
            EXPECT_EQ(path.size(), ZORACAT_ERROR_PATH_SIZE - 1u);
            EXPECT_EQ(path.compare(0, std::min(path.size(), c.pathStart.size()), c.pathStart, 0,
                                   std::min(path.size(), c.pathStart.size())), 0);
        } else {
            EXPECT_EQ(path, c.pathStart);
        }
        EXPECT_FALSE(message.empty());
        if (c.messageCut) {
            // Cut at the end of the buffer, or at most one sequence before it.
            EXPECT_GE(message.size(), ZORACAT_ERROR_MESSAGE_SIZE - 4u);
            EXPECT_LE(message.size(), ZORACAT_ERROR_MESSAGE_SIZE - 1u);
        }
        // No cut splits a character: the two-byte names leave an even count after the quote.
        if (message.find('\xc3') != std::string::npos) {
            EXPECT_EQ((message.size() - message.find('\xc3')) % 2, 0u) << message.size();
        }
        // The one line of it is whole, and a buffer of its length holds it.
        size_t length = zoracat_error_text(&error, nullptr, 0);
        std::string line(length + 1, 'x');
        EXPECT_EQ(zoracat_error_text(&error, line.data(), line.size()), length);
        EXPECT_EQ(std::strlen(line.c_str()), length);
        EXPECT_EQ(line.compare(0, path.size(), path), 0);
    }
}

TEST(HandleErrorTexts, ThePathKeepsItsBytes) {
    TempDir dir;
    const std::string root = dir.path() + "/ctl\x01\t\nroot";
    std::filesystem::create_directories(root);
    zoracat_error error{};
    EXPECT_EQ(zoracat_open(root.c_str(), &error), nullptr);
    EXPECT_EQ(error.status, ZORACAT_ERROR_FILE);
    EXPECT_EQ(std::string(error.path), root + "/common/product.xml");
    EXPECT_STREQ(error.message, "No such file or directory");
    char line[ZORACAT_ERROR_PATH_SIZE + ZORACAT_ERROR_MESSAGE_SIZE];
    zoracat_error_text(&error, line, sizeof line);
    EXPECT_EQ(std::string(line), dir.path() + "/ctl\\x01\\t\\nroot/common/product.xml: No such file or directory");
    // A message echoes a name on one line, escaped.
    Root sample(zoracat_open(sampleRoot.c_str(), nullptr));
    Record record;
    EXPECT_EQ(zoracat_find_product(sample.get(), "a\nb\x7f", seawifs, record.info, &error), ZORACAT_NOT_FOUND);
    EXPECT_STREQ(error.message, "no product \"a\\nb\\x7f\" for sensor ID 0");
    EXPECT_STREQ(error.path, "");
}

TEST(HandleErrorTexts, TheOneLineSaysWhenItIsCut) {
    zoracat_error error{};
    error.status = ZORACAT_ERROR_FORMAT;
    std::strcpy(error.path, "/r/f.xml");
    std::strcpy(error.message, "why \xc3\xa9");
    struct Case {
        int32_t line;
        const char *path;
        const char *expected;
    } cases[] = {
        {7, "/r/f.xml", "/r/f.xml:7: why \xc3\xa9"},
        {0, "/r/f.xml", "/r/f.xml: why \xc3\xa9"},
        {7, "", "why \xc3\xa9"},
    };
    for (const Case &c : cases) {
        error.line = c.line;
        std::strcpy(error.path, c.path);
        struct {
            char text[64];
            unsigned char guard[16];
        } out;
        std::memset(&out, guardByte, sizeof out);
        EXPECT_EQ(zoracat_error_text(&error, out.text, sizeof out.text), std::strlen(c.expected));
        EXPECT_STREQ(out.text, c.expected);
        // Cut: the whole length still returned, the text terminated, never
        // past its size, and never inside a character.
        size_t whole = std::strlen(c.expected);
        for (size_t size = 1; size <= whole + 1; size++) {
            std::memset(&out, guardByte, sizeof out);
            EXPECT_EQ(zoracat_error_text(&error, out.text, size), whole);
            size_t written = std::strlen(out.text);
            EXPECT_LT(written, size);
            EXPECT_EQ(std::string(out.text), std::string(c.expected, written));
            EXPECT_TRUE(written + 1 == size || (size == whole && written + 2 == size)) << size;
            for (size_t i = size; i < sizeof out.text; i++)
                ASSERT_EQ(static_cast<unsigned char>(out.text[i]), guardByte) << size;
        }
    }
    EXPECT_EQ(zoracat_error_text(&error, nullptr, 0), std::strlen("why \xc3\xa9"));
    EXPECT_EQ(zoracat_error_text(&error, nullptr, 64), std::strlen("why \xc3\xa9"));
    char text[4] = "abc";
    EXPECT_EQ(zoracat_error_text(nullptr, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
    // Fields without a terminator are read no further than their buffers.
    std::memset(error.path, 'p', sizeof error.path);
    std::memset(error.message, 'm', sizeof error.message);
    error.line = 0;
    EXPECT_EQ(zoracat_error_text(&error, nullptr, 0), ZORACAT_ERROR_PATH_SIZE + 2u + ZORACAT_ERROR_MESSAGE_SIZE);
}

} // namespace
