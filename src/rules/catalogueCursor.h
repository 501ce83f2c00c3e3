// The cursor over the catalogue's product/algorithm pairs: its moves in
// file order, the checks of each node it reaches, and the faults that stop
// a walk.
#pragma once

#include "rules/catalogueProblems.h"
#include "rules/textArena.h"
#include "zoracat.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace catalogue {

struct ProductNaming;   // catalogueReading.h
struct AlgorithmNaming; // catalogueReading.h

// ---- pairs ----------------------------------------------------------------

// The cursor's moves: the first product of the products element, the next
// product, the first and the next algorithm of a product.  Other elements in
// between are skipped; an empty node gives an empty node.
pugi::xml_node firstProductNode(pugi::xml_node productsNode);
pugi::xml_node nextProductNode(pugi::xml_node productNode);
pugi::xml_node firstAlgorithmNode(pugi::xml_node productNode);
pugi::xml_node nextAlgorithmNode(pugi::xml_node algorithmNode);

// True when node is an element named "product" ("algorithm").
bool isProductNode(pugi::xml_node node);
bool isAlgorithmNode(pugi::xml_node node);

// ---- the cursor -------------------------------------------------------------

// The cursor over product/algorithm pairs: the current product element and
// the current algorithm element under it, both empty before the first move
// and after the last pair; and the place in file order (0: the first) of the
// pair it stands at, or that its last move headed for.
struct PairCursor {
    pugi::xml_node productNode;
    pugi::xml_node algorithmNode;
    std::uint32_t position = 0; // a data file holds far fewer than 2^32 pairs
    // Whether the product has a category and the algorithm a description,
    // which a full read of the pair requires (requiredItemProblems): moves
    // that read headers note them as they pass the children, at no cost of
    // their own (moves that read none leave them false).
    bool productHasCategory = false;
    bool algorithmHasDescription = false;

    bool hasRequiredItems() const { return productHasCategory && algorithmHasDescription; }
};

// Why a cursor move cannot reach the pair it is heading for.
struct CursorFault {
    enum class Kind {
        noProduct,          // the products element holds no product element
        notAProductNode,    // name: the name of the node found
        notAnAlgorithmNode, // name: the name of the node found
        noAlgorithm,        // name: the product's name; firstProduct: it is the first product
        headerProblem,      // problem: the first problem of a header read
    };
    Kind kind = Kind::noProduct;
    std::string name;
    bool firstProduct = false;
    Problem problem{};
    // Where the fault stands, for a line number (node.offset_debug()): the
    // products element (noProduct), the node found (notAProductNode,
    // notAnAlgorithmNode), the product (noAlgorithm), problem.node
    // (headerProblem).
    pugi::xml_node node;
};

// The fault of a node where the cursor expects a product element
// (notAProductNode) or an algorithm element (notAnAlgorithmNode); none when
// it is one.
std::optional<CursorFault> productNodeFault(pugi::xml_node node);
std::optional<CursorFault> algorithmNodeFault(pugi::xml_node node);

// A one-line English description of a cursor fault, in the catalogue's own
// words (as describeProblem), e.g.
//   could not find first algorithm tag for product=chl
std::string describeCursorFault(const CursorFault &fault);

struct CursorMove {
    enum class Outcome { atPair, pastLastPair, fault };
    Outcome outcome = Outcome::pastLastPair;
    // Outcome::fault only: a move that reaches a pair makes none, and its
    // result holds no room for one (a move per pair).
    std::unique_ptr<CursorFault> fault;
};

// Where a move reads the headers of the pair it reaches: the product header
// into the product record when it enters a product, then the algorithm
// header into the algorithm record.
//   PairHeaders(): nowhere; the move only checks (the same checks and
//     faults), for a walk that reads each pair it reaches in full.
//   PairHeaders(product, algorithm): into records that own their texts; the
//     records are touched only once a product is found (so they may be null
//     while productsNode is empty).
//   PairHeaders(borrowed product, borrowed algorithm): the same header values
//     (prefix, suffix, numbering, wavelength bounds, the product name)
//     without a heap copy per text.
//   PairHeaders(product naming, algorithm naming): the naming items alone,
//     without a record (catalogueReading.h), for walks that only need to
//     know where the pairs are and what they are named.
class PairHeaders {
public:
    PairHeaders() = default;
    PairHeaders(productInfo_str *product, productInfo_str *algorithm)
        : product_(product), algorithm_(algorithm), readsHeaders_(true) {}
    PairHeaders(BorrowedRecord &product, BorrowedRecord &algorithm)
        : product_(&product.record), algorithm_(&algorithm.record), productArena_(&product.arena),
          algorithmArena_(&algorithm.arena), readsHeaders_(true) {}
    PairHeaders(ProductNaming &product, AlgorithmNaming &algorithm)
        : productNaming_(&product), algorithmNaming_(&algorithm), readsHeaders_(true) {}

    bool readsHeaders() const { return readsHeaders_; }
    // Where the naming items go (null: into the records).
    ProductNaming *productNaming() const { return productNaming_; }
    AlgorithmNaming *algorithmNaming() const { return algorithmNaming_; }
    productInfo_str *product() const { return product_; }
    productInfo_str *algorithm() const { return algorithm_; }
    // How a header read stores the texts of each record; a borrowed record's
    // arena is emptied first, as its texts are those of one read only.
    TextStore productTexts() const { return textsOf(productArena_); }
    TextStore algorithmTexts() const { return textsOf(algorithmArena_); }

private:
    static TextStore textsOf(TextArena *arena) {
        if (arena == nullptr)
            return TextStore();
        arena->reset();
        return TextStore(*arena);
    }

    productInfo_str *product_ = nullptr;
    productInfo_str *algorithm_ = nullptr;
    TextArena *productArena_ = nullptr;
    TextArena *algorithmArena_ = nullptr;
    ProductNaming *productNaming_ = nullptr;
    AlgorithmNaming *algorithmNaming_ = nullptr;
    bool readsHeaders_ = false;
};

// The cursor's two moves.  Each moves the cursor's nodes, checks each node
// it reaches and reads the headers of the pair it reaches as headers say.
// A move stops at the first fault.
//   moveToFirstPair: the first algorithm of the first product (position 0).
//   moveToNextPair: the next algorithm, else the first algorithm of the next
//     product (position + 1); pastLastPair (the cursor then empty) when
//     there is none, also for an empty cursor.
CursorMove moveToFirstPair(PairCursor &cursor, pugi::xml_node productsNode, const PairHeaders &headers = {});
CursorMove moveToNextPair(PairCursor &cursor, const PairHeaders &headers = {});

} // namespace catalogue
