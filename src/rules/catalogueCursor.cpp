// The cursor over the catalogue's pairs (see catalogueCursor.h).
#include "rules/catalogueCursor.h"

#include "rules/catalogueNumbering.h"
#include "rules/catalogueReading.h"

#include <cstring>

namespace catalog {

pugi::xml_node firstProductNode(pugi::xml_node productsNode) { return productsNode.child("product"); }
pugi::xml_node nextProductNode(pugi::xml_node productNode) { return productNode.next_sibling("product"); }
pugi::xml_node firstAlgorithmNode(pugi::xml_node productNode) { return productNode.child("algorithm"); }
pugi::xml_node nextAlgorithmNode(pugi::xml_node algorithmNode) { return algorithmNode.next_sibling("algorithm"); }

bool isProductNode(pugi::xml_node node) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), "product") == 0;
}

bool isAlgorithmNode(pugi::xml_node node) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), "algorithm") == 0;
}

namespace {

CursorMove atPair() { return {CursorMove::Outcome::atPair, {}}; }

CursorMove faulted(CursorFault::Kind kind, pugi::xml_node node, std::string name = "", bool firstProduct = false) {
    CursorFault fault;
    fault.kind = kind;
    fault.name = std::move(name);
    fault.firstProduct = firstProduct;
    fault.node = node;
    return {CursorMove::Outcome::fault, std::move(fault)};
}

CursorMove faulted(const Problems &problems) {
    CursorMove move = faulted(CursorFault::Kind::headerProblem, problems.front().node);
    move.fault.problem = problems.front();
    return move;
}

// The two records a move reads headers into, and how each stores its texts
// (an arena, when there is one, is emptied before each header read); none
// for a move that only checks.
struct HeaderRecords {
    productInfo_str *product = nullptr;
    productInfo_str *algorithm = nullptr;
    TextArena *productArena = nullptr;
    TextArena *algorithmArena = nullptr;
    bool readsHeaders = true;

    TextStore productTexts() const { return productArena ? TextStore(*productArena) : TextStore(); }
    TextStore algorithmTexts() const { return algorithmArena ? TextStore(*algorithmArena) : TextStore(); }
};

HeaderRecords ownedRecords(productInfo_str *product, productInfo_str *algorithm) { return {product, algorithm}; }

HeaderRecords borrowedRecords(BorrowedRecord &product, BorrowedRecord &algorithm) {
    return {&product.record, &algorithm.record, &product.arena, &algorithm.arena};
}

HeaderRecords checksOnly() {
    HeaderRecords records;
    records.readsHeaders = false;
    return records;
}

// Enters the product at cursor.productNode: checks it, reads its header and
// goes to its first algorithm.
CursorMove enterProduct(PairCursor &cursor, const HeaderRecords &records, bool firstProduct) {
    if (!isProductNode(cursor.productNode))
        return faulted(CursorFault::Kind::notAProductNode, cursor.productNode, cursor.productNode.name());
    Problems problems;
    if (!records.readsHeaders) {
        readNumbering(cursor.productNode.child("paramDesignator"), problems);
    } else {
        if (records.productArena)
            records.productArena->reset();
        readProductHeaderItems(*records.product, records.productTexts(), cursor.productNode, problems);
    }
    if (!problems.empty())
        return faulted(problems);
    cursor.algorithmNode = firstAlgorithmNode(cursor.productNode);
    if (!cursor.algorithmNode) {
        std::string productName(records.readsHeaders ? textOf(records.product->productName)
                                                     : trimmedView(cursor.productNode.attribute("name").value()));
        return faulted(CursorFault::Kind::noAlgorithm, cursor.productNode, productName, firstProduct);
    }
    return atPair();
}

// Checks the algorithm at cursor.algorithmNode and reads its header.
CursorMove enterAlgorithm(const PairCursor &cursor, const HeaderRecords &records) {
    if (!isAlgorithmNode(cursor.algorithmNode))
        return faulted(CursorFault::Kind::notAnAlgorithmNode, cursor.algorithmNode, cursor.algorithmNode.name());
    Problems problems;
    if (!records.readsHeaders) {
        readNumbering(cursor.algorithmNode.child("paramDesignator"), problems);
    } else {
        if (records.algorithmArena)
            records.algorithmArena->reset();
        readAlgorithmHeaderOnto(*records.algorithm, records.algorithmTexts(), *records.product, cursor.algorithmNode,
                                problems);
    }
    if (!problems.empty())
        return faulted(problems);
    return atPair();
}

CursorMove moveToFirstPair(PairCursor &cursor, pugi::xml_node productsNode, const HeaderRecords &records) {
    cursor.productNode = firstProductNode(productsNode);
    if (!cursor.productNode)
        return faulted(CursorFault::Kind::noProduct, productsNode);
    CursorMove move = enterProduct(cursor, records, true);
    if (move.outcome != CursorMove::Outcome::atPair)
        return move;
    return enterAlgorithm(cursor, records);
}

CursorMove moveToNextPair(PairCursor &cursor, const HeaderRecords &records) {
    cursor.algorithmNode = nextAlgorithmNode(cursor.algorithmNode);
    if (!cursor.algorithmNode) {
        cursor.productNode = nextProductNode(cursor.productNode);
        if (!cursor.productNode)
            return {CursorMove::Outcome::pastLastPair, {}};
        CursorMove move = enterProduct(cursor, records, false);
        if (move.outcome != CursorMove::Outcome::atPair)
            return move;
    }
    return enterAlgorithm(cursor, records);
}

} // namespace

CursorMove moveToFirstPair(PairCursor &cursor, pugi::xml_node productsNode, productInfo_str *product,
                           productInfo_str *algorithm) {
    return moveToFirstPair(cursor, productsNode, ownedRecords(product, algorithm));
}

CursorMove moveToNextPair(PairCursor &cursor, productInfo_str *product, productInfo_str *algorithm) {
    return moveToNextPair(cursor, ownedRecords(product, algorithm));
}

CursorMove moveToFirstPair(PairCursor &cursor, pugi::xml_node productsNode, BorrowedRecord &product,
                           BorrowedRecord &algorithm) {
    return moveToFirstPair(cursor, productsNode, borrowedRecords(product, algorithm));
}

CursorMove moveToNextPair(PairCursor &cursor, BorrowedRecord &product, BorrowedRecord &algorithm) {
    return moveToNextPair(cursor, borrowedRecords(product, algorithm));
}

CursorMove moveToFirstPair(PairCursor &cursor, pugi::xml_node productsNode) {
    return moveToFirstPair(cursor, productsNode, checksOnly());
}

CursorMove moveToNextPair(PairCursor &cursor) { return moveToNextPair(cursor, checksOnly()); }

std::string describeCursorFault(const CursorFault &fault) {
    using Kind = CursorFault::Kind;
    switch (fault.kind) {
    case Kind::noProduct:
        return "could not find first product tag";
    case Kind::notAProductNode:
        return "\"product\" node expected, found \"" + fault.name + "\"";
    case Kind::notAnAlgorithmNode:
        return "\"algorithm\" node expected, found \"" + fault.name + "\"";
    case Kind::noAlgorithm:
        return "could not find first algorithm tag for product=" + fault.name;
    case Kind::headerProblem:
        return describeProblem(fault.problem);
    }
    return "unknown fault";
}

} // namespace catalog
