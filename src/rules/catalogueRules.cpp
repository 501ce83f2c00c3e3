// The product catalogue's rules (see catalogueRules.h).
#include "rules/catalogueRules.h"

#include "rules/numberText.h"
#include "rules/productRecord.h"
#include "tamrix.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace catalog {

namespace {

bool equals(const char *text, std::string_view expected) { return text != nullptr && text == expected; }

// strtol and strtod in base 10, as the catalogue reads numbers: in the "C"
// locale, whatever the host's.
int32_t integerOf(const char *text) { return static_cast<int32_t>(zoracat::cLocaleStrtol(text, nullptr, 10)); }
double realOf(const char *text) { return zoracat::cLocaleStrtod(text, nullptr); }

// A record's text as a view; NULL counts as the empty text.
std::string_view textOf(const char *text) { return text ? std::string_view(text) : std::string_view(); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        begin++;
    while (end > begin && isBlank(text[end - 1]))
        end--;
    return text.substr(begin, end - begin);
}

// A text made of two parts, as default prefixes and suffixes are.
struct JoinedText {
    std::string_view first;
    std::string_view second;
};

JoinedText defaultPrefixParts(std::string_view productName, bool numbered) {
    if (productName.size() >= maxNameLength)
        return {productName.substr(0, maxNameLength), {}};
    return {productName, numbered ? "_" : ""};
}

JoinedText defaultSuffixParts(std::string_view algorithmName) {
    return algorithmName.empty() ? JoinedText{} : JoinedText{"_", algorithmName};
}

// How a read gives a record's text field its value: as a heap copy that the
// record owns (the old one released), or as a copy in the arena of a
// borrowed record.  The reading rules below are written once, over either.
class TextStore {
public:
    TextStore() = default; // the record owns its texts
    explicit TextStore(TextArena &arena) : arena_(&arena) {}

    // Every text given lies within a NUL-terminated string (the document's,
    // a literal, a record's, a buffer of the borrowed record) that lives as
    // long as the borrowed record's content: a borrowed record takes a text
    // that ends where its string ends as it stands, and copies the others.
    void set(char *&field, std::string_view text) const { set(field, JoinedText{text, {}}); }
    void set(char *&field, JoinedText text) const {
        if (arena_ != nullptr) {
            if (text.second.empty() && text.first.data() != nullptr && text.first.data()[text.first.size()] == '\0')
                field = const_cast<char *>(text.first.data()); // never written to
            else
                field = arena_->copy(text.first, text.second);
            return;
        }
        char *copy = duplicateText(text.first, text.second); // before the release: text may lie in field
        free(field);
        field = copy;
    }
    // A fresh copy of text, or NULL for NULL.
    void copy(char *&field, const char *text) const {
        if (text != nullptr)
            set(field, std::string_view(text));
        else
            release(field);
    }
    void release(char *&field) const {
        if (arena_ == nullptr)
            free(field);
        field = nullptr;
    }

private:
    TextArena *arena_ = nullptr;
};

// Sets field to a trimmed copy of the text of child, when there is one.
void readOptionalText(char *&field, const TextStore &texts, pugi::xml_node child) {
    if (child)
        texts.set(field, trimmedView(child.child_value()));
}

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

class Items {
public:
    explicit Items(pugi::xml_node element) {
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            const char *name = child.name();
            for (std::size_t item = 0; item < std::size_t(Item::count); item++)
                if (itemNames[item][0] == name[0] && std::strcmp(itemNames[item], name) == 0) {
                    if (!first_[item])
                        first_[item] = child;
                    break;
                }
        }
    }
    pugi::xml_node operator[](Item item) const { return first_[std::size_t(item)]; }

private:
    pugi::xml_node first_[std::size_t(Item::count)];
};

// The decimal text of number.  (std::to_string would leak libstdc++'s digit
// table from the shared library as an exported unique symbol.)
std::string decimalText(long number) {
    char text[32];
    snprintf(text, sizeof text, "%ld", number);
    return text;
}

// A parsed "%[flags][width]conversion" at the start of a text.
struct Conversion {
    std::size_t length = 0; // characters of the whole conversion
    std::string flags;      // of "-+ 0#"
    long width = -1;        // -1: none
    char conversion = '\0'; // the conversion character, '\0' at the end of the text
};

