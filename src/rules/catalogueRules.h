// The product catalogue's rules: how the elements of product.xml read into
// product records, over explicit pugixml nodes and records.  No process-wide
// state, no printing, no exits: a problem is described and returned, and the
// read carries on with what follows, so a checker can walk a whole document
// and collect every problem.  The library's facade (productInfo.cpp) turns
// the first problem of a read into the catalogue's message and exit status.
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
// unreported); names and keywords compare exactly.
#pragma once

#include "rules/numberReading.h"
#include "rules/productRecord.h"
#include "zoracat.h"

#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalog {

// ---- location -----------------------------------------------------------

// The catalogue's path is ZORADATAROOT followed by this, with no separator
// added or removed.
inline constexpr const char *catalogueRelativePath = "/common/product.xml";

// The buffer that holds the catalogue's path, terminating zero included.
inline constexpr std::size_t cataloguePathBufferSize = 4096;

// The longest data root whose catalogue path fits that buffer (4076
// characters); the catalogue reader refuses a longer one whole.
inline constexpr std::size_t maxDataRootLength =
    cataloguePathBufferSize - 1 - std::char_traits<char>::length(catalogueRelativePath);

// ---- tables -----------------------------------------------------------

// A named region of wavelength numbering, bounds in nanometres.
struct WavelengthRegion {
    const char *name;
    int32_t lowest;
    int32_t highest;
};

// The regions that a paramDesignator element may name; several together
// give the smallest lower and the largest upper bound among them.
inline constexpr std::array<WavelengthRegion, 5> wavelengthRegions = {{
    {"uv", 100, 400},
    {"visible", 400, 725},
    {"nir", 725, 1400},
    {"swir", 1400, 3000},
    {"emissive", 3000, 15000},
}};

// The paramDesignator values that number without a region ("none" is
// unnumbered); each ends the reading of further paramDesignator elements.
inline constexpr std::array<const char *, 3> plainDesignators = {{"none", "band", "int"}};

// The designator that a region value turns into.
inline constexpr const char *wavelengthDesignator = "wave";

// The region named name, or nullptr.
const WavelengthRegion *findWavelengthRegion(std::string_view name);

// True for "none", "band" and "int".
bool isPlainDesignator(std::string_view value);

// True for every value a paramDesignator element may hold (a plain
// designator or a region name).
bool isKnownDesignator(std::string_view value);

// The record's fill value before any type or fillValue element.
inline constexpr double defaultFillValue = productrecord::defaultFillValue;

// The fill value that a type gives a record whose fill value is still the
// default.
struct TypeFillValue {
    const char *typeName;
    double fillValue;
};

inline constexpr std::array<TypeFillValue, 4> typeFillValues = {{
    {"byte", -1.0},
    {"ubyte", 255.0},
    {"ushort", 65535.0},
    {"uint", 4294967295.0},
}};

// The fill value of typeName, or none for a type without one (float, ...).
std::optional<double> fillValueForType(std::string_view typeName);

// Sets record.dataType to a trimmed copy of typeText, then gives the record
// its type's fill value when record.fillValue is still exactly the default.
void applyType(productInfo_str &record, const char *typeText);

// Longest text that a catalogue name buffer holds (512 bytes with its zero):
// descriptions are read, and default prefixes and full names are cut, to it.
inline constexpr std::size_t maxNameLength = 511;

// Widest field width honoured in a description format; a wider one is taken
// as this width, so a filled-in description stays within its text plus 511
// characters whatever the catalogue says.
inline constexpr int maxDescriptionWidth = 511;

// The text without its leading and trailing blanks (those of tamrix's
// trimBlanksDup: space, tab, line feed, vertical tab, form feed, carriage
// return), as a view into it: what a trimmed copy holds, without the copy.
std::string_view trimmedView(const char *text);

// ---- problems ---------------------------------------------------------

enum class ProblemKind {
    illegalParamDesignator, // value: the trimmed text; node: the paramDesignator element
    missingCategory,        // value: the product name; node: the product element
    missingDescription,     // value: the product name, algorithmName: the algorithm's; node: the algorithm
};

struct Problem {
    ProblemKind kind;
    std::string value;
    std::string algorithmName;
    pugi::xml_node node; // for a line number: node.offset_debug()
};

// The problems of one read, in the order they were met (empty: none).
using Problems = std::vector<Problem>;

// ---- numbering and ranges ----------------------------------------------

// Applies the paramDesignator children of node to record: none leaves it
// unchanged; otherwise it starts as "none" with both bounds -1, and each
// child in document order (trimmed) either sets a plain designator and ends
// the reading, or widens the record's wavelength region under "wave".  An
// illegal value is reported and skipped.
Problems applyParamDesignators(productInfo_str &record, pugi::xml_node node);

// The children of a range element, read as reals, and the record field
// each sets.
struct RangeValue {
    const char *element;
    double productInfo_str::*member;
};

