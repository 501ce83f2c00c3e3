// The cursor over the catalogue's product/algorithm pairs: its moves in
// file order, the checks of each node it reaches, and the faults that stop
// a walk.
#pragma once

#include "rules/catalogueProblems.h"
#include "rules/textArena.h"
#include "zoracat.h"

#include <pugixml.hpp>

#include <string>

namespace catalog {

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
// the current algorithm element under it; both empty before the first move
// and after the last pair.
struct PairCursor {
    pugi::xml_node productNode;
    pugi::xml_node algorithmNode;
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

// A one-line English description of a cursor fault, in the catalogue's own
// words (as describeProblem), e.g.
//   could not find first algorithm tag for product=chl
std::string describeCursorFault(const CursorFault &fault);

struct CursorMove {
    enum class Outcome { atPair, pastLastPair, fault };
    Outcome outcome = Outcome::pastLastPair;
    CursorFault fault; // Outcome::fault
};

// The cursor's two moves.  Each moves the cursor's nodes, checks each node
// it reaches, and reads the headers of the pair it reaches: the product
// header into *product when it enters a product, then the algorithm header
// into *algorithm.  The records are touched only once a product is found
// (so they may be null while productsNode is empty).  A move stops at the
// first fault, leaving the cursor where it found it.
//   moveToFirstPair: the first algorithm of the first product.
//   moveToNextPair: the next algorithm, else the first algorithm of the next
//     product; pastLastPair (the cursor then empty) when there is none, also
//     for an empty cursor.
CursorMove moveToFirstPair(PairCursor &cursor, pugi::xml_node productsNode, productInfo_str *product,
                           productInfo_str *algorithm);
CursorMove moveToNextPair(PairCursor &cursor, productInfo_str *product, productInfo_str *algorithm);

// The same moves with borrowed header records: the same checks, faults and
// header values (prefix, suffix, numbering, wavelength bounds, the product
// name), without a heap copy per text.  For walks that only need to know
// where the pairs are and what they are named.
CursorMove moveToFirstPair(PairCursor &cursor, pugi::xml_node productsNode, BorrowedRecord &product,
                           BorrowedRecord &algorithm);
CursorMove moveToNextPair(PairCursor &cursor, BorrowedRecord &product, BorrowedRecord &algorithm);

// The same moves, checking only: the same checks and faults, no header read
// into a record.  For a walk that reads each pair it reaches in full.
CursorMove moveToFirstPair(PairCursor &cursor, pugi::xml_node productsNode);
CursorMove moveToNextPair(PairCursor &cursor);

} // namespace catalog