Conversion parseConversion(std::string_view text) {
    Conversion parsed;
    std::size_t at = 1; // past the '%'
    while (at < text.size() && std::string_view("-+ 0#").find(text[at]) != std::string_view::npos)
        parsed.flags += text[at++];
    if (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        parsed.width = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (parsed.width <= maxDescriptionWidth) // saturates: any wider is capped anyway
                parsed.width = parsed.width * 10 + (text[at] - '0');
            at++;
        }
    }
    if (at < text.size())
        parsed.conversion = text[at++];
    parsed.length = at;
    return parsed;
}

// Appends number in decimal, as "%d" writes it.
void appendDecimal(std::string &text, int32_t number) {
    char digits[12];
    char *end = digits + sizeof digits, *at = end;
    uint32_t magnitude = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    do
        *--at = static_cast<char>('0' + magnitude % 10);
    while ((magnitude /= 10) != 0);
    if (number < 0)
        *--at = '-';
    text.append(at, end);
}

std::string integerField(const Conversion &conversion, int32_t number) {
    // The conversion is rebuilt here from checked parts; '#' has no meaning
    // for an integer and is left out.
    std::string conversionText = "%";
    for (char flag : conversion.flags)
        if (flag != '#')
            conversionText += flag;
    long width = conversion.width > maxDescriptionWidth ? maxDescriptionWidth : conversion.width;
    if (width >= 0)
        conversionText += decimalText(width);
    conversionText += 'd';
    char field[maxDescriptionWidth + 16];
    snprintf(field, sizeof field, conversionText.c_str(), static_cast<int>(number));
    return field;
}

} // namespace

// ---- tables -----------------------------------------------------------

const WavelengthRegion *findWavelengthRegion(std::string_view name) {
    for (const WavelengthRegion &region : wavelengthRegions)
        if (name == region.name)
            return &region;
    return nullptr;
}

bool isPlainDesignator(std::string_view value) {
    for (const char *designator : plainDesignators)
        if (value == designator)
            return true;
    return false;
}

bool isKnownDesignator(std::string_view value) {
    return isPlainDesignator(value) || findWavelengthRegion(value) != nullptr;
}

std::optional<double> fillValueForType(std::string_view typeName) {
    for (const TypeFillValue &type : typeFillValues)
        if (typeName == type.typeName)
            return type.fillValue;
    return std::nullopt;
}

namespace {

void applyType(productInfo_str &record, const TextStore &texts, const char *typeText) {
    texts.set(record.dataType, trimmedView(typeText));
    if (record.fillValue != defaultFillValue)
        return;
    if (std::optional<double> fill = fillValueForType(record.dataType))
        record.fillValue = *fill;
}

} // namespace

void applyType(productInfo_str &record, const char *typeText) { applyType(record, TextStore(), typeText); }

std::string_view trimmedView(const char *text) { return trimmed(textOf(text)); }

// ---- numbering and ranges ----------------------------------------------