inline constexpr RangeValue rangeValues[] = {
    {"validMin", &productInfo_str::validMin},       {"validMax", &productInfo_str::validMax},
    {"displayMin", &productInfo_str::displayMin},   {"displayMax", &productInfo_str::displayMax},
    {"scaleFactor", &productInfo_str::scaleFactor}, {"addOffset", &productInfo_str::addOffset},
};

// The attributes that make a range conditional, read with as_int.
inline constexpr const char *rangeAttributeNames[] = {"min", "max"};

// Sets each of validMin, validMax, displayMin, displayMax, scaleFactor and
// addOffset (rangeValues) that rangeNode has as a child element; leaves the
// others.
void applySingleRange(productInfo_str &record, pugi::xml_node rangeNode);

// When a range element applies: always (neither a min nor a max attribute),
// for the wavelengths of its interval (both), or never (only one of them).
enum class RangeCondition { always, interval, never };

RangeCondition rangeCondition(pugi::xml_node rangeNode);

// The interval of a range element with both attributes, each read with
// pugixml's as_int (0 for a value that is not a number).
struct WavelengthInterval {
    int32_t min;
    int32_t max;
    bool holds(int32_t wavelength) const { return min <= wavelength && wavelength <= max; }
};

WavelengthInterval rangeInterval(pugi::xml_node rangeNode);

// The two passes over node's range children: every range without min and
// max attributes in document order, then the first whose interval holds
// wavelength.  A range with only one of the two attributes never applies.
void applyRanges(productInfo_str &record, pugi::xml_node node, int32_t wavelength);

// ---- names --------------------------------------------------------------

// The prefix of an algorithm without a prefix element: the product name, with
// "_" after it when the algorithm is numbered; cut to maxNameLength.
std::string defaultPrefix(std::string_view productName, bool numbered);

// The suffix of an algorithm without a suffix element: "_" and the algorithm
// name, or the empty text for an algorithm without a name.
std::string defaultSuffix(std::string_view algorithmName);

// True when the record is unnumbered: paramDesignator "none" (a NULL
// paramDesignator counts as the record default "none").
bool isUnnumbered(const productInfo_str &record);

// The full product name of record: prefix + suffix when unnumbered, else
// prefix + prod_ix in decimal + suffix.  A NULL prefix or suffix counts as
// the empty text; the result is cut to maxNameLength.
std::string fullProductName(const productInfo_str &record);

// The text that stands for a numbered record's number where no number is
// given: its designator in angle brackets ("<wave>", "<band>", "<int>").
std::string numberPlaceholder(const productInfo_str &record);

// The name of a pair read without a number, as listings show it: the full
// name when unnumbered, else prefix + numberPlaceholder + suffix
// ("Rrs_<wave>"; not cut).
std::string templateProductName(const productInfo_str &record);

// The full names under which a run for a sensor can ask for a
// wavelength-numbered pair: prefix + wavelength + suffix for each of the
// sensor's band wavelengths (in their order) inside [paramWaveMin,
// paramWaveMax], each name once.  The lookup may still give a name to an
// earlier pair.
std::vector<std::string> wavelengthProductNames(const productInfo_str &record, const int32_t *wavelengths,
                                                std::size_t count);

// The full name of a numbered record's pair with number: prefix + number +
// suffix (not cut: the lookup matches the whole name).
std::string numberedProductName(const productInfo_str &record, int32_t number);

// ---- matching a full name -------------------------------------------------

// How a pair is numbered, as far as its full names go.
enum class Numbering {
    none,       // paramDesignator "none" (or NULL): the name is prefix + suffix
    wavelength, // "wave": the number must lie in the region and be a band of the sensor
    plain,      // "band", "int" (any other value): any integer
};

Numbering numberingOf(const char *paramDesignator);

// What a name is compared with: the naming items of a pair's header.
struct NameHeader {
    std::string_view prefix;
    std::string_view suffix;
    Numbering numbering = Numbering::none;
    int32_t waveMin = -1;
    int32_t waveMax = -1;
};

// The naming items of a record (a NULL prefix or suffix counts as empty).
NameHeader nameHeaderOf(const productInfo_str &record);

// The outcome of a name against one pair's header, before any question to
// the sensor.
struct NameTest {
    enum class Outcome {
        noMatch,
        match,               // number is the pair's number (-1 unnumbered)
        matchIfSensorHasBand // a wavelength in the region: a match when the sensor has a band at number
    };
    Outcome outcome = Outcome::noMatch;
    int32_t number = -1;
};

// Tests name, byte for byte, against a pair with the given header.  An
// unnumbered pair matches only prefix + suffix exactly (joined without a
// length limit).  A numbered pair needs name = prefix, a middle of one or
// more characters, suffix; the whole middle (however long) must be an
// integer by isValidInt, read with strtol; for "wave" it must then lie in
// [waveMin, waveMax].
NameTest testFullName(std::string_view name, const NameHeader &header);

// ---- descriptions -------------------------------------------------------

