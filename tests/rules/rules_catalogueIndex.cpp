// The cursor's moves as rules, and the index of pairs by full name.
#include "rules/catalogueIndex.h"
#include "rules/catalogueReading.h"
#include "recordSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

using testsupport::Record;

namespace {

// The returned node is a handle into the document's own memory, so the caller's document has to
// outlive it and any index built from it; the tests declare the document first for that reason. A
// text that does not parse is reported as a failure with the text itself, and the function still
// returns, with whatever products element the document then holds, possibly a null node.
pugi::xml_node productsOf(pugi::xml_document &document, const std::string &xml) {
    pugi::xml_parse_result result = document.load_string(xml.c_str());
    if (!result)
        ADD_FAILURE() << result.description() << " in " << xml;
    return document.child("products");
}

// The name goes into a single-quoted attribute and the body into the element unescaped, so neither
// may break the XML. Blanks in the name are kept as written, which lets a case pass " Q " and
// expect the trimmed "Q".
std::string pair(const std::string &product, const std::string &body) {
    return "<product name='" + product + "'><category>c</category>" + body + "</product>";
}

// The body comes before the description, so a case can put a designator, prefix or suffix into an
// algorithm that is otherwise the same in each test.
std::string algorithm(const std::string &body) {
    return "<algorithm>" + body + "<description>d</description></algorithm>";
}

} // namespace