namespace {

// A record's numbering as views: into the document, or literals.
struct NumberingValue {
    std::string_view designator;
    int32_t waveMin;
    int32_t waveMax;
};

// The numbering that the paramDesignator children of an element give, from
// the first of them: "none" with both bounds -1, then each child in document
// order.  Illegal values are reported.
NumberingValue readNumbering(pugi::xml_node first, Problems &problems) {
    NumberingValue numbering{"none", -1, -1};
    for (pugi::xml_node element = first; element; element = element.next_sibling("paramDesignator")) {
        std::string_view value = trimmedView(element.child_value());
        if (isPlainDesignator(value))
            return {value, -1, -1};
        if (const WavelengthRegion *region = findWavelengthRegion(value)) {
            numbering.designator = wavelengthDesignator;
            if (numbering.waveMin == -1 || numbering.waveMin > region->lowest)
                numbering.waveMin = region->lowest;
            if (numbering.waveMax < region->highest)
                numbering.waveMax = region->highest;
        } else {
            problems.push_back({ProblemKind::illegalParamDesignator, std::string(value), "", element});
        }
    }
    return numbering;
}

// The numbering rules with the first paramDesignator child of an element
// (an empty node: the record is left unchanged).
void applyNumbering(productInfo_str &record, const TextStore &texts, pugi::xml_node first, Problems &problems) {
    if (!first)
        return;
    NumberingValue numbering = readNumbering(first, problems);
    texts.set(record.paramDesignator, numbering.designator);
    record.paramWaveMin = numbering.waveMin;
    record.paramWaveMax = numbering.waveMax;
}

// The range rules from the first range child of an element, in one pass:
// every range that always applies in document order, and the first whose
// interval holds wavelength noted, to be applied after them.
void applyRangesFrom(productInfo_str &record, pugi::xml_node firstRange, int32_t wavelength) {
    pugi::xml_node holding;
    for (pugi::xml_node range = firstRange; range; range = range.next_sibling("range")) {
        RangeCondition condition = rangeCondition(range);
        if (condition == RangeCondition::always)
            applySingleRange(record, range);
        else if (condition == RangeCondition::interval && !holding && rangeInterval(range).holds(wavelength))
            holding = range;
    }
    if (holding)
        applySingleRange(record, holding);
}

} // namespace

Problems applyParamDesignators(productInfo_str &record, pugi::xml_node node) {
    Problems problems;
    applyNumbering(record, TextStore(), node.child("paramDesignator"), problems);
    return problems;
}

void applySingleRange(productInfo_str &record, pugi::xml_node rangeNode) {
    // The first child of each value's name, found in one pass.
    bool seen[std::size(rangeValues)] = {};
    for (pugi::xml_node child = rangeNode.first_child(); child; child = child.next_sibling()) {
        const char *name = child.name();
        for (std::size_t value = 0; value < std::size(rangeValues); value++)
            if (std::strcmp(rangeValues[value].element, name) == 0) {
                if (!seen[value]) {
                    seen[value] = true;
                    record.*rangeValues[value].member = realOf(child.child_value());
                }
                break;
            }
    }
}

RangeCondition rangeCondition(pugi::xml_node rangeNode) {
    bool min = rangeNode.attribute("min"), max = rangeNode.attribute("max");
    if (min && max)
        return RangeCondition::interval;
    return min || max ? RangeCondition::never : RangeCondition::always;
}

WavelengthInterval rangeInterval(pugi::xml_node rangeNode) {
    return {rangeNode.attribute("min").as_int(), rangeNode.attribute("max").as_int()};
}


void applyRanges(productInfo_str &record, pugi::xml_node node, int32_t wavelength) {
    applyRangesFrom(record, node.child("range"), wavelength);
}

// ---- names --------------------------------------------------------------

std::string defaultPrefix(std::string_view productName, bool numbered) {
    JoinedText parts = defaultPrefixParts(productName, numbered);
    return std::string(parts.first) + std::string(parts.second);
}

std::string defaultSuffix(std::string_view algorithmName) {
    JoinedText parts = defaultSuffixParts(algorithmName);
    return std::string(parts.first) + std::string(parts.second);
}

bool isUnnumbered(const productInfo_str &record) {
    return record.paramDesignator == nullptr || equals(record.paramDesignator, "none");
}

std::string numberPlaceholder(const productInfo_str &record) {
    return "<" + std::string(record.paramDesignator ? record.paramDesignator : "none") + ">";
}

std::string templateProductName(const productInfo_str &record) {
    if (isUnnumbered(record))
        return fullProductName(record);
    return std::string(record.prefix ? record.prefix : "") + numberPlaceholder(record) +
           (record.suffix ? record.suffix : "");
}

