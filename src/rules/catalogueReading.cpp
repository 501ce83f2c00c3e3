// The product catalogue's readers (see catalogueReading.h).
#include "rules/catalogueReading.h"

#include "rules/catalogueNames.h"
#include "rules/catalogueNumbering.h"
#include "rules/catalogueTables.h"
#include "rules/descriptionFormat.h"
#include "rules/productRecord.h"

#include <cstring>

namespace catalogue {

namespace {

// The names of the children that product and algorithm elements are read
// from.  Items finds the first child of each (what node.child(name) gives)
// in one pass over an element's children.
enum class Item {
    standardName,
    units,
    palette,
    category,
    displayScale,
    type,
    flag_values,
    flag_meanings,
    reference,
    comment,
    paramDesignator,
    range,
    prefix,
    suffix,
    cat_ix,
    rank,
    fillValue,
    description,
    prod_ix,
    count
};

constexpr const char *itemNames[] = {
    "standardName", "units",           "palette", "category", "displayScale", "type",   "flag_values",
    "flag_meanings", "reference",      "comment", "paramDesignator", "range", "prefix", "suffix",
    "cat_ix",       "rank",            "fillValue", "description", "prod_ix",
};
static_assert(sizeof itemNames / sizeof itemNames[0] == static_cast<std::size_t>(Item::count), "a name per item");

// The items read here and the header's lists of what the readers look at
// (which the checker reports against) name the same elements.
constexpr bool sameName(const char *a, const char *b) {
    while (*a != '\0' && *a == *b)
        ++a, ++b;
    return *a == *b;
}
template <std::size_t N> constexpr bool listed(const char *const (&names)[N], const char *name) {
    for (const char *listedName : names)
        if (sameName(listedName, name))
            return true;
    return false;
}
constexpr bool itemsAreTheListedElements() {
    for (const char *item : itemNames)
        if (!listed(productElementNames, item) && !listed(algorithmElementNames, item))
            return false;
    for (const char *element : productElementNames)
        if (!sameName(element, "algorithm") && !listed(itemNames, element))
            return false;
    for (const char *element : algorithmElementNames)
        if (!listed(itemNames, element))
            return false;
    return true;
}
static_assert(itemsAreTheListedElements(), "the one-pass reader and productElementNames/algorithmElementNames agree");

// The items of an element, found in one pass (FirstChildren) and asked for
// by Item.
class Items : FirstChildren<itemNames> {
public:
    using FirstChildren::FirstChildren;
    pugi::xml_node operator[](Item item) const { return FirstChildren::operator[](std::size_t(item)); }
    bool has(Item item) const { return FirstChildren::has(std::size_t(item)); }
};

// Sets field to a trimmed copy of the text of the item, when there is one.
void readOptionalText(char *&field, const TextStore &texts, const Items &items, Item item) {
    if (items.has(item))
        texts.set(field, trimmedView(items[item].child_value()));
}

// The items every full read requires, and the problem of each when missing.
static_assert(sameName(categoryElementName, itemNames[std::size_t(Item::category)]) &&
                  sameName(descriptionElementName, itemNames[std::size_t(Item::description)]),
              "the required items are items");

Problem missingCategory(std::string_view productName, pugi::xml_node productNode) {
    return {ProblemKind::missingCategory, std::string(productName), "", productNode};
}

Problem missingDescription(std::string_view productName, std::string_view algorithmName,
                           pugi::xml_node algorithmNode) {
    return {ProblemKind::missingDescription, std::string(productName), std::string(algorithmName), algorithmNode};
}

void applyType(productInfo_str &record, const TextStore &texts, const char *typeText) {
    texts.set(record.dataType, trimmedView(typeText));
    if (record.fillValue != defaultFillValue)
        return;
    if (std::optional<double> fill = fillValueForType(record.dataType))
        record.fillValue = *fill;
}

} // namespace

void applyType(productInfo_str &record, const char *typeText) { applyType(record, TextStore(), typeText); }

void readProductNaming(ProductNaming &naming, pugi::xml_node productNode, const ProductChildren &children,
                       Problems &problems) {
    naming.productName = trimmedView(productNode.attribute("name").value());
    naming.numbering = {"none", naming.numbering.waveMin, naming.numbering.waveMax}; // the bounds stay
    if (children.has(productDesignator))
        naming.numbering = readNumbering(children[productDesignator], problems);
}

AlgorithmNaming readAlgorithmNaming(const ProductNaming &product, pugi::xml_node algorithmNode,
                                    pugi::xml_node designators, pugi::xml_node prefix, pugi::xml_node suffix,
                                    Problems &problems) {
    AlgorithmNaming naming;
    naming.algorithmName = trimmedView(algorithmNode.attribute("name").value());
    naming.numbering = designators ? readNumbering(designators, problems) : product.numbering;
    naming.prefix = prefix ? JoinedText{trimmedView(prefix.child_value()), {}}
                           : defaultPrefixParts(product.productName,
                                                numberingOf(naming.numbering.designator) != Numbering::none);
    naming.suffix =
        suffix ? JoinedText{trimmedView(suffix.child_value()), {}} : defaultSuffixParts(naming.algorithmName);
    return naming;
}

void readProductHeaderItems(productInfo_str &product, const TextStore &texts, pugi::xml_node productNode,
                            const ProductChildren &children, Problems &problems) {
    // The bounds stay as the record holds them unless paramDesignator
    // elements set them.
    ProductNaming naming;
    naming.numbering = {"none", product.paramWaveMin, product.paramWaveMax};
    readProductNaming(naming, productNode, children, problems);
    texts.set(product.productName, naming.productName);
    setNumbering(product, texts, naming.numbering);
}

namespace {

// What the number changes in a product's read besides the ranges, the
// rest read: prod_ix when the product is numbered (unnumbered: whether
// isUnnumbered(product), found once for all its numbers).
void applyProductNumber(productInfo_str &product, bool unnumbered, int32_t number) {
    if (!unnumbered)
        product.prod_ix = number;
}

// What the number changes in an algorithm's read besides the ranges, on top
// of its product's record and the rest read: prod_ix (the prod_ix element's
// of an unnumbered algorithm, the number of a numbered one), a numbered
// algorithm's description filled with the number (unnumbered: whether
// isUnnumbered(algorithm); format: the description element's, null when
// there is none; description a buffer).
void applyAlgorithmNumber(productInfo_str &algorithm, const TextStore &texts, std::string &description,
                          bool unnumbered, pugi::xml_node prodIx, const DescriptionFormat *format, int32_t number) {
    if (unnumbered) {
        if (prodIx)
            algorithm.prod_ix = integerOf(prodIx.child_value());
    } else {
        algorithm.prod_ix = number;
        if (format != nullptr) {
            format->fillInto(description, number);
            texts.set(algorithm.description, description);
        }
    }
}

// Everything of a product after the clear (the defaults).
void readProductItems(productInfo_str &product, const TextStore &texts, pugi::xml_node productNode, int32_t number,
                      Problems &problems, pugi::xml_node *firstRange = nullptr) {
    Items items(productNode);
    if (firstRange != nullptr)
        *firstRange = items[Item::range];
    texts.set(product.productName, trimmedView(productNode.attribute("name").value()));
    readOptionalText(product.standardName, texts, items, Item::standardName);
    readOptionalText(product.units, texts, items, Item::units);
    readOptionalText(product.palette, texts, items, Item::palette);
    if (items.has(Item::category))
        texts.set(product.category, trimmedView(items[Item::category].child_value()));
    else
        problems.push_back(missingCategory(textOf(product.productName), productNode));
    readOptionalText(product.displayScale, texts, items, Item::displayScale);
    if (items.has(Item::type))
        applyType(product, texts, items[Item::type].child_value());
    readOptionalText(product.flag_values, texts, items, Item::flag_values);
    readOptionalText(product.flag_meanings, texts, items, Item::flag_meanings);
    readOptionalText(product.reference, texts, items, Item::reference);
    readOptionalText(product.comment, texts, items, Item::comment);
    applyNumbering(product, texts, items[Item::paramDesignator], problems);
    applyProductNumber(product, isUnnumbered(product), number);
    applyRangesFrom(product, items[Item::range], number);
}

// The algorithm's name, numbering, prefix and suffix, on top of its
// product's header (already in algorithm), from the algorithm's element and
// its first paramDesignator, prefix and suffix children.
void readAlgorithmHeaderItems(productInfo_str &algorithm, const TextStore &texts, pugi::xml_node algorithmNode,
                              pugi::xml_node designators, pugi::xml_node prefix, pugi::xml_node suffix,
                              Problems &problems) {
    const ProductNaming product{
        textOf(algorithm.productName),
        {textOf(algorithm.paramDesignator), algorithm.paramWaveMin, algorithm.paramWaveMax}};
    const AlgorithmNaming naming = readAlgorithmNaming(product, algorithmNode, designators, prefix, suffix, problems);
    texts.set(algorithm.algorithmName, naming.algorithmName);
    if (designators)
        setNumbering(algorithm, texts, naming.numbering);
    texts.set(algorithm.prefix, naming.prefix);
    texts.set(algorithm.suffix, naming.suffix);
}

// Everything of an algorithm on top of its product's record (already in
// algorithm); description is a buffer for the filled-in description.
void readAlgorithmItems(productInfo_str &algorithm, const TextStore &texts, std::string &description,
                        pugi::xml_node algorithmNode, int32_t number, Problems &problems,
                        PairReader::NumberedItems *numbered = nullptr) {
    Items items(algorithmNode);
    readAlgorithmHeaderItems(algorithm, texts, algorithmNode, items[Item::paramDesignator], items[Item::prefix],
                             items[Item::suffix], problems);
    algorithm.cat_ix = integerOf(items[Item::cat_ix].child_value());
    if (items.has(Item::rank))
        algorithm.rank = integerOf(items[Item::rank].child_value());
    readOptionalText(algorithm.units, texts, items, Item::units);
    if (items.has(Item::fillValue))
        algorithm.fillValue = realOf(items[Item::fillValue].child_value());

    const bool hasDescription = items.has(Item::description);
    std::string_view text;
    if (hasDescription) {
        text = descriptionView(items[Item::description].child_value());
        texts.set(algorithm.titleFormat, text);
    } else {
        problems.push_back(missingDescription(textOf(algorithm.productName), textOf(algorithm.algorithmName),
                                              algorithmNode));
    }
    // A numbered algorithm's description is a format for its number, checked
    // and parsed here once for every number it is filled with.
    const bool unnumbered = isUnnumbered(algorithm);
    DescriptionFormat format;
    if (unnumbered && hasDescription)
        texts.set(algorithm.description, text);
    else if (hasDescription)
        format = DescriptionFormat(text);

    readOptionalText(algorithm.flag_values, texts, items, Item::flag_values);
    readOptionalText(algorithm.flag_meanings, texts, items, Item::flag_meanings);
    readOptionalText(algorithm.reference, texts, items, Item::reference);
    readOptionalText(algorithm.comment, texts, items, Item::comment);
    if (items.has(Item::type))
        applyType(algorithm, texts, items[Item::type].child_value());
    applyAlgorithmNumber(algorithm, texts, description, unnumbered, items[Item::prod_ix],
                         hasDescription ? &format : nullptr, number);
    applyRangesFrom(algorithm, items[Item::range], number);
    if (numbered != nullptr)
        *numbered = {unnumbered, items[Item::prod_ix], format, hasDescription, items[Item::range]};
}

} // namespace

void readAlgorithmHeaderOnto(productInfo_str &algorithm, const TextStore &texts, const productInfo_str &productHeader,
                             pugi::xml_node algorithmNode, const AlgorithmChildren &children, Problems &problems) {
    texts.copy(algorithm.productName, productHeader.productName);
    texts.copy(algorithm.paramDesignator, productHeader.paramDesignator);
    algorithm.paramWaveMin = productHeader.paramWaveMin;
    algorithm.paramWaveMax = productHeader.paramWaveMax;
    texts.release(algorithm.algorithmName);
    texts.release(algorithm.prefix);
    texts.release(algorithm.suffix);
    readAlgorithmHeaderItems(algorithm, texts, algorithmNode, children[algorithmDesignator], children[algorithmPrefix],
                             children[algorithmSuffix], problems);
}

namespace {

// Makes record a deep copy of source, as a reader that owns record replaces
// its whole content: an empty description is released too, where
// copyProductInfo leaves an empty one to its caller.
void replaceRecord(productInfo_str &record, const productInfo_str &source) {
    if (record.description != nullptr && record.description[0] == '\0')
        releaseText(record.description);
    copyProductInfo(&record, &source);
}

} // namespace

Problems requiredItemProblems(pugi::xml_node productNode, pugi::xml_node algorithmNode) {
    Problems problems;
    if (!productNode.child(categoryElementName))
        problems.push_back(missingCategory(trimmedView(productNode.attribute("name").value()), productNode));
    if (!algorithmNode.child(descriptionElementName))
        problems.push_back(missingDescription(trimmedView(productNode.attribute("name").value()),
                                              trimmedView(algorithmNode.attribute("name").value()), algorithmNode));
    return problems;
}

Problems readProductHeader(productInfo_str &product, pugi::xml_node productNode) {
    Problems problems;
    readProductHeaderItems(product, TextStore(), productNode, ProductChildren(productNode), problems);
    return problems;
}

Problems readProduct(productInfo_str &product, pugi::xml_node productNode, int32_t number) {
    Problems problems;
    clearProductInfo(&product);
    readProductItems(product, TextStore(), productNode, number, problems);
    return problems;
}

Problems readAlgorithmHeader(productInfo_str &algorithm, const productInfo_str &productHeader,
                             pugi::xml_node algorithmNode) {
    Problems problems;
    readAlgorithmHeaderOnto(algorithm, TextStore(), productHeader, algorithmNode,
                            AlgorithmChildren(algorithmNode), problems);
    return problems;
}

Problems readAlgorithm(productInfo_str &algorithm, const productInfo_str &product, pugi::xml_node algorithmNode,
                       int32_t number) {
    // The record is the reader's own: an empty description that an earlier
    // read left in it would leak here, once per read.
    replaceRecord(algorithm, product);
    Problems problems;
    std::string description;
    readAlgorithmItems(algorithm, TextStore(), description, algorithmNode, number, problems);
    return problems;
}

Problems readPairHeader(productInfo_str &product, productInfo_str &algorithm, pugi::xml_node productNode,
                        pugi::xml_node algorithmNode) {
    Problems problems = readProductHeader(product, productNode);
    Problems more = readAlgorithmHeader(algorithm, product, algorithmNode);
    problems.insert(problems.end(), more.begin(), more.end());
    return problems;
}


Problems readPair(productInfo_str &product, productInfo_str &algorithm, pugi::xml_node productNode,
                  pugi::xml_node algorithmNode, int32_t number) {
    PairReader reader;
    Problems problems = reader.read(productNode, algorithmNode, number);
    replaceRecord(product, reader.productRecord());
    replaceRecord(algorithm, reader.record());
    return problems;
}

namespace {

// A record as a product read starts it: every number its default, every
// text its default text as it stands (a borrowed text is never written to).
const productInfo_str &startRecord() {
    static const productInfo_str start = [] {
        productInfo_str record;
        std::memset(&record, 0, sizeof record); // its bytes are copied whole, the padding too
        setBorrowedDefaults(record, true);
        return record;
    }();
    return start;
}

} // namespace

Problems PairReader::read(pugi::xml_node productNode, pugi::xml_node algorithmNode, int32_t number) {
    // The pair read last, asked with another number: only what the number
    // changes is read again (its problems are the number's as well).
    if (productNode_ && productNode_ == productNode && algorithmNode_ == algorithmNode && algorithmNode_) {
        if (productNumber_ != number)
            renumber(number);
        return pairProblems_;
    }
    if (!productNode_ || productNode_ != productNode || productNumber_ != number) {
        productNode_ = pugi::xml_node();
        product_.arena.reset();
        productInfo_str &product = product_.record;
        product = startRecord();
        productProblems_.clear();
        readProductItems(product, TextStore(product_.arena), productNode, number, productProblems_,
                         &productRange_);
        productUnnumbered_ = isUnnumbered(product);
        productNode_ = productNode;
        productNumber_ = number;
    }
    // The algorithm read starts from a copy of the product's record: of its
    // borrowed texts, the views themselves.
    pair_.arena.reset();
    pair_.record = product_.record;
    algorithmNode_ = pugi::xml_node(); // until the read is whole
    pairProblems_ = productProblems_;
    readAlgorithmItems(pair_.record, TextStore(pair_.arena), pair_.scratch, algorithmNode, number, pairProblems_,
                       &numbered_);
    algorithmNode_ = algorithmNode;
    holdingsKnown_ = false;
    return pairProblems_;
}

void PairReader::renumber(int32_t number) {
    productInfo_str &product = product_.record;
    productInfo_str &pair = pair_.record;
    // The ranges only where another one holds the number than held the last.
    if (!holdingsKnown_) {
        productIntervals_.find(productRange_);
        algorithmIntervals_.find(numbered_.firstRange);
        productHolding_ = productIntervals_.holding(productNumber_);
        algorithmHolding_ = algorithmIntervals_.holding(productNumber_);
        holdingsKnown_ = true;
    }
    pugi::xml_node productHolding = productIntervals_.holding(number);
    pugi::xml_node algorithmHolding = algorithmIntervals_.holding(number);
    if (productHolding != productHolding_ || algorithmHolding != algorithmHolding_) {
        // The product's again from the defaults, the pair's from the product's.
        for (const RangeValue &value : rangeValues)
            product.*value.member = startRecord().*value.member;
        applyRangesFrom(product, productRange_, number);
        for (const RangeValue &value : rangeValues)
            pair.*value.member = product.*value.member;
        applyRangesFrom(pair, numbered_.firstRange, number);
        productHolding_ = productHolding;
        algorithmHolding_ = algorithmHolding;
    }
    applyProductNumber(product, productUnnumbered_, number);
    productNumber_ = number;
    pair.prod_ix = product.prod_ix;
    applyAlgorithmNumber(pair, TextStore(pair_.arena), pair_.scratch, numbered_.unnumbered, numbered_.prodIx,
                         numbered_.hasDescription ? &numbered_.description : nullptr, number);
}

} // namespace catalogue
