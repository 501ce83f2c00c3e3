// The product catalogue's readers: how the elements of product.xml read
// into product records, over explicit pugixml nodes and records.  No
// process-wide state, no printing, no exits: a problem is described and
// returned, and the read carries on with what follows, so a checker can walk
// a whole document and collect every problem.  The process-wide facade
// (process/productInfo.cpp) turns the first problem of a read into the
// catalogue's message and exit status.
//
// Catalogue shape, as these rules read it:
//   <products>
//     <product name="...">            category required; paramDesignator*,
//       ...                            range*, algorithm+ and optional texts
//       <algorithm name="...">         description required; prefix, suffix,
//         ...                          cat_ix, rank, fillValue, prod_ix, ...
//       </algorithm>
//     </product>
//   </products>
// Element text is the first text or CDATA child (pugixml's child_value);
// integers read with strtol and reals with strtod in base 10, as in the "C"
// locale whatever the host's (a text that is not a number reads as 0,
#pragma once

#include "rules/catalogueNumbering.h"
#include "rules/catalogueProblems.h"
#include "rules/descriptionFormat.h"
#include "rules/firstChildren.h"
#include "rules/numberReading.h"
#include "rules/textArena.h"
#include "zoracat.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace catalogue {

// Sets record.dataType to a trimmed copy of typeText, then gives the record
// its type's fill value when record.fillValue is still exactly the default.
void applyType(productInfo_str &record, const char *typeText);

// ---- reading products and algorithms ------------------------------------

// The product's header into product: productName (trimmed name attribute, ""
// when missing), paramDesignator "none", then the numbering rules.  The
// wavelength bounds are left as they were unless paramDesignator elements
// set them.
Problems readProductHeader(productInfo_str &product, pugi::xml_node productNode);

// The whole product into product (cleared first), with number the number
// asked for (-1: none): texts, type and fill value, numbering, prod_ix =
// number when numbered, ranges.  A missing category is reported.
Problems readProduct(productInfo_str &product, pugi::xml_node productNode, int32_t number);

// The algorithm's header into algorithm: the header of productHeader, the
// algorithm name, its own numbering, prefix and suffix (with their defaults).
Problems readAlgorithmHeader(productInfo_str &algorithm, const productInfo_str &productHeader,
                             pugi::xml_node algorithmNode);

// The whole algorithm into algorithm, on top of a copy of product (the result
// of readProduct for the algorithm's product with the same number).  A
// missing description is reported; a description that is not a format for
// one integer is copied literally (see checkDescriptionFormat).  Every text
// of algorithm must be its own heap string, an empty description included
// (unlike copyProductInfo, this releases one).
Problems readAlgorithm(productInfo_str &algorithm, const productInfo_str &product, pugi::xml_node algorithmNode,
                       int32_t number);

// ---- what the readers look at ----------------------------------------------

// Every child element and attribute name that the readers above take from a
// products, product or algorithm element (and rangeValues and
// rangeAttributeNames from a range); nothing else in those elements is ever
// looked at, so a checker reports any other name as not read.  Whoever
// changes a reader changes its list here.
inline constexpr const char *productsElementNames[] = {"product"};
inline constexpr const char *productAttributeNames[] = {"name"};
inline constexpr const char *productElementNames[] = {
    "standardName", "units",         "palette",   "category", "displayScale",    "type",  "flag_values",
    "flag_meanings", "reference",    "comment",   "range",    "paramDesignator", "algorithm",
};
inline constexpr const char *algorithmAttributeNames[] = {"name"};
inline constexpr const char *algorithmElementNames[] = {
    "paramDesignator", "prefix",      "suffix",        "cat_ix",    "rank",    "units", "fillValue", "description",
    "prod_ix",         "flag_values", "flag_meanings", "reference", "comment", "type",  "range",
};

// The children of those lists that the readers take every one of (products,
// algorithms, ranges, and the paramDesignator values read in turn); of any
// other, only the first counts.
inline constexpr const char *repeatedElementNames[] = {"product", "algorithm", "range", "paramDesignator"};

// The element an unnumbered algorithm takes its number from; a numbered
// one's number is the one it is asked with, and the element is not read.
inline constexpr const char *prodIxElementName = "prod_ix";

// The children of an algorithm that are read as numbers, and how (see
// numberReading.h); a range's values are reals, its attributes xmlInteger.
struct NumberElement {
    const char *element;
    zoracat::NumberForm form;
};

inline constexpr NumberElement algorithmNumberElements[] = {
    {"cat_ix", zoracat::NumberForm::integer32},
    {"rank", zoracat::NumberForm::integer32},
    {"fillValue", zoracat::NumberForm::real},
    {"prod_ix", zoracat::NumberForm::integer32},
};

// A pair's header from its two nodes, as the cursor reads it: the product
// header into product, then the algorithm header into algorithm.
Problems readPairHeader(productInfo_str &product, productInfo_str &algorithm, pugi::xml_node productNode,
                        pugi::xml_node algorithmNode);

