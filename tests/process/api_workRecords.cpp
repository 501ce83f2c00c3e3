// The work records after the walk and the lookup, as the steps that read
// them see them: compareAlgorithmHeader and the reading steps act on the
// pair the last walk step or lookup reached, and after a miss on the last
// pair's headers, whichever way the lookup went (a walk for a process's
// first lookup, the index for later ones).
#include "recordSupport.h"
#include "support.h"
#include "zoracat.h"

#include <gtest/gtest.h>

using testsupport::DataRoot;
using testsupport::Record;

namespace {

void writeRoot(const DataRoot &root) {
    root.write("common/product.xml", R"(<products>
      <product name="P"><category>c</category>
        <algorithm name="x"><description>P_x</description></algorithm>
        <algorithm name="y"><paramDesignator>band</paramDesignator><description>P band %d</description></algorithm>
      </product>
      <product name="Q"><category>c</category><paramDesignator>int</paramDesignator>
        <algorithm><description>Q %d</description></algorithm>
      </product></products>)");
}

} // namespace

TEST(WorkRecords, TheWalkLeavesThePairItDelivered) {
    DataRoot root;
    writeRoot(root);
    Record record;
    getFirstProductInfo(record.info);
    EXPECT_EQ(compareAlgorithmHeader("P_x", 7, nullptr), 1);
    ASSERT_EQ(getNextProductInfo(record.info), 1);
    int32_t number = 0;
    EXPECT_EQ(compareAlgorithmHeader("P_x", 7, nullptr), 0);
    EXPECT_EQ(compareAlgorithmHeader("P_3_y", 7, &number), 1);
    EXPECT_EQ(number, 3);
    // The reading steps work on the same pair: its product read with 5, and
    // the algorithm on top of it, then the walk goes on from there.
    readProduct(5);
    readAlgorithm(5);
    EXPECT_EQ(compareAlgorithmHeader("P_5_y", 7, nullptr), 1);
    ASSERT_EQ(getNextProductInfo(record.info), 1);
    EXPECT_STREQ(record->description, "Q -1");
    EXPECT_EQ(getNextProductInfo(record.info), 0);
    EXPECT_EQ(compareAlgorithmHeader("Q_8", 7, nullptr), 1) << "the last pair's headers stay";
}

TEST(WorkRecords, EachLookupLeavesThePairFoundOrTheLastPairsHeaders) {
    DataRoot root;
    writeRoot(root);
    Record record;
    for (int round = 0; round < 2; round++) { // the first lookup walks, later ones ask the index
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(findProductInfo("P_4_y", 7, record.info), 1);
        EXPECT_EQ(compareAlgorithmHeader("P_x", 7, nullptr), 0);
        EXPECT_EQ(compareAlgorithmHeader("P_9_y", 7, nullptr), 1);
        EXPECT_EQ(findProductInfo("nothing", 7, record.info), 0);
        EXPECT_EQ(compareAlgorithmHeader("Q_1", 7, nullptr), 1);
        EXPECT_STREQ(record->description, "P band 4") << "a miss leaves the record alone";
        EXPECT_EQ(getNextProductInfo(record.info), 0);
        // The header steps act on the last pair's headers.
        readAlgorithmHeader();
        EXPECT_EQ(compareAlgorithmHeader("Q_2", 7, nullptr), 1);
    }
}

// One record reused for every kind of pair of tests/data/records by the
// process-wide lookup and walk, thousands of times: the empty descriptions
// they copied in are released by the next fill, so the heap stays flat.
TEST(WorkRecords, OneRecordReusedOverEveryKindOfPairLosesNothing) {
    setenv("ZORADATAROOT", testsupport::testData("records").c_str(), 1);
    const char *const names[] = {"plain",        "plain_full",  "Rrs_443",        "Rrs_555_text", "7_band",
                                 "count_3_step", "empty_alias", "numbered_alias", "no_such_product"};
    Record record;
    auto round = [&] {
        for (const char *name : names)
            ASSERT_EQ(findProductInfo(name, 0, record.info), std::string(name) == "no_such_product" ? 0 : 1) << name;
        getFirstProductInfo(record.info);
        while (getNextProductInfo(record.info) == 1) {
        }
    };
    EXPECT_LE(testsupport::heapGrowth(3000, round), 4096u);
}
