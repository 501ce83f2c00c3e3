// The product record: defaults, copies, ownership.
#include "support.h"
#include "zoracat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include <sys/resource.h>

namespace {

// Every text field of a record, for checks over all 17.
char *productInfo_str::*const allTexts[] = {
    &productInfo_str::description,  &productInfo_str::units,         &productInfo_str::palette,
    &productInfo_str::paramDesignator, &productInfo_str::standardName, &productInfo_str::category,
    &productInfo_str::dataType,     &productInfo_str::prefix,        &productInfo_str::suffix,
    &productInfo_str::algorithmName, &productInfo_str::productName,  &productInfo_str::displayScale,
    &productInfo_str::flag_values,  &productInfo_str::flag_meanings, &productInfo_str::reference,
    &productInfo_str::comment,      &productInfo_str::titleFormat,
};

// Tells null from empty on purpose: units, algorithmName and productName start as "", while
// standardName, prefix, suffix, the flag texts, reference and comment start as null.
void expectDefaults(const productInfo_str &info) {
    EXPECT_STREQ(info.description, "no description");
    EXPECT_STREQ(info.units, "");
    EXPECT_STREQ(info.palette, "default");
    EXPECT_STREQ(info.paramDesignator, "none");
    EXPECT_EQ(info.paramWaveMin, -1);
    EXPECT_EQ(info.paramWaveMax, -1);
    EXPECT_EQ(info.standardName, nullptr);
    EXPECT_STREQ(info.category, "Miscellaneous");
    EXPECT_STREQ(info.dataType, "float");
    EXPECT_EQ(info.prefix, nullptr);
    EXPECT_EQ(info.suffix, nullptr);
    EXPECT_STREQ(info.algorithmName, "");
    EXPECT_STREQ(info.productName, "");
    EXPECT_EQ(info.cat_ix, -1);
    EXPECT_EQ(info.prod_ix, -1);
    EXPECT_EQ(info.rank, 2);
    EXPECT_EQ(info.fillValue, -32767.0);
    // The limits are the largest finite float written as a double, so comparing for equality is
    // exact.
    EXPECT_EQ(info.validMin, -3.4028234663852886e38);
    EXPECT_EQ(info.validMax, 3.4028234663852886e38);
    EXPECT_STREQ(info.displayScale, "linear");
    EXPECT_EQ(info.displayMin, 0.0);
    EXPECT_EQ(info.displayMax, 0.0);
    EXPECT_EQ(info.scaleFactor, 1.0);
    EXPECT_EQ(info.addOffset, 0.0);
    EXPECT_EQ(info.flag_values, nullptr);
    EXPECT_EQ(info.flag_meanings, nullptr);
    EXPECT_EQ(info.reference, nullptr);
    EXPECT_EQ(info.comment, nullptr);
    EXPECT_STREQ(info.titleFormat, "no format string");
}

// Sets every text field to a distinct heap string and every number to a
// distinct value.
void fillEverything(productInfo_str *info, const std::string &tag) {
    // The number follows the order of allTexts, so with the tag "src" the description becomes
    // "src0" and titleFormat "src16". Tests rely on this numbering.
    int n = 0;
    for (char *productInfo_str::*member : allTexts) {
        // The old text is released first, so the record must already be initialised: its texts
        // have to be heap strings or null.
        free(info->*member);
        info->*member = strdup((tag + std::to_string(n++)).c_str());
    }
    // These numbers all differ from the defaults, so a field that a copy or a reset forgets is
    // noticed.
    info->paramWaveMin = 400;
    info->paramWaveMax = 725;
    info->cat_ix = 3;
    info->prod_ix = 443;
    info->rank = 7;
    info->fillValue = 255.0;
    info->validMin = -1.5;
    info->validMax = 1.5;
    info->displayMin = 0.25;
    info->displayMax = 0.75;
    info->scaleFactor = 2.0;
    info->addOffset = 0.5;
}

} // namespace

TEST(ProductRecord, LayoutIsTheDocumentedOne) {
    // Pins down the layout at three points: the description at the start, four pointers before the
    // first number, and titleFormat ending the structure with no padding after it.
    EXPECT_EQ(offsetof(productInfo_str, description), 0u);
    EXPECT_EQ(offsetof(productInfo_str, paramWaveMin), 4 * sizeof(char *));
    EXPECT_EQ(offsetof(productInfo_str, titleFormat) + sizeof(char *), sizeof(productInfo_str));
}

TEST(ProductRecord, AllocatedRecordHasTheDefaultsAndFreesWhole) {
    productInfo_str *info = allocateProductInfo();
    ASSERT_NE(info, nullptr);
    expectDefaults(*info);
    freeProductInfo(info); // the sanitizer build shows that nothing leaks
    // Freeing a null record must do nothing.
    freeProductInfo(nullptr);
}