// The reader of a pair's full record from its two nodes, read with number
// (-1: none), in one pass into borrowed records (no heap copy per text):
// productRecord() then holds what readProduct gives for the product, and
// record() what readAlgorithm then gives on top of it, the pair's record,
// with the problems of both reads in that order.  The product's part is kept
// from one read to the next of the same product element and number, as a
// walk reads a product's algorithms one after another.  One reader serves
// the elements of one document.  The same pair read again with another
// number (a numbered pair's names one after another) reads again only what
// the number changes: prod_ix, the ranges that apply, the description
// filled with it.
class PairReader {
public:
    Problems read(pugi::xml_node productNode, pugi::xml_node algorithmNode, int32_t number);
    // The last read's records, valid until the next read.
    const productInfo_str &record() const { return pair_.record; }
    const productInfo_str &productRecord() const { return product_.record; }

    // The algorithm's items that the number changes, as its last read found them.
    struct NumberedItems {
        bool unnumbered = true; // isUnnumbered of the pair's record
        pugi::xml_node prodIx;
        DescriptionFormat description; // a numbered algorithm's: the description element's text
        bool hasDescription = false;
        pugi::xml_node firstRange;
    };

private:
    void renumber(int32_t number); // the last read's pair again with number

    BorrowedRecord product_;
    BorrowedRecord pair_;
    pugi::xml_node productNode_; // what product_ holds: this element read with productNumber_
    int32_t productNumber_ = -1;
    bool productUnnumbered_ = true; // isUnnumbered(product_.record)
    Problems productProblems_;
    pugi::xml_node productRange_;  // the product's first range
    pugi::xml_node algorithmNode_; // what pair_ holds: this algorithm of productNode_, read with productNumber_
    NumberedItems numbered_;
    Problems pairProblems_;
    // The ranges with an interval of the product and the algorithm, and
    // those that held productNumber_ (holdingRange), once asked.
    bool holdingsKnown_ = false;
    IntervalRanges productIntervals_, algorithmIntervals_;
    pugi::xml_node productHolding_, algorithmHolding_;
};

// The same read into records that own their texts: the product into
// product, the pair's record into algorithm (each replaced whole).
Problems readPair(productInfo_str &product, productInfo_str &algorithm, pugi::xml_node productNode,
                  pugi::xml_node algorithmNode, int32_t number);


// The problems a full read of a pair (readPair, PairReader) reports beyond
// those of the pair's header, in the order the read meets them: a product
// without a category, an algorithm without a description.  For a pair the
// cursor reaches, whose header reads without a problem, they are all the
// problems of its full read, without the cost of one.
Problems requiredItemProblems(pugi::xml_node productNode, pugi::xml_node algorithmNode);

// ---- for the cursor ----

// The names of the items every full read requires.
inline constexpr const char *categoryElementName = "category";
inline constexpr const char *descriptionElementName = "description";

// The children of a product the cursor looks at as it enters one, found in
// one pass (FirstChildren): the first paramDesignator its header is read
// from, its first algorithm, and the category a full read requires (a move
// that reads no header looks for the first two, one at a time).
enum ProductChild { productDesignator, productFirstAlgorithm, productCategory };
inline constexpr const char *productChildNames[] = {"paramDesignator", "algorithm", categoryElementName};
using ProductChildren = FirstChildren<productChildNames>;

// The children of an algorithm the cursor looks at, likewise: the first
// paramDesignator, prefix and suffix its header is read from, and the
// description a full read requires (a move that reads no header: the
// paramDesignator only).
enum AlgorithmChild { algorithmDesignator, algorithmPrefix, algorithmSuffix, algorithmDescription };
inline constexpr const char *algorithmChildNames[] = {"paramDesignator", "prefix", "suffix", descriptionElementName};
using AlgorithmChildren = FirstChildren<algorithmChildNames>;

// A header's naming items without a record, for walks that only need to
// know what the pairs are named: each text a view of the document, a
// literal, or (a default prefix or suffix) two such parts.
struct ProductNaming {
    std::string_view productName;
    NumberingValue numbering{"none", -1, -1};
};
struct AlgorithmNaming {
    std::string_view algorithmName;
    NumberingValue numbering; // the algorithm's own, else its product's
    JoinedText prefix;
    JoinedText suffix;
};

// The product's naming items into naming: the trimmed name attribute, then
// the numbering of its paramDesignator children (children are the
// product's): where it has none, the designator "none" and the bounds as
// naming held them, as a record's header read leaves its own.
void readProductNaming(ProductNaming &naming, pugi::xml_node productNode, const ProductChildren &children,
                       Problems &problems);

// The algorithm's naming items on top of its product's: its trimmed name
// attribute, its own numbering where it has paramDesignator children, its
// prefix and suffix trimmed, or their defaults.
AlgorithmNaming readAlgorithmNaming(const ProductNaming &product, pugi::xml_node algorithmNode,
                                    pugi::xml_node designators, pugi::xml_node prefix, pugi::xml_node suffix,
                                    Problems &problems);

// The product header into product, its texts stored by texts; children are
// the product's (productChildNames).
void readProductHeaderItems(productInfo_str &product, const TextStore &texts, pugi::xml_node productNode,
                            const ProductChildren &children, Problems &problems);

// The algorithm header as the cursor reads it into algorithm: the header of
// productHeader, then the algorithm's own name, numbering, prefix and suffix;
// children are the algorithm's (algorithmChildNames).
void readAlgorithmHeaderOnto(productInfo_str &algorithm, const TextStore &texts, const productInfo_str &productHeader,
                             pugi::xml_node algorithmNode, const AlgorithmChildren &children, Problems &problems);

} // namespace catalogue