// Building a PairIndex walks the whole catalogue, so one construction per case shows both the
// pairs reached before the fault and the fault that stopped the walk.
TEST(CatalogueCursorMoves, EachFaultIsDescribedWhereTheWalkMeetsIt) {
    struct Case {
        const char *label;
        std::string xml;
        // Pairs read before the fault stay in the index. With two algorithms in P and none in Q,
        // the count is 2 although the walk ends in a fault.
        size_t pairsBefore;
        catalogue::CursorFault::Kind kind;
        // The product at fault for noAlgorithm, with its blanks trimmed. It is empty for the other
        // kinds; a header problem carries its illegal value in the problem instead.
        std::string name;
        // Tells a catalogue whose very first product has no algorithm from one where the walk had
        // already delivered pairs and met such a product later.
        bool firstProduct;
    } cases[] = {
        {"no product", "<products><x/></products>", 0, catalogue::CursorFault::Kind::noProduct, "", false},
        {"first product without algorithms", "<products>" + pair("P", "") + "</products>", 0,
         catalogue::CursorFault::Kind::noAlgorithm, "P", true},
        {"later product without algorithms",
         "<products>" + pair("P", algorithm("") + algorithm("")) + pair(" Q ", "<x/>") + "</products>", 2,
         catalogue::CursorFault::Kind::noAlgorithm, "Q", false},
        {"illegal value in a later product",
         "<products>" + pair("P", algorithm("")) + pair("Q", "<paramDesignator>red</paramDesignator>" + algorithm("")) +
             "</products>",
         1, catalogue::CursorFault::Kind::headerProblem, "", false},
        {"illegal value in an algorithm",
         "<products>" + pair("P", algorithm("") + algorithm("<paramDesignator>red</paramDesignator>")) + "</products>",
         1, catalogue::CursorFault::Kind::headerProblem, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        pugi::xml_document document;
        catalogue::PairIndex index(productsOf(document, c.xml));
        EXPECT_EQ(index.pairs().size(), c.pairsBefore);
        // The lines below dereference the optional, so a missing fault has to end the test here.
        ASSERT_TRUE(index.fault().has_value());
        EXPECT_EQ(index.fault()->kind, c.kind);
        EXPECT_EQ(index.fault()->name, c.name);
        EXPECT_EQ(index.fault()->firstProduct, c.firstProduct);
        // Both header cases use the designator "red", once in a product and once in an algorithm.
        // The same value is expected from either, so the place of the problem does not change how
        // it is reported.
        if (c.kind == catalogue::CursorFault::Kind::headerProblem) {
            EXPECT_EQ(index.fault()->problem.value, "red");
        }
    }
}

TEST(CatalogueCursorMoves, WalkThenPastTheLastPair) {
    pugi::xml_document document;
    // The x between two algorithms and the y between two products are elements the walk has to
    // step over. They must neither count as pairs nor end the walk early.
    pugi::xml_node products = productsOf(document, "<products>" + pair("P", algorithm("") + "<x/>" + algorithm("")) +
                                                       "<y/>" + pair("Q", algorithm("")) + "</products>");
    Record product, header;
    catalogue::PairCursor cursor;
    std::vector<std::string> productsSeen;
    catalogue::CursorMove move = catalogue::moveToFirstPair(cursor, products, {product.info, header.info});
    while (move.outcome == catalogue::CursorMove::Outcome::atPair) {
        // The name is copied into a string before the next move, because that move reads into the
        // same header record. The product's name is looked up in the algorithm's record, which
        // shows that the header read passes it on.
        productsSeen.push_back(header->productName);
        move = catalogue::moveToNextPair(cursor, {product.info, header.info});
    }
    EXPECT_EQ(move.outcome, catalogue::CursorMove::Outcome::pastLastPair);
    EXPECT_EQ(productsSeen, (std::vector<std::string>{"P", "P", "Q"}));
    // Past the last pair both nodes are null, so the cursor no longer refers to the document, and
    // a further move from that state gives the same outcome instead of starting over.
    EXPECT_FALSE(cursor.productNode);
    EXPECT_FALSE(cursor.algorithmNode);
    EXPECT_EQ(catalogue::moveToNextPair(cursor, {product.info, header.info}).outcome,
              catalogue::CursorMove::Outcome::pastLastPair)
        << "an empty cursor stays empty";
}

TEST(CatalogueIndex, CandidatesInFileOrderUpToTheFirstOutrightMatch) {
    // Pairs: 0 W_%d (wave, visible), 1 B_%d (band), 2 W_443 (unnumbered),
    // 3 W_%d (wave, nir), 4 B_%d (band), 5 B_7 (unnumbered).
    pugi::xml_document document;
    // The prefixes W_ and B_ of the numbered pairs are not written out; they come from the product
    // names. The two U products spell out prefix and suffix so that their full names collide with
    // numbers that W and B can take.
    catalogue::PairIndex index(productsOf(
        document, "<products>" +
                      pair("W", "<paramDesignator>visible</paramDesignator>" + algorithm("")) +
                      pair("B", "<paramDesignator>band</paramDesignator>" + algorithm("")) +
                      pair("U", algorithm("<prefix>W_</prefix><suffix>443</suffix>")) +
                      pair("W", "<paramDesignator>nir</paramDesignator>" + algorithm("")) +
                      pair("B", "<paramDesignator>band</paramDesignator>" + algorithm("")) +
                      pair("U", algorithm("<prefix>B_7</prefix><suffix></suffix>")) + "</products>"));
    ASSERT_FALSE(index.fault().has_value());
    ASSERT_EQ(index.pairs().size(), 6u);

    using Outcome = catalogue::NameTest::Outcome;
    // A candidate reduced to what the test compares. The number is the one read out of the name,
    // or -1 for a pair that takes no number.
    struct Expected {
        size_t position;
        Outcome outcome;
        int32_t number;
    };
    auto candidatesOf = [&](const char *name) {
        std::vector<Expected> got;
        for (const catalogue::PairIndex::Candidate &candidate : index.candidates(name))
            got.push_back({candidate.position, candidate.test.outcome, candidate.test.number});
        return got;
    };
    // The size check stops only this lambda, not the test, so a wrong count for one name still
    // leaves the other names to be tried. It also keeps the loop from indexing past the shorter
    // list.
    auto expectCandidates = [&](const char *name, const std::vector<Expected> &expected) {
        SCOPED_TRACE(name);
        std::vector<Expected> got = candidatesOf(name);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].position, expected[i].position);
            EXPECT_EQ(got[i].outcome, expected[i].outcome);
            EXPECT_EQ(got[i].number, expected[i].number);
        }
    };
    // Pair 0 can only match if the sensor has a band at 443, so the search goes on to pair 2,
    // whose name is W_443 outright, and ends there. W_865 lies outside visible and is left to the
    // nir pair 3. B_7 matches band pair 1 outright, so pairs 4 and 5 are not listed. W_ has no
    // digits where the number belongs and gives nothing.
    expectCandidates("W_443", {{0, Outcome::matchIfSensorHasBand, 443}, {2, Outcome::match, -1}});
    expectCandidates("W_865", {{3, Outcome::matchIfSensorHasBand, 865}});
    expectCandidates("B_7", {{1, Outcome::match, 7}});
    expectCandidates("W_", {});
    expectCandidates("nothing", {});
}

