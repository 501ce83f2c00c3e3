// The cursor over the catalogue's pairs (see catalogueCursor.h).
#include "rules/catalogueCursor.h"

#include "rules/catalogueNumbering.h"
#include "rules/catalogueReading.h"

#include <cstring>

namespace catalogue {

namespace {

// Walks the product/algorithm pairs of a pugixml tree in document order, one pair per move,
// keeping its place in the caller's PairCursor. A move finds the next node by name, then
// enterProduct or enterAlgorithm checks its type and reads its header to wherever PairHeaders
// points. An algorithm's header is read against its product's, so a product is entered before its
// algorithms and its header results must stay in place until the last of them is done. The first
// fault ends a move and travels back inside the CursorMove, and describeCursorFault turns it into
// text.
constexpr const char *productNodeName = "product";
constexpr const char *algorithmNodeName = productChildNames[productFirstAlgorithm];

} // namespace

pugi::xml_node firstProductNode(pugi::xml_node productsNode) { return productsNode.child(productNodeName); }
pugi::xml_node nextProductNode(pugi::xml_node productNode) { return productNode.next_sibling(productNodeName); }
pugi::xml_node firstAlgorithmNode(pugi::xml_node productNode) { return productNode.child(algorithmNodeName); }
pugi::xml_node nextAlgorithmNode(pugi::xml_node algorithmNode) { return algorithmNode.next_sibling(algorithmNodeName); }

bool isProductNode(pugi::xml_node node) {
    // The type is tested as well as the name, because a processing instruction has a name too:
    // <?product?> is not a product element. An empty node fails on its type.
    return node.type() == pugi::node_element && std::strcmp(node.name(), productNodeName) == 0;
}

bool isAlgorithmNode(pugi::xml_node node) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), algorithmNodeName) == 0;
}

namespace {

CursorMove atPair() { return {CursorMove::Outcome::atPair, nullptr}; }

CursorFault faultAt(CursorFault::Kind kind, pugi::xml_node node, std::string name = "", bool firstProduct = false) {
    CursorFault fault;
    fault.kind = kind;
    fault.name = std::move(name);
    fault.firstProduct = firstProduct;
    fault.node = node;
    return fault;
}

CursorMove faulted(CursorFault fault) {
    return {CursorMove::Outcome::fault, std::make_unique<CursorFault>(std::move(fault))};
}

CursorMove faulted(CursorFault::Kind kind, pugi::xml_node node, std::string name = "", bool firstProduct = false) {
    return faulted(faultAt(kind, node, std::move(name), firstProduct));
}

CursorMove faulted(const Problems &problems) {
    // The list must not be empty, as front() is read. Only the first problem is kept, and its node
    // becomes the place of the fault.
    CursorMove move = faulted(CursorFault::Kind::headerProblem, problems.front().node);
    move.fault->problem = problems.front();
    return move;
}

// The moves reach each product and algorithm by its name (the node finders
// above and the header's children): of the node checks, only its type is
// left to test, and the fault is made by the full check.
bool isElement(pugi::xml_node namedNode) { return namedNode.type() == pugi::node_element; }

// Enters the product at cursor.productNode: checks it, reads its header and
// goes to its first algorithm.
CursorMove enterProduct(PairCursor &cursor, const PairHeaders &headers, bool firstProduct) {
    // A search by name can also find a processing instruction of that name. The full check then
    // supplies the fault, so the usual element costs one type test and no string comparison.
    if (!isElement(cursor.productNode))
        if (std::optional<CursorFault> fault = productNodeFault(cursor.productNode))
            return faulted(std::move(*fault));
    Problems problems;
    if (!headers.readsHeaders()) {
        // Two items: pugixml's own searches pass a child at less cost.
        readNumbering(cursor.productNode.child(productChildNames[productDesignator]), problems);
        cursor.algorithmNode = firstAlgorithmNode(cursor.productNode);
    } else {
        const ProductChildren children(cursor.productNode);
        // Set again for each product entered and left alone by moves within the product, so it
        // holds for each of its algorithms.
        cursor.productHasCategory = children.has(productCategory);
        // The naming target is tested first because product() is null when PairHeaders was made
        // from namings.
        if (headers.productNaming() != nullptr)
            readProductNaming(*headers.productNaming(), cursor.productNode, children, problems);
        else
            readProductHeaderItems(*headers.product(), headers.productTexts(), cursor.productNode, children,
                                   problems);
        cursor.algorithmNode = children[productFirstAlgorithm];
    }
    // Header problems come before the test for an algorithm, so a product with both faults is
    // reported by its header problem.
    if (!problems.empty())
        return faulted(problems);
    if (!cursor.algorithmNode) {
        // The name is taken from where this header read put it, or straight from the attribute
        // when the move only checks. It is copied into a string that the fault owns, since the
        // naming or record may be overwritten by a later read.
        std::string productName(headers.productNaming() != nullptr ? headers.productNaming()->productName
                                : headers.readsHeaders() ? textOf(headers.product()->productName)
                                                         : trimmedView(cursor.productNode.attribute("name").value()));
        return faulted(CursorFault::Kind::noAlgorithm, cursor.productNode, productName, firstProduct);
    }
    return atPair();
}

// Checks the algorithm at cursor.algorithmNode and reads its header.
CursorMove enterAlgorithm(PairCursor &cursor, const PairHeaders &headers) {
    if (!isElement(cursor.algorithmNode))
        if (std::optional<CursorFault> fault = algorithmNodeFault(cursor.algorithmNode))
            return faulted(std::move(*fault));
    Problems problems;
    if (!headers.readsHeaders()) {
        readNumbering(cursor.algorithmNode.child(algorithmChildNames[algorithmDesignator]), problems);
    } else {
        const AlgorithmChildren children(cursor.algorithmNode);
        cursor.algorithmHasDescription = children.has(algorithmDescription);
        // The naming is replaced as a whole, even if problems turn up, so its contents count only
        // when the move ends at a pair. A non-null algorithm naming implies a product naming, as
        // one constructor sets both.
        if (headers.algorithmNaming() != nullptr)
            *headers.algorithmNaming() =
                readAlgorithmNaming(*headers.productNaming(), cursor.algorithmNode, children[algorithmDesignator],
                                    children[algorithmPrefix], children[algorithmSuffix], problems);
        else
            readAlgorithmHeaderOnto(*headers.algorithm(), headers.algorithmTexts(), *headers.product(),
                                    cursor.algorithmNode, children, problems);
    }
    if (!problems.empty())
        return faulted(problems);
    return atPair();
}

} // namespace