TEST(ProductRecord, InitPreparesArbitraryStorage) {
    productInfo_str info;
    // Fills the storage with junk, so the pointers in it are invalid. Initialising must overwrite
    // them without reading or releasing them, which is how it differs from clearing.
    memset(static_cast<void *>(&info), 0xA5, sizeof info);
    initProductInfo(&info);
    expectDefaults(info);
    // The record is on the stack, so freeProductInfo must not be used on it. Only its texts are
    // heap memory and are released one by one.
    for (char *productInfo_str::*member : allTexts)
        free(info.*member);
}

TEST(ProductRecord, ClearResetsAFilledRecordAndRepeats) {
    productInfo_str *info = allocateProductInfo();
    fillEverything(info, "x");
    clearProductInfo(info);
    expectDefaults(*info);
    // The second clear releases the first one's strings (the sanitizer build
    // would report them lost otherwise).
    clearProductInfo(info);
    expectDefaults(*info);
    freeProductInfo(info);
}

TEST(ProductRecord, CopyIsDeepAndLeavesTheSourceAlone) {
    productInfo_str *src = allocateProductInfo();
    productInfo_str *dest = allocateProductInfo();
    fillEverything(src, "src");
    // Releases the text and sets it to null in one expression. The copy must then replace "old4"
    // in dest with null instead of keeping it.
    src->standardName = (free(src->standardName), nullptr);
    fillEverything(dest, "old");
    copyProductInfo(dest, src);
    for (char *productInfo_str::*member : allTexts) {
        if (src->*member == nullptr) {
            EXPECT_EQ(dest->*member, nullptr);
            // Two null pointers are equal, so the check for separate strings below would fail on
            // them.
            continue;
        }
        EXPECT_STREQ(dest->*member, src->*member);
        EXPECT_NE(dest->*member, src->*member) << "two records never share a string";
    }
    EXPECT_STREQ(src->description, "src0");
    EXPECT_EQ(dest->paramWaveMin, 400);
    EXPECT_EQ(dest->paramWaveMax, 725);
    EXPECT_EQ(dest->cat_ix, 3);
    EXPECT_EQ(dest->prod_ix, 443);
    EXPECT_EQ(dest->rank, 7);
    EXPECT_EQ(dest->fillValue, 255.0);
    EXPECT_EQ(dest->validMin, -1.5);
    EXPECT_EQ(dest->validMax, 1.5);
    EXPECT_EQ(dest->displayMin, 0.25);
    EXPECT_EQ(dest->displayMax, 0.75);
    EXPECT_EQ(dest->scaleFactor, 2.0);
    EXPECT_EQ(dest->addOffset, 0.5);
    // The source's strings are its own still: releasing dest does not touch them.
    freeProductInfo(dest);
    // Reading the source after dest is gone would fail if the two had shared a string.
    EXPECT_STREQ(src->titleFormat, "src16");
    freeProductInfo(src);
}

TEST(ProductRecord, SelfCopiesAndNullRecordsAreHarmless) {
    productInfo_str *record = allocateProductInfo();
    fillEverything(record, "mine");
    // A copy that released the target's texts first would destroy its own source here, so both
    // copy functions must leave the record as it is.
    copyProductInfo(record, record);
    copyProductInfoHeader(record, record);
    clearProductInfo(nullptr);
    initProductInfo(nullptr);
    copyProductInfo(nullptr, record);
    copyProductInfo(record, nullptr);
    copyProductInfoHeader(nullptr, record);
    copyProductInfoHeader(record, nullptr);
    // Checks all the texts after the whole series of calls, so a change made by any one of them is
    // found here.
    int n = 0;
    for (char *productInfo_str::*member : allTexts)
        EXPECT_STREQ(record->*member, ("mine" + std::to_string(n++)).c_str());
    EXPECT_EQ(record->prod_ix, 443);
    EXPECT_EQ(record->scaleFactor, 2.0);
    freeProductInfo(record);
}

TEST(ProductRecord, CopyLeavesAnEmptyOldDescriptionUnreleased) {
    productInfo_str *src = allocateProductInfo();
    productInfo_str *dest = allocateProductInfo();
    // A caller's own literal "" in dest: released, it would crash.
    free(dest->description);
    dest->description = const_cast<char *>("");
    copyProductInfo(dest, src);
    EXPECT_STREQ(dest->description, "no description");
    // A heap "" is likewise left alone; it stays readable, and is ours to free.
    char *emptyText = strdup("");
    // At this point the description is the heap copy of "no description" made by the copy above,
    // so the test may free it before putting its own string there.
    free(dest->description);
    dest->description = emptyText;
    copyProductInfo(dest, src);
    // Readable only because the copy replaced the pointer without releasing the string.
    EXPECT_STREQ(emptyText, "");
    free(emptyText);
    freeProductInfo(dest);
    freeProductInfo(src);
}