// Pairs that share a prefix are told apart by their suffixes, a suffix that
// ends another one included, and still come in file order.
TEST(CatalogIndex, PairsSharingAPrefixByTheirSuffixes) {
    // The prefix x_ is fixed, so the designator and the suffix alone decide which of the five
    // pairs a name can belong to.
    auto numbered = [](const char *product, const char *designator, const char *suffix) {
        return pair(product, std::string("<paramDesignator>") + designator + "</paramDesignator>" +
                                 algorithm(std::string("<prefix>x_</prefix><suffix>") + suffix + "</suffix>"));
    };
    pugi::xml_document document;
    catalogue::PairIndex index(productsOf(document, "<products>" + numbered("A", "band", "_a") +
                                                      numbered("B", "visible", "a") + numbered("C", "band", "") +
                                                      numbered("D", "int", "_a") + numbered("E", "band", "_b") +
                                                      "</products>"));
    ASSERT_EQ(index.pairs().size(), 5u);
    auto positions = [&](const char *name) {
        std::vector<std::pair<size_t, int32_t>> got;
        for (const catalogue::PairIndex::Candidate &candidate : index.candidates(name))
            got.push_back({candidate.position, candidate.test.number});
        return got;
    };
    using Found = std::vector<std::pair<size_t, int32_t>>;
    // Pair 3 has the same prefix and suffix and would take 7 as well, but pair 0 comes earlier and
    // matches outright. Pair 1 also ends in "a", yet its suffix would leave "7_" as the number,
    // which is none.
    EXPECT_EQ(positions("x_7_a"), (Found{{0, 7}})); // the first outright match ends the candidates
    EXPECT_EQ(positions("x_443a"), (Found{{1, 443}}));
    EXPECT_EQ(positions("x_9"), (Found{{2, 9}}));
    EXPECT_EQ(positions("x_9_b"), (Found{{4, 9}}));
    // No split leaves digits here: the suffix "_a" leaves nothing between prefix and suffix, "a"
    // leaves "_" and the empty suffix leaves "_a".
    EXPECT_EQ(positions("x__a"), Found{});
    // Prefix x_ and suffix _a together need four characters and the name has three, so the one
    // underscore must not serve both. The suffix "a" fits but leaves an empty number.
    EXPECT_EQ(positions("x_a"), Found{});
}

// Unnumbered pairs whose prefix and suffix split the same full name
// differently are one name: the first pair of it wins, in either order of
// the splits; a name that only starts like it is another.
TEST(CatalogueIndex, AnUnnumberedNameWhateverItsSplit) {
    auto unnumbered = [](const char *product, const char *prefix, const char *suffix) {
        return pair(product, algorithm(std::string("<prefix>") + prefix + "</prefix><suffix>" + suffix + "</suffix>"));
    };
    // Both orders are tried so that the result cannot depend on whether the longer or the shorter
    // prefix was entered first.
    for (bool longerPrefixFirst : {false, true}) {
        SCOPED_TRACE(longerPrefixFirst ? "W_4 + 43 first" : "W_ + 443 first");
        pugi::xml_document document;
        const std::string first = longerPrefixFirst ? unnumbered("A", "W_4", "43") : unnumbered("A", "W_", "443");
        const std::string second = longerPrefixFirst ? unnumbered("B", "W_", "443") : unnumbered("B", "W_4", "43");
        // C takes position 0 with W_44 + 31, a longer name that starts with the one searched for.
        // The two splits of W_443 follow at 1 and 2, and D repeats the name at 3 with an empty
        // prefix, so position 1 must win over two later duplicates.
        catalogue::PairIndex index(productsOf(document, "<products>" + unnumbered("C", "W_44", "31") + first +
                                                            second + unnumbered("D", "", "W_443") + "</products>"));
        ASSERT_EQ(index.pairs().size(), 4u);
        EXPECT_EQ(index.firstUnnumbered("W_443"), 1u);
        EXPECT_EQ(index.firstUnnumbered("W_4431"), 0u);
        // W_44 is the whole prefix of C, but a prefix without its suffix is not a full name.
        EXPECT_EQ(index.firstUnnumbered("W_44"), catalogue::PairIndex::noPosition);
    }
}

