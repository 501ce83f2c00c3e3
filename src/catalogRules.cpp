// The product catalogue's rules (see catalogRules.h).
#include "catalogRules.h"

#include "numberText.h"
#include "productRecord.h"
#include "tamrix.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace catalog {

namespace {

// The null test comes first because a null pointer must not be turned into a string_view; an
// absent text equals nothing.
bool equals(const char *text, std::string_view expected) { return text != nullptr && text == expected; }

// strtol and strtod in base 10, as the catalogue reads numbers: in the "C"
// locale, whatever the host's.
int32_t integerOf(const char *text) { return static_cast<int32_t>(zoracat::cLocaleStrtol(text, nullptr, 10)); }
double realOf(const char *text) { return zoracat::cLocaleStrtod(text, nullptr); }

// Sets field to a trimmed copy of the text of node's child element name,
// when node has one.
void readOptionalText(char *&field, pugi::xml_node node, const char *name) {
    // An absent child leaves the field as it was, so a value set earlier survives. A child that is
    // present but empty still replaces it.
    pugi::xml_node child = node.child(name);
    if (child)
        replaceWithTrimmedCopy(field, child.child_value());
}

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

// Expects text to start at a '%'. "%05d nm" gives flags "0", width 5, conversion 'd' and length 4;
// "%%" gives conversion '%' and length 2. The conversion character is taken whatever it is, so
// checkDescriptionFormat has to judge it.
Conversion parseConversion(std::string_view text) {
    Conversion parsed;
    std::size_t at = 1; // past the '%'
    // Zeros before the width are consumed here as flags, so the width that follows starts with a
    // digit from 1 to 9.
    while (at < text.size() && std::string_view("-+ 0#").find(text[at]) != std::string_view::npos)
        parsed.flags += text[at++];
    if (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        parsed.width = 0;
        // Digits are still consumed once the width has stopped growing, because length must cover
        // the whole conversion for the callers to step over it.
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

// Formats number under the parsed flags and width, always as 'd', which prints the same as 'i'.
// For 412, "%#05i" is rebuilt as "%05d" and gives "00412".
std::string integerField(const Conversion &conversion, int32_t number) {
    // The conversion is rebuilt here from checked parts; '#' has no meaning
    // for an integer and is left out.
    std::string conversionText = "%";
    for (char flag : conversion.flags)
        if (flag != '#')
            conversionText += flag;
    // A saturated width can still lie above the limit, so it is cut here. That keeps the output
    // within the buffer below, whose 16 spare characters also cover an int wider than its field.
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
    // Bound by reference because the address returned must be that of the table's entry, not of a
    // copy that ends with the loop.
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

// The type brings its own fill value only while the record still has the default one. A different
// value set earlier, such as one from the fillValue element that readAlgorithm reads before the
// type, is kept. A type that is not in the table changes only dataType.
void applyType(productInfo_str &record, const char *typeText) {
    replaceWithTrimmedCopy(record.dataType, typeText);
    if (record.fillValue != defaultFillValue)
        return;
    if (std::optional<double> fill = fillValueForType(record.dataType))
        record.fillValue = *fill;
}

// ---- numbering and ranges ----------------------------------------------

Problems applyParamDesignators(productInfo_str &record, pugi::xml_node node) {
    Problems problems;
    pugi::xml_node first = node.child("paramDesignator");
    // Without any element the record keeps the designator and range it already holds. This is how
    // an algorithm goes on with its product's numbering.
    if (!first)
        return problems;
    // Once there is an element, the earlier numbering is dropped as a whole. The -1 bounds mean
    // that no region has been merged yet, and "none" remains if every element turns out to be
    // illegal.
    replaceText(record.paramDesignator, "none");
    record.paramWaveMin = -1;
    record.paramWaveMax = -1;
    for (pugi::xml_node element = first; element; element = element.next_sibling("paramDesignator")) {
        char *value = trimmedCopy(element.child_value());
        // A plain designator overrides any regions merged so far and ends the loop, so later
        // elements are neither used nor checked. The record takes ownership of value here, which
        // is why this path leaves before the free below.
        if (isPlainDesignator(value)) {
            free(record.paramDesignator);
            record.paramDesignator = value; // the trimmed copy itself
            record.paramWaveMin = -1;
            record.paramWaveMax = -1;
            break;
        }
        if (const WavelengthRegion *region = findWavelengthRegion(value)) {
            if (!equals(record.paramDesignator, wavelengthDesignator))
                replaceText(record.paramDesignator, wavelengthDesignator);
            // Regions are merged into one enclosing interval. Regions of 400 to 700 and 900 to
            // 1200, say, would give 400 to 1200, with the gap included. The lower bound needs the
            // explicit -1 test, since -1 is below any real wavelength; the upper bound does not.
            if (record.paramWaveMin == -1 || record.paramWaveMin > region->lowest)
                record.paramWaveMin = region->lowest;
            if (record.paramWaveMax < region->highest)
                record.paramWaveMax = region->highest;
        } else {
            problems.push_back({ProblemKind::illegalParamDesignator, value, "", element});
        }
        // Reached for regions and illegal values alike. The problem pushed above holds its own
        // string, so it outlives this copy.
        free(value);
    }
    return problems;
}

void applySingleRange(productInfo_str &record, pugi::xml_node rangeNode) {
    // The table pairs an element name with the record member it sets. Elements the range lacks
    // leave their members alone, so several ranges can each supply a part.
    for (const RangeValue &value : rangeValues) {
        pugi::xml_node child = rangeNode.child(value.element);
        if (child)
            record.*value.member = realOf(child.child_value());
    }
}

// Only the presence of the attributes counts here, not their values. A range with just one of the
// two bounds applies to no wavelength.
RangeCondition rangeCondition(pugi::xml_node rangeNode) {
    bool min = rangeNode.attribute("min"), max = rangeNode.attribute("max");
    if (min && max)
        return RangeCondition::interval;
    return min || max ? RangeCondition::never : RangeCondition::always;
}

WavelengthInterval rangeInterval(pugi::xml_node rangeNode) {
    return {rangeNode.attribute("min").as_int(), rangeNode.attribute("max").as_int()};
}

// Both bounds are inclusive. A range without bounds gives false here too, as applyRanges handles
// those in a pass of their own.
bool rangeHoldsWavelength(pugi::xml_node rangeNode, int32_t wavelength) {
    if (rangeCondition(rangeNode) != RangeCondition::interval)
        return false;
    WavelengthInterval interval = rangeInterval(rangeNode);
    return interval.min <= wavelength && wavelength <= interval.max;
}

void applyRanges(productInfo_str &record, pugi::xml_node node, int32_t wavelength) {
    // Ranges without bounds are applied first, wherever they stand in the product or algorithm, so
    // that a matching interval can override them. Where several set the same value, the last one
    // wins.
    for (pugi::xml_node range = node.child("range"); range; range = range.next_sibling("range"))
        if (rangeCondition(range) == RangeCondition::always)
            applySingleRange(record, range);
    // Only the first matching interval counts. At 412, with 400 to 500 followed by 410 to 600,
    // just the first is applied.
    for (pugi::xml_node range = node.child("range"); range; range = range.next_sibling("range"))
        if (rangeHoldsWavelength(range, wavelength)) {
            applySingleRange(record, range);
            break;
        }
}

// ---- names --------------------------------------------------------------

std::string defaultPrefix(std::string_view productName, bool numbered) {
    std::string prefix(productName);
    // The underscore separates the name from the number that follows: "Rrs" becomes "Rrs_", and
    // fullProductName then makes "Rrs_412" of it. It is added before the length limit is applied,
    // so it counts towards that limit.
    if (numbered)
        prefix += '_';
    if (prefix.size() > maxNameLength)
        prefix.resize(maxNameLength);
    return prefix;
}

std::string defaultSuffix(std::string_view algorithmName) {
    // An empty algorithm name gives an empty suffix, so that the full name does not end in a lone
    // underscore.
    return algorithmName.empty() ? std::string() : "_" + std::string(algorithmName);
}

// A missing designator counts the same as "none". numberingOf follows the same rule, and the two
// must agree for names to be built and matched alike.
bool isUnnumbered(const productInfo_str &record) {
    return record.paramDesignator == nullptr || equals(record.paramDesignator, "none");
}

// Joins prefix, number and suffix: "Rrs_", 412 and "_x" give "Rrs_412_x". The number is left out
// for an unnumbered product even if prod_ix is set. The joined name is cut at maxNameLength, so a
// long one loses its end.
std::string fullProductName(const productInfo_str &record) {
    std::string name = record.prefix ? record.prefix : "";
    if (!isUnnumbered(record))
        name += decimalText(record.prod_ix);
    name += record.suffix ? record.suffix : "";
    if (name.size() > maxNameLength)
        name.resize(maxNameLength);
    return name;
}

std::string numberPlaceholder(const productInfo_str &record) {
    return "<" + std::string(record.paramDesignator ? record.paramDesignator : "none") + ">";
}

// Puts the designator in angle brackets where the number would go, so a prefix "t_" with
// designator "band" gives "t_<band>". The numbered form is not cut to maxNameLength, unlike a full
// name.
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
        // Both bounds are inclusive. With the -1 bounds that applyParamDesignators leaves for a
        // plain designator, no positive wavelength passes and the list stays empty.
        if (wavelength < record.paramWaveMin || wavelength > record.paramWaveMax)
            continue;
        std::string name = std::string(record.prefix ? record.prefix : "") + decimalText(wavelength) +
                           (record.suffix ? record.suffix : "");
        // Bands that share a wavelength would give the same name twice. The linear search drops
        // the repeat while keeping the order of the bands.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

// ---- matching a full name -------------------------------------------------

Numbering numberingOf(const char *paramDesignator) {
    if (paramDesignator == nullptr || std::strcmp(paramDesignator, "none") == 0)
        return Numbering::none;
    // Any other text counts as plain numbering; it is not looked up in the designator table here,
    // as applyParamDesignators does that when it reads the element.
    if (std::strcmp(paramDesignator, wavelengthDesignator) == 0)
        return Numbering::wavelength;
    return Numbering::plain;
}

NameHeader nameHeaderOf(const productInfo_str &record) {
    return {record.prefix ? record.prefix : "", record.suffix ? record.suffix : "",
            numberingOf(record.paramDesignator), record.paramWaveMin, record.paramWaveMax};
}

// Strips the prefix and suffix from name and reads what is left as the number. "Rrs_412_x" with
// prefix "Rrs_" and suffix "_x" leaves "412". An unnumbered pair must match exactly and reports -1
// as its number.
NameTest testFullName(std::string_view name, const NameHeader &header) {
    using Outcome = NameTest::Outcome;
    const std::string_view prefix = header.prefix, suffix = header.suffix;
    if (name.substr(0, prefix.size()) != prefix)
        return {};
    std::string_view rest = name.substr(prefix.size());
    if (header.numbering == Numbering::none)
        return rest == suffix ? NameTest{Outcome::match, -1} : NameTest{};
    // The rest must be longer than the suffix, so that at least one character is left for the
    // number. Testing the size first also keeps the subtraction from wrapping below zero.
    if (rest.size() <= suffix.size() || rest.substr(rest.size() - suffix.size()) != suffix)
        return {};
    // isValidInt and integerOf need a terminated text, which a view into the middle of name is
    // not.
    std::string middle(rest.substr(0, rest.size() - suffix.size()));
    if (!isValidInt(middle.c_str()))
        return {};
    int32_t number = integerOf(middle.c_str());
    if (header.numbering == Numbering::plain)
        return {Outcome::match, number};
    if (number < header.waveMin || number > header.waveMax)
        return {};
    // The pair's range holds the number, but whether the sensor has such a band cannot be told
    // from the header, so the outcome stays conditional.
    return {Outcome::matchIfSensorHasBand, number};
}

// ---- descriptions -------------------------------------------------------

DescriptionFormatCheck checkDescriptionFormat(std::string_view format) {
    // Starts as plain text and is raised to oneInteger by the first %d or %i. The scan goes on
    // after that, because a later '%' can still make the whole text notAFormat.
    DescriptionFormatCheck check{DescriptionFormatKind::plainText, 0, ""};
    for (std::size_t at = 0; at < format.size(); at++) {
        if (format[at] != '%')
            continue;
        Conversion conversion = parseConversion(format.substr(at));
        // Captures at by reference, so a refusal carries the offset of the '%' that caused it.
        auto refuse = [&](std::string reason) {
            return DescriptionFormatCheck{DescriptionFormatKind::notAFormat, at, std::move(reason)};
        };
        // The length test admits only a bare "%%". Something like "%5%" falls through and is
        // refused below as not being an integer conversion.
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
        // One less than the length, because the loop's own at++ takes the last step. For "%03d" at
        // offset 0, at becomes 3 here and 4 on the next round.
        at += conversion.length - 1;
    }
    return check;
}

namespace {

// The description format with each integer conversion replaced by
// numberField(conversion) and "%%" by "%"; a notAFormat text unchanged.
template <typename NumberField>
std::string fillDescription(std::string_view format, NumberField numberField) {
    // This check comes first so that the loop below meets nothing but "%%" and a single integer
    // conversion. Without it, numberField could be called for a conversion it was not written for.
    if (checkDescriptionFormat(format).kind == DescriptionFormatKind::notAFormat)
        return std::string(format);
    std::string description;
    for (std::size_t at = 0; at < format.size(); at++) {
        if (format[at] != '%') {
            description += format[at];
            continue;
        }
        Conversion conversion = parseConversion(format.substr(at));
        description += conversion.conversion == '%' ? std::string("%") : numberField(conversion);
        at += conversion.length - 1;
    }
    return description;
}

} // namespace

// Fills number into the format: "at %d nm" with 412 gives "at 412 nm". Even a text without an
// integer conversion has its "%%" turned into "%".
std::string formatDescription(std::string_view format, int32_t number) {
    return fillDescription(format, [number](const Conversion &conversion) { return integerField(conversion, number); });
}

// The placeholder takes the place of the whole conversion, so the flags and width have no effect
// on it.
std::string formatDescriptionTemplate(std::string_view format, std::string_view placeholder) {
    return fillDescription(format, [placeholder](const Conversion &) { return std::string(placeholder); });
}

// An unnumbered description is returned as it stands, without reading '%' as a format. A numbered
// one starts from titleFormat, because description already has one particular number filled in.
std::string descriptionTemplate(const productInfo_str &record) {
    if (isUnnumbered(record))
        return record.description ? record.description : "";
    return formatDescriptionTemplate(record.titleFormat ? record.titleFormat : "", numberPlaceholder(record));
}

std::string descriptionText(const char *elementText) {
    char buffer[maxNameLength + 1];
    // strncpy writes no terminator when the text fills the limit, so the next line adds one. The
    // cut comes before the trimming, which means that leading blanks count towards maxNameLength.
    strncpy(buffer, elementText, maxNameLength);
    buffer[maxNameLength] = '\0';
    trimBlanks(buffer);
    return buffer;
}

// ---- reading products and algorithms ------------------------------------

Problems readProductHeader(productInfo_str &product, pugi::xml_node productNode) {
    replaceWithTrimmedCopy(product.productName, productNode.attribute("name").value());
    // Needed because the record is reused from product to product, and applyParamDesignators
    // changes nothing when the node has no designator. Without this line the previous product's
    // designator would carry over.
    replaceText(product.paramDesignator, "none");
    return applyParamDesignators(product, productNode);
}

// Reads the whole product for one number. A missing category or an illegal designator is collected
// in the result and the reading goes on, so the caller gets a filled record together with its
// problems.
Problems readProduct(productInfo_str &product, pugi::xml_node productNode, int32_t number) {
    Problems problems;
    clearProductInfo(&product);
    replaceWithTrimmedCopy(product.productName, productNode.attribute("name").value());
    readOptionalText(product.standardName, productNode, "standardName");
    readOptionalText(product.units, productNode, "units");
    readOptionalText(product.palette, productNode, "palette");
    if (pugi::xml_node category = productNode.child("category"))
        replaceWithTrimmedCopy(product.category, category.child_value());
    else
        problems.push_back({ProblemKind::missingCategory, product.productName, "", productNode});
    readOptionalText(product.displayScale, productNode, "displayScale");
    if (pugi::xml_node type = productNode.child("type"))
        applyType(product, type.child_value());
    readOptionalText(product.flag_values, productNode, "flag_values");
    readOptionalText(product.flag_meanings, productNode, "flag_meanings");
    readOptionalText(product.reference, productNode, "reference");
    readOptionalText(product.comment, productNode, "comment");
    Problems numbering = applyParamDesignators(product, productNode);
    problems.insert(problems.end(), numbering.begin(), numbering.end());
    // The designators must have been read by now, since they decide whether number belongs in
    // prod_ix.
    if (!isUnnumbered(product))
        product.prod_ix = number;
    // The number is compared with the intervals whatever the designator is, so for a plain
    // designator too the bounds apply to it.
    applyRanges(product, productNode, number);
    return problems;
}

Problems readAlgorithmHeader(productInfo_str &algorithm, const productInfo_str &productHeader,
                             pugi::xml_node algorithmNode) {
    copyProductInfoHeader(&algorithm, &productHeader);
    // These three fields belong to the algorithm and are set below by plain assignment, so the
    // texts they hold must be released first or they would leak.
    releaseText(algorithm.algorithmName);
    releaseText(algorithm.prefix);
    releaseText(algorithm.suffix);
    algorithm.algorithmName = trimmedCopy(algorithmNode.attribute("name").value());
    Problems problems = applyParamDesignators(algorithm, algorithmNode);
    // Must follow the designators, since the default prefix ends in an underscore only for a
    // numbered algorithm. A prefix element that is present but empty still counts, and rules out
    // the default.
    if (pugi::xml_node prefix = algorithmNode.child("prefix"))
        algorithm.prefix = trimmedCopy(prefix.child_value());
    else
        algorithm.prefix = duplicateText(defaultPrefix(algorithm.productName, !isUnnumbered(algorithm)).c_str());
    if (pugi::xml_node suffix = algorithmNode.child("suffix"))
        algorithm.suffix = trimmedCopy(suffix.child_value());
    else
        algorithm.suffix = duplicateText(defaultSuffix(algorithm.algorithmName).c_str());
    return problems;
}

// Starts from the product's record and lays the algorithm's own elements over it, so what the
// algorithm leaves out stays as the product set it. The product must therefore have been read for
// the same number before.
Problems readAlgorithm(productInfo_str &algorithm, const productInfo_str &product, pugi::xml_node algorithmNode,
                       int32_t number) {
    // The record is the reader's own: an empty description that an earlier
    // read left in it is released too, where copyProductInfo leaves an empty
    // one to its caller (and so would leak it here, once per read).
    if (algorithm.description != nullptr && algorithm.description[0] == '\0')
        releaseText(algorithm.description);
    copyProductInfo(&algorithm, &product);
    Problems problems = readAlgorithmHeader(algorithm, product, algorithmNode);
    // Unlike the optional elements, cat_ix is assigned even when it is absent: child_value then
    // yields an empty text, and the result of parsing that replaces the earlier value.
    algorithm.cat_ix = integerOf(algorithmNode.child_value("cat_ix"));
    if (pugi::xml_node rank = algorithmNode.child("rank"))
        algorithm.rank = integerOf(rank.child_value());
    readOptionalText(algorithm.units, algorithmNode, "units");
    // Has to come before the type is applied below, because applyType leaves a fill value alone
    // once it differs from the default.
    if (pugi::xml_node fillValue = algorithmNode.child("fillValue"))
        algorithm.fillValue = realOf(fillValue.child_value());

    pugi::xml_node descriptionNode = algorithmNode.child("description");
    std::string text;
    if (descriptionNode) {
        text = descriptionText(descriptionNode.child_value());
        // Keeps the text with its conversion still in place, which descriptionTemplate needs
        // later; description gets the filled-in form further down.
        replaceText(algorithm.titleFormat, text.c_str());
    } else {
        problems.push_back(
            {ProblemKind::missingDescription, algorithm.productName, algorithm.algorithmName, algorithmNode});
    }
    // The prod_ix element is read only for an unnumbered algorithm. A numbered one takes the
    // caller's number, which also goes into its description.
    if (isUnnumbered(algorithm)) {
        if (pugi::xml_node prodIx = algorithmNode.child("prod_ix"))
            algorithm.prod_ix = integerOf(prodIx.child_value());
        if (descriptionNode)
            replaceText(algorithm.description, text.c_str());
    } else {
        algorithm.prod_ix = number;
        if (descriptionNode)
            replaceText(algorithm.description, formatDescription(text, number).c_str());
    }

    readOptionalText(algorithm.flag_values, algorithmNode, "flag_values");
    readOptionalText(algorithm.flag_meanings, algorithmNode, "flag_meanings");
    readOptionalText(algorithm.reference, algorithmNode, "reference");
    readOptionalText(algorithm.comment, algorithmNode, "comment");
    if (pugi::xml_node type = algorithmNode.child("type"))
        applyType(algorithm, type.child_value());
    // Comes last so that the algorithm's ranges override the values the record got from its
    // product.
    applyRanges(algorithm, algorithmNode, number);
    return problems;
}

// ---- pairs ----------------------------------------------------------------

pugi::xml_node firstProductNode(pugi::xml_node productsNode) { return productsNode.child("product"); }
// Searching by name steps over comments and other elements, so these may stand between two
// products.
pugi::xml_node nextProductNode(pugi::xml_node productNode) { return productNode.next_sibling("product"); }
pugi::xml_node firstAlgorithmNode(pugi::xml_node productNode) { return productNode.child("algorithm"); }
pugi::xml_node nextAlgorithmNode(pugi::xml_node algorithmNode) { return algorithmNode.next_sibling("algorithm"); }

bool isProductNode(pugi::xml_node node) {
    // The type is tested as well as the name, since a processing instruction has a name too. A
    // null node fails the type test.
    return node.type() == pugi::node_element && std::strcmp(node.name(), "product") == 0;
}

bool isAlgorithmNode(pugi::xml_node node) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), "algorithm") == 0;
}

// The product header must be read first, because the algorithm's is built on a copy of it.
// Problems are returned in that same order.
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

// Needs a non-empty list, as it takes the front element. Only the first problem is passed on, and
// its node becomes the fault's node.
CursorMove faulted(const Problems &problems) {
    CursorMove move = faulted(CursorFault::Kind::headerProblem, problems.front().node);
    move.fault.problem = problems.front();
    return move;
}

// Enters the product at cursor.productNode: checks it, reads its header and
// goes to its first algorithm.
CursorMove enterProduct(PairCursor &cursor, productInfo_str *product, bool firstProduct) {
    if (!isProductNode(cursor.productNode))
        return faulted(CursorFault::Kind::notAProductNode, cursor.productNode, cursor.productNode.name());
    Problems problems = readProductHeader(*product, cursor.productNode);
    // A header problem stops the walk here, whereas readProduct only collects it.
    if (!problems.empty())
        return faulted(problems);
    cursor.algorithmNode = firstAlgorithmNode(cursor.productNode);
    // A product without algorithms is a fault and is not skipped. Its name can be given because
    // readProductHeader has already filled it in.
    if (!cursor.algorithmNode)
        return faulted(CursorFault::Kind::noAlgorithm, cursor.productNode, product->productName, firstProduct);
    return atPair();
}

// Checks the algorithm at cursor.algorithmNode and reads its header.
CursorMove enterAlgorithm(const PairCursor &cursor, const productInfo_str *product, productInfo_str *algorithm) {
    if (!isAlgorithmNode(cursor.algorithmNode))
        return faulted(CursorFault::Kind::notAnAlgorithmNode, cursor.algorithmNode, cursor.algorithmNode.name());
    // Builds on the header that enterProduct last left in product, so a caller has to pass the
    // same, unchanged product record to each move.
    Problems problems = readAlgorithmHeader(*algorithm, *product, cursor.algorithmNode);
    if (!problems.empty())
        return faulted(problems);
    return atPair();
}

} // namespace