// An empty description that a copy handed out and a record operation then
// released is forgotten with it: a caller's own heap "" that the allocator
// puts at the same address later is still left alone by the next copy.
TEST(ProductRecord, AnEmptyDescriptionReleasedByTheRecordOperationsIsForgotten) {
    productInfo_str *empty = allocateProductInfo();
    free(empty->description);
    empty->description = strdup("");
    productInfo_str *full = allocateProductInfo();
    // Three ways by which the library releases a description: freeing the record, clearing it, and
    // copying over it. The second parameter serves only the last, and each way ends by freeing the
    // record.
    void (*const releases[])(productInfo_str *, productInfo_str *) = {
        [](productInfo_str *filled, productInfo_str *) { freeProductInfo(filled); },
        [](productInfo_str *filled, productInfo_str *) {
            clearProductInfo(filled);
            freeProductInfo(filled);
        },
        [](productInfo_str *filled, productInfo_str *other) {
            copyProductInfo(filled, other);
            freeProductInfo(filled);
        },
    };
    for (auto release : releases) {
        productInfo_str *filled = allocateProductInfo();
        copyProductInfo(filled, empty); // the library's own empty description
        // Kept only to compare addresses. After the release it points to freed memory and must not
        // be read.
        const char *handedOut = filled->description;
        release(filled, full);
        // A "" of the caller's own where the released one was, when the
        // allocator gives that place again soon (an allocator that holds
        // freed blocks back, as AddressSanitizer's, never does).
        std::vector<char *> others;
        // Makes up to 64 empty strings until one lands on the old address. The misses stay
        // allocated during the search, since a freed one could be handed out again at once and
        // stall it.
        char *mine = nullptr;
        for (int i = 0; i < 64 && mine == nullptr; i++) {
            char *text = strdup("");
            (text == handedOut ? mine : others.emplace_back()) = text;
        }
        for (char *other : others)
            free(other);
        // The address did not come back, so this round has nothing to check.
        if (mine == nullptr)
            continue;
        productInfo_str *dest = allocateProductInfo();
        free(dest->description);
        dest->description = mine;
        copyProductInfo(dest, full);
        // If the library still took this address for its own, the copy would have released it, and
        // both this read and the free below would touch freed memory.
        EXPECT_STREQ(mine, ""); // still the caller's, and readable
        free(mine);
        freeProductInfo(dest);
    }
    freeProductInfo(full);
    freeProductInfo(empty);
}

TEST(ProductRecord, HeaderCopyChangesOnlyTheHeader) {
    productInfo_str *src = allocateProductInfo();
    productInfo_str *dest = allocateProductInfo();
    fillEverything(src, "src");
    fillEverything(dest, "dest");
    // Replaces the 400 and 725 that both records got from fillEverything, so the values checked
    // later can only come from the copy.
    dest->paramWaveMin = dest->paramWaveMax = 9;
    src->paramWaveMin = 100;
    src->paramWaveMax = 15000;
    free(src->paramDesignator);
    // A null text in the source must arrive as null, in place of "dest3".
    src->paramDesignator = nullptr;
    copyProductInfoHeader(dest, src);
    EXPECT_STREQ(dest->productName, src->productName);
    EXPECT_NE(dest->productName, src->productName);
    EXPECT_EQ(dest->paramDesignator, nullptr);
    EXPECT_EQ(dest->paramWaveMin, 100);
    EXPECT_EQ(dest->paramWaveMax, 15000);
    int n = 0;
    for (char *productInfo_str::*member : allTexts) {
        std::string expected = "dest" + std::to_string(n++);
        // The header is the product name, the designator and the wavelength range. The other
        // fifteen texts must keep their "dest" strings.
        if (member != &productInfo_str::productName && member != &productInfo_str::paramDesignator) {
            EXPECT_EQ(dest->*member, expected);
        }
    }
    EXPECT_EQ(dest->prod_ix, 443);
    EXPECT_EQ(dest->rank, 7);
    freeProductInfo(dest);
    freeProductInfo(src);
}


TEST(ProductRecord, ATextCopyThatCannotBeAllocatedEndsTheProcess) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator does not fail under an address-space limit";
#else
    if (testsupport::runningUnderValgrind())
        GTEST_SKIP() << "valgrind's allocator does not fail under an address-space limit";
    productInfo_str *src = allocateProductInfo();
    productInfo_str *dest = allocateProductInfo();
    // 256 MiB, or 268435456 characters. With the terminator the copy needs 268435457 bytes, the
    // number in the expected message.
    const size_t hugeLength = 256u << 20;
    free(src->comment);
    src->comment = static_cast<char *>(malloc(hugeLength + 1));
    ASSERT_NE(src->comment, nullptr);
    // No zero byte may occur before the end, or the text would be shorter and its copy would fit
    // under the limit.
    memset(src->comment, 'c', hugeLength);
    src->comment[hugeLength] = '\0';
    auto copyUnderLimit = [&] {
        struct rlimit limit;
        // Leaves 64 MiB above the present use: enough for the small texts, too little for the 256
        // MiB comment. It is set in the child process, so the test process keeps its memory.
        limit.rlim_cur = limit.rlim_max = testsupport::addressSpaceBytes() + (64u << 20);
        setrlimit(RLIMIT_AS, &limit);
        copyProductInfo(dest, src);
    };
    EXPECT_EXIT(copyUnderLimit(), ::testing::ExitedWithCode(1),
                "^-E- allocateMemory: cannot allocate 268435457 bytes for productInfo text\n$");
    freeProductInfo(dest);
    freeProductInfo(src);
#endif
}