// Far more pairs and prefixes than a table starts with, many of a prefix
// and suffix more than once: each name finds its first pair, and the pairs of a prefix and
// suffix follow one another in file order.
TEST(CatalogueIndex, ManyPairsEachFoundAtItsFirst) {
    // Each name adds an unnumbered and a numbered pair, and everything is written twice, which
    // makes 2800 pairs. Within a copy the unnumbered pair of i stands at 2i and the numbered one
    // at 2i + 1; the second copy starts at 1400. For i = 40 that gives u40_40 at 80 and 1480, and
    // prefix n3_ with suffix _40 at 81 and 1481.
    const int names = 700;
    std::string xml = "<products>";
    for (int copy = 0; copy < 2; copy++)
        for (int i = 0; i < names; i++) {
            const std::string tail = std::to_string(i);
            xml += pair("u", algorithm("<prefix>u" + tail + "</prefix><suffix>_" + tail + "</suffix>"));
            // The remainder by 37 makes many numbered pairs share a prefix while their suffixes
            // still differ, so the prefix alone cannot find the pair.
            xml += pair("n", "<paramDesignator>band</paramDesignator>" +
                                 algorithm("<prefix>n" + std::to_string(i % 37) + "_</prefix><suffix>_" + tail +
                                           "</suffix>"));
        }
    pugi::xml_document document;
    catalogue::PairIndex index(productsOf(document, xml + "</products>"));
    ASSERT_EQ(index.pairs().size(), 4u * names);
    const auto second = static_cast<std::uint32_t>(2 * names); // where the second copy starts
    for (int i = 0; i < names; i++) {
        SCOPED_TRACE(i);
        const std::string tail = std::to_string(i), prefix = "n" + std::to_string(i % 37) + "_";
        const auto first = static_cast<std::uint32_t>(2 * i);
        EXPECT_EQ(index.firstUnnumbered("u" + tail + "_" + tail), first);
        EXPECT_EQ(index.firstNumbered(prefix, "_" + tail), first + 1);
        // Pairs of the same prefix and suffix form a chain in file order: from the first copy the
        // next one is the second copy, and from there the chain ends. Any member leads back to the
        // first.
        EXPECT_EQ(index.nextWithHeader(first + 1), second + first + 1);
        EXPECT_EQ(index.nextWithHeader(second + first + 1), catalogue::PairIndex::noPosition);
        EXPECT_EQ(index.firstWithHeader(second + first + 1), first + 1);
        EXPECT_EQ(index.firstWithHeader(first), catalogue::PairIndex::noPosition); // unnumbered
        EXPECT_EQ(index.firstNumbered(prefix, "_" + tail + "x"), catalogue::PairIndex::noPosition);
        // With the number 5 the name for i = 40 is n3_5_40. Both copies fit it, but a band pair
        // matches outright, so only the first is a candidate.
        const std::vector<catalogue::PairIndex::Candidate> found = index.candidates(prefix + "5_" + tail);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].position, first + 1);
        // Stops at the first i that fails, since the others would mostly repeat the same failure
        // hundreds of times.
        if (HasFailure())
            return;
    }
    ASSERT_NE(index.suffixLengthsOf("n3_"), nullptr);
    // The suffixes under n3_ come from i = 3, 40, 77, 114 and so on, so "_3", "_40" and "_114"
    // give the lengths 2, 3 and 4. Each length is listed once, in rising order, however many pairs
    // have it.
    EXPECT_EQ(*index.suffixLengthsOf("n3_"), (std::vector<std::size_t>{2, 3, 4}));
    // The remainders end at 36, so no numbered pair has this prefix, and a prefix without pairs
    // gives a null pointer rather than an empty list.
    EXPECT_EQ(index.suffixLengthsOf("n37_"), nullptr);
    // n0_ to n9_ have three characters and n10_ to n36_ four. The prefixes of the unnumbered
    // pairs, such as the two characters of u0, must not appear.
    EXPECT_EQ(index.numberedPrefixLengths(), (std::vector<std::size_t>{3, 4}));
}