CursorMove moveToFirstPair(PairCursor &cursor, pugi::xml_node productsNode, productInfo_str *product,
                           productInfo_str *algorithm) {
    cursor.productNode = firstProductNode(productsNode);
    if (!cursor.productNode)
        return faulted(CursorFault::Kind::noProduct, productsNode);
    CursorMove move = enterProduct(cursor, product, true);
    if (move.outcome != CursorMove::Outcome::atPair)
        return move;
    return enterAlgorithm(cursor, product, algorithm);
}

// Goes to the next algorithm, or to the first one of the next product when there is none. With P1
// holding a and b, and P2 holding c, the pairs come as P1/a, P1/b, P2/c, and then pastLastPair.
// The cursor must be at a pair from an earlier move.
CursorMove moveToNextPair(PairCursor &cursor, productInfo_str *product, productInfo_str *algorithm) {
    cursor.algorithmNode = nextAlgorithmNode(cursor.algorithmNode);
    if (!cursor.algorithmNode) {
        cursor.productNode = nextProductNode(cursor.productNode);
        // Running out of products is the normal end and has its own outcome, so callers can tell
        // it from a fault. Both of the cursor's nodes are null by then.
        if (!cursor.productNode)
            return {CursorMove::Outcome::pastLastPair, {}};
        CursorMove move = enterProduct(cursor, product, false);
        if (move.outcome != CursorMove::Outcome::atPair)
            return move;
    }
    return enterAlgorithm(cursor, product, algorithm);
}

std::string describeProblem(const Problem &problem) {
    // What value holds depends on the kind: the rejected text for an illegal designator, the
    // product's name for the other two. Only a missing description uses algorithmName.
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
    // This is the one kind for which problem is filled in, so its wording is left to
    // describeProblem.
    case Kind::headerProblem:
        return describeProblem(fault.problem);
    }
    return "unknown fault";
}

// Reads both records in full for one number, where readPairHeader reads only what names and
// numbering need. The product goes first because readAlgorithm copies from it, and its problems
// come first in the result.
Problems readPair(productInfo_str &product, productInfo_str &algorithm, pugi::xml_node productNode,
                  pugi::xml_node algorithmNode, int32_t number) {
    Problems problems = readProduct(product, productNode, number);
    Problems more = readAlgorithm(algorithm, product, algorithmNode, number);
    problems.insert(problems.end(), more.begin(), more.end());
    return problems;
}

} // namespace catalog