std::optional<CursorFault> productNodeFault(pugi::xml_node node) {
    if (isProductNode(node))
        return std::nullopt;
    return faultAt(CursorFault::Kind::notAProductNode, node, node.name());
}

std::optional<CursorFault> algorithmNodeFault(pugi::xml_node node) {
    if (isAlgorithmNode(node))
        return std::nullopt;
    return faultAt(CursorFault::Kind::notAnAlgorithmNode, node, node.name());
}

CursorMove moveToFirstPair(PairCursor &cursor, pugi::xml_node productsNode, const PairHeaders &headers) {
    cursor.position = 0;
    cursor.productNode = firstProductNode(productsNode);
    if (!cursor.productNode)
        return faulted(CursorFault::Kind::noProduct, productsNode);
    CursorMove move = enterProduct(cursor, headers, true);
    if (move.outcome != CursorMove::Outcome::atPair)
        return move;
    return enterAlgorithm(cursor, headers);
}

CursorMove moveToNextPair(PairCursor &cursor, const PairHeaders &headers) {
    // Counted before it is known whether a pair follows, so a fault leaves the place of the pair
    // the move was heading for. With three pairs the positions run 0, 1, 2, and the move past the
    // last one leaves 3.
    cursor.position++;
    cursor.algorithmNode = nextAlgorithmNode(cursor.algorithmNode);
    // An empty cursor also comes through here: the sibling of an empty node is empty, for the
    // algorithm and then for the product.
    if (!cursor.algorithmNode) {
        cursor.productNode = nextProductNode(cursor.productNode);
        if (!cursor.productNode)
            return {CursorMove::Outcome::pastLastPair, nullptr};
        CursorMove move = enterProduct(cursor, headers, false);
        if (move.outcome != CursorMove::Outcome::atPair)
            return move;
    }
    // When the product has a further algorithm, enterProduct is not called, so the product's
    // header stays as it was read on entering it.
    return enterAlgorithm(cursor, headers);
}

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
    // Reached only by a value outside the enumeration, since each kind returns above.
    return "unknown fault";
}

} // namespace catalogue