// What a description text is as a format for one integer.
enum class DescriptionFormatKind {
    plainText,  // no conversion; at most "%%"
    oneInteger, // exactly one %d or %i (flags "-+ 0#", a width), and "%%"
    notAFormat, // anything else: copied literally, never used as a format
};

struct DescriptionFormatCheck {
    DescriptionFormatKind kind;
    std::size_t position; // notAFormat: offset of the '%' that is not honoured
    std::string reason;   // notAFormat: why, for a report
};

DescriptionFormatCheck checkDescriptionFormat(std::string_view format);

// The description of a numbered algorithm: format with number filled in, as
// printf would for a plainText or oneInteger format ("%%" gives "%", the '#'
// flag has no effect on an integer, a width above maxDescriptionWidth is
// taken as maxDescriptionWidth).  A notAFormat text is returned unchanged.
// The text never reaches printf as a format.
std::string formatDescription(std::string_view format, int32_t number);

// formatDescription into description (replacing what it held), so that a
// buffer kept from read to read is reused.
void formatDescriptionInto(std::string &description, std::string_view format, int32_t number);

// The description format with placeholder in place of its number: as
// formatDescription, but the integer conversion (flags and width included)
// gives placeholder as it stands.  A notAFormat text is returned unchanged.
std::string formatDescriptionTemplate(std::string_view format, std::string_view placeholder);

// The description of a pair read without a number, as listings show it: the
// description when unnumbered, else the format (titleFormat) filled in with
// numberPlaceholder ("Reflectance at <wave> nm").
std::string descriptionTemplate(const productInfo_str &record);

// The description text T of a description element's text: its first
// maxNameLength bytes, then trimmed of leading and trailing blanks.
std::string descriptionText(const char *elementText);

// descriptionText as a view into elementText.
std::string_view descriptionView(const char *elementText);

// ---- records whose texts a read borrows -----------------------------------

// Storage for the texts of a BorrowedRecord: NUL-terminated copies that stay
// in place until reset().  Its blocks are kept from read to read, so that
// reads in steady state allocate nothing (blocks are record storage, see
// productRecord.h: storage that runs out ends the process, or throws under
// ExhaustionThrows).
class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena &) = delete;
    TextArena &operator=(const TextArena &) = delete;

    char *copy(std::string_view first, std::string_view second = {});
    // Every copy made so far may be overwritten by the next ones.
    void reset();

private:
    struct Block {
        std::unique_ptr<char, void (*)(void *)> bytes;
        std::size_t size;
    };
    std::vector<Block> blocks_;
    std::size_t current_ = 0; // the block copies go to
    std::size_t used_ = 0;    // bytes used in it
};

// A product record whose texts are not its own: each is NULL, a text of the
// document as it stands, a literal, or a copy in the object's arena, valid
// until the next read into the same object and while the document lives.
// The reads below fill it without a heap copy per text; copyProductInfo(dest,
// &borrowed.record) then delivers its content to a record of the caller's.
// Never hand the record to an operation that releases or replaces its texts
// (freeProductInfo, clearProductInfo, the reads on owned records).
struct BorrowedRecord {
    BorrowedRecord(); // every text NULL, every number its default
    BorrowedRecord(const BorrowedRecord &) = delete;
    BorrowedRecord &operator=(const BorrowedRecord &) = delete;

    productInfo_str record;
    TextArena arena;
    std::string scratch; // a description being formatted, kept for its capacity
};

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

// A pair's header from its two nodes, as the cursor reads it: the product
// header into product, then the algorithm header into algorithm.
Problems readPairHeader(productInfo_str &product, productInfo_str &algorithm, pugi::xml_node productNode,
                        pugi::xml_node algorithmNode);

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

// One-line English descriptions of a problem and of a cursor fault, in the
// catalogue's own words (without the process-wide messages' location and
// file name), e.g.
//   "paramDesignator" node has illegal value "deep"
//   Need to define "category" in product "chl"
//   could not find first algorithm tag for product=chl
std::string describeProblem(const Problem &problem);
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

// A pair's full record from its two nodes, read with number (-1: none): the
// product into product, then the algorithm into algorithm, which then holds
// the pair's record.
Problems readPair(productInfo_str &product, productInfo_str &algorithm, pugi::xml_node productNode,
                  pugi::xml_node algorithmNode, int32_t number);

// The same read in one pass into borrowed records: record() then holds what
// algorithm holds after the read above (read() gives the same problems, in
// the same order), with no heap copy per text.  The product's part is kept
// from one read to the next of the same product element and number, as a
// walk reads a product's algorithms one after another.  One reader serves
// the elements of one document.
class PairReader {
public:
    Problems read(pugi::xml_node productNode, pugi::xml_node algorithmNode, int32_t number);
    // The last read's record, valid until the next read.
    const productInfo_str &record() const { return pair_.record; }

private:
    BorrowedRecord product_;
    BorrowedRecord pair_;
    pugi::xml_node productNode_; // what product_ holds: this element read with productNumber_
    int32_t productNumber_ = -1;
    Problems productProblems_;
};

} // namespace catalog