// Each pair's naming items as a read of its own header gives them, though
// the walk's records reuse their storage from pair to pair: texts that are
// trimmed, made from defaults, or shared with the product included.
TEST(CatalogueIndex, NamingItemsAsEachPairsOwnHeaderRead) {
    // Each round adds four pairs: two under one band product, where the first takes its prefix
    // from the defaults and the second gives its own with blanks around it, then an unnumbered one
    // with only a suffix, then a wave one with only a prefix.
    std::string xml = "<products>";
    for (int i = 0; i < 300; i++) {
        const std::string n = std::to_string(i);
        xml += pair(" b" + n + " ", "<paramDesignator> band </paramDesignator>" + algorithm("") +
                                        "<algorithm name=' a" + n + " '><prefix> x" + n +
                                        "_ </prefix><description>d</description></algorithm>");
        xml += pair(" u" + n + " ", algorithm("<suffix>_" + n + "</suffix>"));
        xml += pair("w" + n, "<paramDesignator> visible </paramDesignator>" + algorithm("<prefix>w_</prefix>"));
    }
    pugi::xml_document document;
    catalogue::PairIndex index(productsOf(document, xml + "</products>"));
    ASSERT_EQ(index.pairs().size(), 4u * 300);
    for (const catalogue::PairIndex::Pair &pair : index.pairs()) {
        SCOPED_TRACE(pair.nodes.position);
        // Fresh records for each pair, so nothing from a neighbouring pair can reach the expected
        // values. The product is read first because the algorithm's header read takes items from
        // it.
        Record product, header;
        ASSERT_TRUE(catalogue::readProductHeader(*product, pair.nodes.productNode).empty());
        ASSERT_TRUE(catalogue::readAlgorithmHeader(*header, *product, pair.nodes.algorithmNode).empty());
        const catalogue::NameHeader expected = catalogue::nameHeaderOf(*header);
        EXPECT_EQ(pair.prefix(), expected.prefix);
        EXPECT_EQ(pair.suffix(), expected.suffix);
        // Copied from by the listing: never a view without data, empty or not.
        EXPECT_NE(pair.prefix().data(), nullptr);
        EXPECT_NE(pair.suffix().data(), nullptr);
        EXPECT_EQ(pair.designator(), header->paramDesignator);
        EXPECT_EQ(pair.numbering, expected.numbering);
        if (HasFailure())
            return;
    }
}

// Keys that all fall on one slot: each found past the others, the first
// position of a key kept, and the table grown past its first size.
TEST(PositionTable, KeysOfOneHash) {
    // Ten different keys, with "a" three times and "b" twice; a key's position is its place in
    // this list.
    const std::vector<std::string> keys = {"a", "b", "a", "c", "d", "b", "e", "f", "g", "h", "i", "j", "a"};
    catalogue::PositionTable table;
    std::vector<std::uint32_t> kept;
    // The table gets a hash and a position, not the key, and asks the callback whether the key at
    // a stored position equals the new one. It returns the position that stands for the key: "a"
    // at 2 and 12 gives back 0, "b" at 5 gives back 1, and a new key gives its own position.
    for (std::uint32_t position = 0; position < keys.size(); position++)
        kept.push_back(table.insert(42, position, [&](std::uint32_t other) { return keys[other] == keys[position]; }));
    EXPECT_EQ(kept, (std::vector<std::uint32_t>{0, 1, 0, 3, 4, 1, 6, 7, 8, 9, 10, 11, 0}));
    auto find = [&](const std::string &key) {
        return table.find(42, [&](std::uint32_t position) { return keys[position] == key; });
    };
    EXPECT_EQ(find("a"), 0u);
    EXPECT_EQ(find("j"), 11u);
    EXPECT_EQ(find("z"), catalogue::PositionTable::none);
    // The callback accepts any position, so only the comparison of the hashes can turn this search
    // away.
    EXPECT_EQ(table.find(43, [](std::uint32_t) { return true; }), catalogue::PositionTable::none)
        << "another hash is another key";
}