std::vector<std::string> wavelengthProductNames(const productInfo_str &record, const int32_t *wavelengths,
                                                std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t band = 0; band < count; band++) {
        int32_t wavelength = wavelengths[band];
        if (wavelength < record.paramWaveMin || wavelength > record.paramWaveMax)
            continue;
        std::string name = numberedProductName(record, wavelength);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

std::string numberedProductName(const productInfo_str &record, int32_t number) {
    return std::string(record.prefix ? record.prefix : "") + decimalText(number) + (record.suffix ? record.suffix : "");
}

std::string fullProductName(const productInfo_str &record) {
    std::string name = record.prefix ? record.prefix : "";
    if (!isUnnumbered(record))
        name += decimalText(record.prod_ix);
    name += record.suffix ? record.suffix : "";
    if (name.size() > maxNameLength)
        name.resize(maxNameLength);
    return name;
}

// ---- matching a full name -------------------------------------------------

Numbering numberingOf(const char *paramDesignator) {
    if (paramDesignator == nullptr || std::strcmp(paramDesignator, "none") == 0)
        return Numbering::none;
    if (std::strcmp(paramDesignator, wavelengthDesignator) == 0)
        return Numbering::wavelength;
    return Numbering::plain;
}

NameHeader nameHeaderOf(const productInfo_str &record) {
    return {record.prefix ? record.prefix : "", record.suffix ? record.suffix : "",
            numberingOf(record.paramDesignator), record.paramWaveMin, record.paramWaveMax};
}

NameTest testFullName(std::string_view name, const NameHeader &header) {
    using Outcome = NameTest::Outcome;
    const std::string_view prefix = header.prefix, suffix = header.suffix;
    if (name.substr(0, prefix.size()) != prefix)
        return {};
    std::string_view rest = name.substr(prefix.size());
    if (header.numbering == Numbering::none)
        return rest == suffix ? NameTest{Outcome::match, -1} : NameTest{};
    if (rest.size() <= suffix.size() || rest.substr(rest.size() - suffix.size()) != suffix)
        return {};
    std::string middle(rest.substr(0, rest.size() - suffix.size()));
    if (!isValidInt(middle.c_str()))
        return {};
    int32_t number = integerOf(middle.c_str());
    if (header.numbering == Numbering::plain)
        return {Outcome::match, number};
    if (number < header.waveMin || number > header.waveMax)
        return {};
    return {Outcome::matchIfSensorHasBand, number};
}

// ---- descriptions -------------------------------------------------------

DescriptionFormatCheck checkDescriptionFormat(std::string_view format) {
    DescriptionFormatCheck check{DescriptionFormatKind::plainText, 0, ""};
    for (std::size_t at = 0; at < format.size(); at++) {
        if (format[at] != '%')
            continue;
        Conversion conversion = parseConversion(format.substr(at));
        auto refuse = [&](std::string reason) {
            return DescriptionFormatCheck{DescriptionFormatKind::notAFormat, at, std::move(reason)};
        };
        if (conversion.conversion == '%' && conversion.length == 2) {
            at++;
            continue;
        }
        if (conversion.conversion == '\0')
            return refuse("a \"%\" ends the text unfinished");
        if (conversion.conversion != 'd' && conversion.conversion != 'i') {
            std::string seen(format.substr(at, conversion.length));
            return refuse("\"" + seen + "\" is not an integer conversion (only %d or %i, with flags \"-+ 0#\" "
                          "and a width, and %% are allowed)");
        }
        if (check.kind == DescriptionFormatKind::oneInteger)
            return refuse("a second integer conversion: only one number is filled in");
        check.kind = DescriptionFormatKind::oneInteger;
        at += conversion.length - 1;
    }
    return check;
}

namespace {

// The description format into description, with each integer conversion
// replaced by what appendNumber(description, conversion) appends and "%%" by
// "%"; a notAFormat text unchanged.
template <typename AppendNumber>
void fillDescription(std::string &description, std::string_view format, AppendNumber appendNumber) {
    description.clear();
    if (checkDescriptionFormat(format).kind == DescriptionFormatKind::notAFormat) {
        description.assign(format);
        return;
    }
    for (std::size_t at = 0; at < format.size(); at++) {
        if (format[at] != '%') {
            description += format[at];
            continue;
        }
        Conversion conversion = parseConversion(format.substr(at));
        if (conversion.conversion == '%')
            description += '%';
        else
            appendNumber(description, conversion);
        at += conversion.length - 1;
    }
}

} // namespace

std::string formatDescription(std::string_view format, int32_t number) {
    std::string description;
    formatDescriptionInto(description, format, number);
    return description;
}

void formatDescriptionInto(std::string &description, std::string_view format, int32_t number) {
    fillDescription(description, format, [number](std::string &text, const Conversion &conversion) {
        if (conversion.flags.empty() && conversion.width < 0)
            appendDecimal(text, number); // a plain %d or %i, the common case
        else
            text += integerField(conversion, number);
    });
}

std::string formatDescriptionTemplate(std::string_view format, std::string_view placeholder) {
    std::string description;
    fillDescription(description, format,
                    [placeholder](std::string &text, const Conversion &) { text += placeholder; });
    return description;
}

std::string descriptionTemplate(const productInfo_str &record) {
    if (isUnnumbered(record))
        return record.description ? record.description : "";
    return formatDescriptionTemplate(record.titleFormat ? record.titleFormat : "", numberPlaceholder(record));
}

std::string_view descriptionView(const char *elementText) {
    // The text as a 512-byte buffer holds it, then trimmed.
    return trimmed(std::string_view(elementText, strnlen(elementText, maxNameLength)));
}

std::string descriptionText(const char *elementText) { return std::string(descriptionView(elementText)); }


// ---- reading products and algorithms ------------------------------------

namespace {

void readProductHeaderItems(productInfo_str &product, const TextStore &texts, pugi::xml_node productNode,
                            Problems &problems) {
    texts.set(product.productName, trimmedView(productNode.attribute("name").value()));
    texts.set(product.paramDesignator, "none");
    applyNumbering(product, texts, productNode.child("paramDesignator"), problems);
}

// Everything of a product after the clear (the defaults).
void readProductItems(productInfo_str &product, const TextStore &texts, pugi::xml_node productNode, int32_t number,
                      Problems &problems) {
    Items items(productNode);
    texts.set(product.productName, trimmedView(productNode.attribute("name").value()));
    readOptionalText(product.standardName, texts, items[Item::standardName]);
    readOptionalText(product.units, texts, items[Item::units]);
    readOptionalText(product.palette, texts, items[Item::palette]);
    if (pugi::xml_node category = items[Item::category])
        texts.set(product.category, trimmedView(category.child_value()));
    else
        problems.push_back({ProblemKind::missingCategory, std::string(textOf(product.productName)), "", productNode});
    readOptionalText(product.displayScale, texts, items[Item::displayScale]);
    if (pugi::xml_node type = items[Item::type])
        applyType(product, texts, type.child_value());
    readOptionalText(product.flag_values, texts, items[Item::flag_values]);
    readOptionalText(product.flag_meanings, texts, items[Item::flag_meanings]);
    readOptionalText(product.reference, texts, items[Item::reference]);
    readOptionalText(product.comment, texts, items[Item::comment]);
    applyNumbering(product, texts, items[Item::paramDesignator], problems);
    if (!isUnnumbered(product))
        product.prod_ix = number;
    applyRangesFrom(product, items[Item::range], number);
}

// The algorithm's name, numbering, prefix and suffix, on top of its
// product's header (already in algorithm), from the algorithm's element and
// its first paramDesignator, prefix and suffix children.
void readAlgorithmHeaderItems(productInfo_str &algorithm, const TextStore &texts, pugi::xml_node algorithmNode,
                              pugi::xml_node designators, pugi::xml_node prefix, pugi::xml_node suffix,
                              Problems &problems) {
    texts.set(algorithm.algorithmName, trimmedView(algorithmNode.attribute("name").value()));
    applyNumbering(algorithm, texts, designators, problems);
    if (prefix)
        texts.set(algorithm.prefix, trimmedView(prefix.child_value()));
    else
        texts.set(algorithm.prefix, defaultPrefixParts(textOf(algorithm.productName), !isUnnumbered(algorithm)));
    if (suffix)
        texts.set(algorithm.suffix, trimmedView(suffix.child_value()));
    else
        texts.set(algorithm.suffix, defaultSuffixParts(textOf(algorithm.algorithmName)));
}

// Everything of an algorithm on top of its product's record (already in
// algorithm); description is a buffer for the filled-in description.
void readAlgorithmItems(productInfo_str &algorithm, const TextStore &texts, std::string &description,
                        pugi::xml_node algorithmNode, int32_t number, Problems &problems) {
    Items items(algorithmNode);
    readAlgorithmHeaderItems(algorithm, texts, algorithmNode, items[Item::paramDesignator], items[Item::prefix],
                             items[Item::suffix], problems);
    algorithm.cat_ix = integerOf(items[Item::cat_ix].child_value());
    if (pugi::xml_node rank = items[Item::rank])
        algorithm.rank = integerOf(rank.child_value());
    readOptionalText(algorithm.units, texts, items[Item::units]);
    if (pugi::xml_node fillValue = items[Item::fillValue])
        algorithm.fillValue = realOf(fillValue.child_value());

    pugi::xml_node descriptionNode = items[Item::description];
    std::string_view text;
    if (descriptionNode) {
        text = descriptionView(descriptionNode.child_value());
        texts.set(algorithm.titleFormat, text);
    } else {
        problems.push_back({ProblemKind::missingDescription, std::string(textOf(algorithm.productName)),
                            std::string(textOf(algorithm.algorithmName)), algorithmNode});
    }
    if (isUnnumbered(algorithm)) {
        if (pugi::xml_node prodIx = items[Item::prod_ix])
            algorithm.prod_ix = integerOf(prodIx.child_value());
        if (descriptionNode)
            texts.set(algorithm.description, text);
    } else {
        algorithm.prod_ix = number;
        if (descriptionNode) {
            formatDescriptionInto(description, text, number);
            texts.set(algorithm.description, description);
        }
    }

    readOptionalText(algorithm.flag_values, texts, items[Item::flag_values]);
    readOptionalText(algorithm.flag_meanings, texts, items[Item::flag_meanings]);
    readOptionalText(algorithm.reference, texts, items[Item::reference]);
    readOptionalText(algorithm.comment, texts, items[Item::comment]);
    if (pugi::xml_node type = items[Item::type])
        applyType(algorithm, texts, type.child_value());
    applyRangesFrom(algorithm, items[Item::range], number);
}

// The algorithm header as the cursor reads it: the product's header, then
// the algorithm's own items.
void readAlgorithmHeaderOnto(productInfo_str &algorithm, const TextStore &texts, const productInfo_str &productHeader,
                             pugi::xml_node algorithmNode, Problems &problems) {
    texts.copy(algorithm.productName, productHeader.productName);
    texts.copy(algorithm.paramDesignator, productHeader.paramDesignator);
    algorithm.paramWaveMin = productHeader.paramWaveMin;
    algorithm.paramWaveMax = productHeader.paramWaveMax;
    texts.release(algorithm.algorithmName);
    texts.release(algorithm.prefix);
    texts.release(algorithm.suffix);
    // The first paramDesignator, prefix and suffix children, in one pass.
    pugi::xml_node first[3];
    const char *const names[3] = {"paramDesignator", "prefix", "suffix"};
    for (pugi::xml_node child = algorithmNode.first_child(); child; child = child.next_sibling())
        for (int item = 0; item < 3; item++)
            if (!first[item] && std::strcmp(child.name(), names[item]) == 0)
                first[item] = child;
    readAlgorithmHeaderItems(algorithm, texts, algorithmNode, first[0], first[1], first[2], problems);
}

} // namespace

Problems readProductHeader(productInfo_str &product, pugi::xml_node productNode) {
    Problems problems;
    readProductHeaderItems(product, TextStore(), productNode, problems);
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
    readAlgorithmHeaderOnto(algorithm, TextStore(), productHeader, algorithmNode, problems);
    return problems;
}

Problems readAlgorithm(productInfo_str &algorithm, const productInfo_str &product, pugi::xml_node algorithmNode,
                       int32_t number) {
    // The record is the reader's own: an empty description that an earlier
    // read left in it is released too, where copyProductInfo leaves an empty
    // one to its caller (and so would leak it here, once per read).
    if (algorithm.description != nullptr && algorithm.description[0] == '\0')
        releaseText(algorithm.description);
    copyProductInfo(&algorithm, &product);
    Problems problems;
    std::string description;
    readAlgorithmItems(algorithm, TextStore(), description, algorithmNode, number, problems);
    return problems;
}

// ---- records whose texts a read borrows -----------------------------------

char *TextArena::copy(std::string_view first, std::string_view second) {
    const std::size_t size = first.size() + second.size() + 1;
    while (current_ < blocks_.size() && blocks_[current_].size - used_ < size) {
        current_++;
        used_ = 0;
    }
    if (current_ == blocks_.size()) {
        constexpr std::size_t blockSize = 4096;
        std::size_t bytes = size > blockSize ? size : blockSize;
        blocks_.push_back({{static_cast<char *>(recordStorage(bytes, "catalogue texts")), free}, bytes});
    }
    char *text = blocks_[current_].bytes.get() + used_;
    used_ += size;
    if (!first.empty())
        memcpy(text, first.data(), first.size());
    if (!second.empty())
        memcpy(text + first.size(), second.data(), second.size());
    text[first.size() + second.size()] = '\0';
    return text;
}

void TextArena::reset() {
    current_ = 0;
    used_ = 0;
}

namespace {

// Gives every number of record its default, and every text its default text
// as it stands (a borrowed text is never written to) or NULL.
void setBorrowedDefaults(productInfo_str &record, bool defaultTexts) {
    for (const productrecord::Field &field : productrecord::fields)
        switch (field.type) {
        case productrecord::Field::Type::text:
            record.*field.text = defaultTexts ? const_cast<char *>(field.defaultText) : nullptr;
            break;
        case productrecord::Field::Type::integer:
            record.*field.integer = static_cast<int32_t>(field.defaultNumber);
            break;
        case productrecord::Field::Type::real:
            record.*field.real = field.defaultNumber;
            break;
        }
}

} // namespace

BorrowedRecord::BorrowedRecord() { setBorrowedDefaults(record, false); }

// ---- pairs ----------------------------------------------------------------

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

Problems readPairHeader(productInfo_str &product, productInfo_str &algorithm, pugi::xml_node productNode,
                        pugi::xml_node algorithmNode) {
    Problems problems = readProductHeader(product, productNode);
    Problems more = readAlgorithmHeader(algorithm, product, algorithmNode);
    problems.insert(problems.end(), more.begin(), more.end());
    return problems;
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

std::string describeProblem(const Problem &problem) {
    switch (problem.kind) {
    case ProblemKind::illegalParamDesignator:
        return "\"paramDesignator\" node has illegal value \"" + problem.value + "\"";
    case ProblemKind::missingCategory:
        return "Need to define \"category\" in product \"" + problem.value + "\"";
    case ProblemKind::missingDescription:
        return "Need to define \"description\" in product \"" + problem.value + "_" + problem.algorithmName + "\"";
    }
    return "unknown problem";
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
    return "unknown fault";
}

Problems readPair(productInfo_str &product, productInfo_str &algorithm, pugi::xml_node productNode,
                  pugi::xml_node algorithmNode, int32_t number) {
    Problems problems = readProduct(product, productNode, number);
    Problems more = readAlgorithm(algorithm, product, algorithmNode, number);
    problems.insert(problems.end(), more.begin(), more.end());
    return problems;
}

Problems PairReader::read(pugi::xml_node productNode, pugi::xml_node algorithmNode, int32_t number) {
    if (!productNode_ || productNode_ != productNode || productNumber_ != number) {
        productNode_ = pugi::xml_node();
        product_.arena.reset();
        productInfo_str &product = product_.record;
        // The product read starts from the cleared record: the default texts
        // are borrowed as they stand (a borrowed text is never written to).
        setBorrowedDefaults(product, true);
        productProblems_.clear();
        readProductItems(product, TextStore(product_.arena), productNode, number, productProblems_);
        productNode_ = productNode;
        productNumber_ = number;
    }
    // The algorithm read starts from a copy of the product's record: of its
    // borrowed texts, the views themselves.
    pair_.arena.reset();
    pair_.record = product_.record;
    Problems problems = productProblems_;
    readAlgorithmItems(pair_.record, TextStore(pair_.arena), pair_.scratch, algorithmNode, number, problems);
    return problems;
}

} // namespace catalog
