// zoracat check, the catalogue (see checkCatalogue.h).  Every element is
// read with the catalogue rules (catalogueRules.h), which describe a problem
// where the library's facade would end the process, so one run meets every
// problem; what the lookup can return is decided by the lookup's own index.
#include "rules/check/checkCatalogue.h"

#include "rules/cfVariable.h"
#include "rules/check/checkConventions.h"
#include "rules/check/checkXml.h"
#include "rules/xmlFile.h"
#include "rules/textPosition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace zoracat::check {

namespace {

using RecordPointer = std::unique_ptr<productInfo_str, void (*)(productInfo_str *)>;
RecordPointer newRecord() { return RecordPointer(allocateProductInfo(), freeProductInfo); }

// Every value a paramDesignator element may hold.
std::vector<std::string> designatorNames() {
    std::vector<std::string> values(catalogue::plainDesignators.begin(), catalogue::plainDesignators.end());
    for (const catalogue::WavelengthRegion &region : catalogue::wavelengthRegions)
        values.emplace_back(region.name);
    return values;
}

template <typename Names> std::vector<std::string> namesOf(const Names &names) {
    return std::vector<std::string>(std::begin(names), std::end(names));
}

// Child elements that may stand more than once, each read.
bool isRepeatable(const std::string &name) {
    return std::find(std::begin(catalogue::repeatedElementNames), std::end(catalogue::repeatedElementNames), name) !=
           std::end(catalogue::repeatedElementNames);
}

class CatalogueChecker {
public:
    CatalogueChecker(Report &report, CheckedCatalogue &catalogue, UnitsCheck &units)
        : report_(report), catalogue_(catalogue), units_(units) {}

    void run(const std::string &dataRoot) {
        if (dataRoot.size() > catalogue::maxDataRootLength) {
            error(0, "the data root is " + std::to_string(dataRoot.size()) + " characters long, more than the " +
                         std::to_string(catalogue::maxDataRootLength) +
                         " that the catalogue path allows: the catalogue reader ends the process");
            return;
        }
        pugi::xml_document &document = catalogue_.document;
        const zoracat::XmlFileLoad load =
            zoracat::loadXmlFile(document, dataRoot + catalogue::catalogueRelativePath, &content_);
        if (load.fileStatus != zoracat::DataFile::Status::ok) {
            error(0, std::string(load.fileStatus == zoracat::DataFile::Status::absent
                                     ? "missing"
                                     : "cannot be read (" + load.fileReason + ")") +
                         ": the catalogue reader ends the process on its first call");
            return;
        }
        report_.fileChecked(catalogueFile);
        const pugi::xml_parse_result &parsed = load.parse;
        lines_ = std::make_unique<XmlLines>(content_, parsed);
        if (std::string note = convertedEncodingNote(parsed); !note.empty())
            report_.add(catalogueFile, 0, Severity::note, note);
        else
            reportNulBytes(report_, catalogueFile, content_, NulStop::wholeText, "the XML parser");
        if (!parsed) {
            XmlParseFinding finding = describeXmlParseFailure(content_, parsed);
            error(finding.line, finding.message);
            return;
        }
        pugi::xml_node products = document.child("products");
        if (!products) {
            pugi::xml_node top = document.document_element();
            if (top)
                error(lineOf(top), "the top-level element is " + quotedText(top.name()) + ", not \"products\"" +
                                       didYouMean(top.name(), {"products"}));
            else
                error(0, "no top-level \"products\" element");
            return;
        }
        // The first top-level "products" is the catalogue; the parser takes
        // further top-level elements, which nothing reads.
        for (pugi::xml_node top : document.children())
            if (top.type() == pugi::node_element && top != products)
                warning(lineOf(top), "top-level " + quotedText(top.name()) +
                                         " is not read: the catalogue is the first \"products\" (line " +
                                         std::to_string(lineOf(products)) + ")");
        checkNames(products, {}, namesOf(catalogue::productsElementNames), "in \"products\"");
        if (!catalogue::firstProductNode(products)) {
            error(lineOf(products), "\"products\" holds no \"product\" element");
            return;
        }
        for (pugi::xml_node product = catalogue::firstProductNode(products); product;
             product = catalogue::nextProductNode(product))
            checkProduct(product);
        catalogue_.index = std::make_unique<catalogue::PairIndex>(products);
        checkUnreachablePairs();
        if (unitsUnchecked_)
            report_.add(catalogueFile, 0, Severity::note, units_.uncheckedNote());
    }

private:
    struct PairLabel {
        std::string name;
        std::size_t line;
    };

    std::size_t lineOf(pugi::xml_node node) const {
        return lines_->lineOf(node);
    }
    std::size_t lineOf(pugi::xml_node node, pugi::xml_attribute attribute) const {
        // An attribute has no offset of its own: its name is found in the tag.
        ptrdiff_t offset = node.offset_debug();
        const std::string_view text = lines_->text();
        if (offset < 0 || static_cast<std::size_t>(offset) > text.size())
            return 0;
        std::size_t tagEnd = text.find('>', static_cast<std::size_t>(offset));
        std::size_t at = text.find(attribute.name(), static_cast<std::size_t>(offset));
        if (at == std::string::npos || at > tagEnd)
            at = static_cast<std::size_t>(offset);
        return lines_->lineOf(static_cast<std::ptrdiff_t>(at));
    }

    // about: the pair a finding is about, when it comes from that pair's own
    // elements; none for a product's, which all its pairs share.
    void error(std::size_t line, std::string message, About about = {}) {
        report_.add(catalogueFile, line, Severity::error, std::move(message), std::move(about));
    }
    void warning(std::size_t line, std::string message, About about = {}) {
        report_.add(catalogueFile, line, Severity::warning, std::move(message), std::move(about));
    }
    static About aboutPair(const std::string &name) { return {name, 0}; }

    // Attributes and child elements of node that its reader never looks at;
    // where: "in product \"chl\"", for the report.
    void checkNames(pugi::xml_node node, const std::vector<std::string> &attributes,
                    const std::vector<std::string> &elements, const std::string &where, const About &about = {}) {
        for (pugi::xml_attribute attribute : node.attributes()) {
            const std::string name = attribute.name();
            if (std::find(attributes.begin(), attributes.end(), name) == attributes.end())
                warning(lineOf(node, attribute),
                        "attribute " + quotedText(name) + " " + where + " is not read" + didYouMean(name, attributes),
                        about);
        }
        std::map<std::string, std::size_t> firstLine;
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string name = child.name();
            if (std::find(elements.begin(), elements.end(), name) == elements.end()) {
                warning(lineOf(child), quotedText(name) + " " + where + " is not read" + didYouMean(name, elements),
                        about);
                continue;
            }
            auto first = firstLine.emplace(name, lineOf(child));
            if (!first.second && !isRepeatable(name))
                warning(lineOf(child),
                        "a second " + quotedText(name) + " " + where + " is not read: only the first (line " +
                            std::to_string(first.first->second) + ") counts",
                        about);
        }
    }

    // The text values of node that nested markup cuts: the first child of
    // each name the reader takes as text (every one of a repeated name).
    template <typename Names> void checkCutTexts(pugi::xml_node node, const Names &names, const About &about = {}) {
        for (const char *name : names) {
            const bool structural = std::string(name) == "range" || std::string(name) == "algorithm";
            if (structural)
                continue;
            for (pugi::xml_node child = node.child(name); child;
                 child = isRepeatable(name) ? child.next_sibling(name) : pugi::xml_node()) {
                std::string problem = cutTextProblem(quotedText(name), child);
                if (!problem.empty())
                    warning(lineOf(child), problem, about);
            }
        }
    }

    void checkNumber(pugi::xml_node element, zoracat::NumberForm form, const About &about = {}) {
        std::string problem = numberProblem(quotedText(element.name()), element.child_value(), form);
        if (!problem.empty())
            error(lineOf(element), problem, about);
    }

    // A range element: its names and numbers.
    void checkRangeElement(pugi::xml_node range, const std::string &owner, const About &about = {}) {
        std::vector<std::string> values;
        for (const catalogue::RangeValue &value : catalogue::rangeValues)
            values.emplace_back(value.element);
        checkNames(range, namesOf(catalogue::rangeAttributeNames), values, "in a range of " + owner, about);
        for (pugi::xml_attribute attribute : range.attributes())
            if (std::find(std::begin(catalogue::rangeAttributeNames), std::end(catalogue::rangeAttributeNames),
                          std::string(attribute.name())) != std::end(catalogue::rangeAttributeNames)) {
                std::string problem = numberProblem("attribute " + quotedText(attribute.name()), attribute.value(),
                                                    zoracat::NumberForm::xmlInteger);
                if (!problem.empty())
                    error(lineOf(range, attribute), problem, about);
            }
        for (const catalogue::RangeValue &value : catalogue::rangeValues)
            if (pugi::xml_node child = range.child(value.element)) {
                checkNumber(child, zoracat::NumberForm::real, about);
                if (std::string problem = cutTextProblem(quotedText(value.element), child); !problem.empty())
                    warning(lineOf(child), problem, about);
            }
    }

    // pair: the pair's name for its algorithm's problems, "" for the product's.
    void reportProblems(const catalogue::Problems &problems, const std::string &pair, const About &about = {}) {
        for (const catalogue::Problem &problem : problems) {
            switch (problem.kind) {
            case catalogue::ProblemKind::illegalParamDesignator:
                error(lineOf(problem.node),
                      "\"paramDesignator\" " + quotedText(problem.value) + " is none of " +
                          joinedList(designatorNames(), " or ") + didYouMean(problem.value, designatorNames()),
                      about);
                break;
            case catalogue::ProblemKind::missingCategory:
                error(lineOf(problem.node), "product " + quotedText(problem.value) + " has no \"category\" element",
                      about);
                break;
            case catalogue::ProblemKind::missingDescription:
                error(lineOf(problem.node), "pair " + quotedText(pair) + " has no \"description\" element", about);
                break;
            }
        }
    }

    void checkProduct(pugi::xml_node productNode) {
        RecordPointer product = newRecord();
        reportProblems(catalogue::readProduct(*product, productNode, -1), "");
        const std::string productLabel = "product " + quotedText(text(product->productName));
        checkNames(productNode, namesOf(catalogue::productAttributeNames), namesOf(catalogue::productElementNames),
                   "in " + productLabel);
        checkCutTexts(productNode, catalogue::productElementNames);
        for (pugi::xml_node range = productNode.child("range"); range; range = range.next_sibling("range"))
            checkRangeElement(range, productLabel);
        if (!catalogue::firstAlgorithmNode(productNode))
            error(lineOf(productNode), productLabel + " has no \"algorithm\" element");
        bool anyNumbered = false;
        for (pugi::xml_node algorithmNode = catalogue::firstAlgorithmNode(productNode); algorithmNode;
             algorithmNode = catalogue::nextAlgorithmNode(algorithmNode)) {
            RecordPointer pair = newRecord();
            catalogue::Problems problems = catalogue::readAlgorithm(*pair, *product, algorithmNode, -1);
            // "<wave>", "<band>" or "<int>" where a numbered pair's number goes.
            const std::string name = catalogue::templateProductName(*pair);
            labels_[algorithmNode] = {name, lineOf(algorithmNode)};
            reportProblems(problems, name, aboutPair(name));
            const bool numbered = !catalogue::isUnnumbered(*pair);
            anyNumbered = anyNumbered || numbered;
            checkAlgorithmElements(algorithmNode, name, numbered);
            if (numbered)
                checkDescriptionFormat(*pair, algorithmNode, name);
            checkConventions(*product, productNode, *pair, algorithmNode, name);
            checkReadings(productNode, algorithmNode, *pair, name);
            checkRanges(algorithmNode, numbered, aboutPair(name));
        }
        checkRanges(productNode, anyNumbered);
    }

    void checkAlgorithmElements(pugi::xml_node algorithmNode, const std::string &name, bool numbered) {
        const std::string label = "pair " + quotedText(name);
        const About about = aboutPair(name);
        checkNames(algorithmNode, namesOf(catalogue::algorithmAttributeNames), namesOf(catalogue::algorithmElementNames),
                   "in " + label, about);
        checkCutTexts(algorithmNode, catalogue::algorithmElementNames, about);
        for (const catalogue::NumberElement &number : catalogue::algorithmNumberElements) {
            pugi::xml_node element = algorithmNode.child(number.element);
            if (!element)
                continue;
            if (numbered && std::string(number.element) == catalogue::prodIxElementName) {
                warning(lineOf(element),
                        quotedText(number.element) + " in numbered " + label +
                            " is not read: its number is the one it is asked with",
                        about);
                continue;
            }
            checkNumber(element, number.form, about);
        }
        for (pugi::xml_node range = algorithmNode.child("range"); range; range = range.next_sibling("range"))
            checkRangeElement(range, label, about);
    }

    void checkDescriptionFormat(const productInfo_str &pair, pugi::xml_node algorithmNode, const std::string &name) {
        pugi::xml_node description = algorithmNode.child("description");
        if (!description)
            return;
        catalogue::DescriptionFormatCheck format = catalogue::checkDescriptionFormat(text(pair.titleFormat));
        if (format.kind == catalogue::DescriptionFormatKind::notAFormat)
            error(lineOf(description),
                  "the description of numbered pair " + quotedText(name) + " is no format for one number: " +
                      format.reason + "; it is copied without the number",
                  aboutPair(name));
    }

    // A convention finding of a pair, reported once at its product when the
    // pair has the value from the product unchanged, else at the algorithm.
    void conventionFinding(bool fromProduct, const productInfo_str &product, pugi::xml_node productNode,
                           pugi::xml_node algorithmNode, const std::string &name, const std::string &message) {
        if (!fromProduct) {
            warning(lineOf(algorithmNode), "pair " + quotedText(name) + ": " + message, aboutPair(name));
            return;
        }
        if (productFindings_.insert({lineOf(productNode), message}).second)
            warning(lineOf(productNode), "product " + quotedText(text(product.productName)) + ": " + message);
    }

    void checkConventions(const productInfo_str &product, pugi::xml_node productNode, const productInfo_str &pair,
                          pugi::xml_node algorithmNode, const std::string &name) {
        auto finding = [&](bool fromProduct, const std::string &message) {
            conventionFinding(fromProduct, product, productNode, algorithmNode, name, message);
        };

        std::optional<bool> unitsParse = units_.parses(text(pair.units));
        if (!unitsParse)
            unitsUnchecked_ = true;
        else if (!*unitsParse)
            finding(sameText(pair.units, product.units),
                    "units " + quotedText(text(pair.units)) + " do not parse as " + units_.system() + " units");

        for (const std::string &problem : flagMeaningProblems(pair.flag_meanings))
            finding(sameText(pair.flag_meanings, product.flag_meanings), problem);

        // A type that is no storage type: said once, at the type element
        // it comes from.
        if (!isStorageType(text(pair.dataType))) {
            const bool own = algorithmNode.child("type");
            pugi::xml_node type = own ? algorithmNode.child("type") : productNode.child("type");
            if (type && typeFindings_.insert(lineOf(type)).second)
                warning(lineOf(type), unknownTypeProblem(text(pair.dataType)), own ? aboutPair(name) : About{});
        }
    }

    // Numbers first to last.
    struct NumberRun {
        int32_t first, last;
    };

    // The numbers a product of the pair can have: -1 for an unnumbered pair,
    // the region of a wavelength-numbered one, every integer otherwise.
    static NumberRun productNumbers(catalogue::Numbering numbering, const productInfo_str &pair) {
        switch (numbering) {
        case catalogue::Numbering::none:
            break;
        case catalogue::Numbering::wavelength:
            if (pair.paramWaveMin <= pair.paramWaveMax)
                return {pair.paramWaveMin, pair.paramWaveMax};
            break; // no region: read as the walk reads it
        case catalogue::Numbering::plain:
            return {INT32_MIN, INT32_MAX};
        }
        return {-1, -1};
    }

    // domain cut where the applying ranges may change: before each of
    // starts (where an interval starts, or ends + 1) inside it.
    static std::vector<NumberRun> sameRangeRuns(const NumberRun &domain, const std::set<int32_t> &starts) {
        std::vector<NumberRun> runs{{domain.first, domain.last}};
        for (int32_t start : starts)
            if (domain.first < start && start <= domain.last) {
                runs.back().last = start - 1;
                runs.push_back({start, domain.last});
            }
        return runs;
    }

    // The CF rule's problems of one pair over its runs of numbers: each
    // problem once, with the numbers it holds for.
    class CfFindings {
    public:
        // The problems of the pair read for run (runs given in order).
        void add(const productInfo_str &record, const NumberRun &run) {
            std::optional<zoracat::CfVariable> variable = zoracat::cfVariableOf(record);
            if (!variable)
                return; // no storage type: said at the type element
            for (zoracat::CfProblem &problem : variable->problems) {
                auto known = std::find_if(found_.begin(), found_.end(), [&](const Found &found) {
                    return found.bit == problem.bit && found.text == problem.finding;
                });
                if (known == found_.end())
                    found_.push_back({problem.bit, std::move(problem.finding), {run}});
                else if (known->runs.back().last + int64_t{1} == run.first)
                    known->runs.back().last = run.last;
                else
                    known->runs.push_back(run);
            }
        }

        // Each problem as a warning at the pair's line, in bit order, with
        // the numbers it holds for unless it holds for all of domain.
        void report(CatalogueChecker &checker, std::size_t line, const std::string &name, const NumberRun &domain) {
            std::stable_sort(found_.begin(), found_.end(),
                             [](const Found &a, const Found &b) { return a.bit < b.bit; });
            for (const Found &found : found_) {
                std::string numbers;
                const bool everyNumber =
                    found.runs.size() == 1 && found.runs[0].first == domain.first && found.runs[0].last == domain.last;
                if (!everyNumber) {
                    std::vector<std::string> spans;
                    for (const NumberRun &run : found.runs)
                        spans.push_back(numberRange(run.first, run.last));
                    const bool one = found.runs.size() == 1 && found.runs[0].first == found.runs[0].last;
                    numbers = (one ? " with number " : " with numbers ") + joinedList(spans);
                }
                checker.warning(line, "pair " + quotedText(name) + numbers + ": " + found.text,
                                {name, found.bit});
            }
        }

    private:
        struct Found {
            uint32_t bit;
            std::string text;
            std::vector<NumberRun> runs;
        };
        std::vector<Found> found_;
    };

    // The pair read with each number that changes which ranges apply
    // (catalogue::applyRanges: the ranges without an interval, then the first
    // whose interval holds the number, of the product and of the algorithm),
    // for two checks:
    //   - validMin above validMax, for every number the pair can be read
    //     with: -1 (the walk, and an unnumbered pair's lookup) and, for a
    //     numbered pair, where a wavelength range of its product or algorithm
    //     starts or ends (within the region for a wavelength-numbered pair);
    //   - the CF rule (cfVariable.h), for the numbers a product of the pair
    //     can have (-1 alone when unnumbered, the region for a wavelength-
    //     numbered pair, every integer for "band" and "int"), one read for
    //     each run of numbers that meets the same ranges.
    void checkReadings(pugi::xml_node productNode, pugi::xml_node algorithmNode, const productInfo_str &pair,
                       const std::string &name) {
        // Where the ranges that apply may change: where an interval starts,
        // and after it ends.
        std::set<int32_t> edges;
        catalogue::Numbering numbering = catalogue::numberingOf(pair.paramDesignator);
        if (numbering != catalogue::Numbering::none)
            for (pugi::xml_node node : {productNode, algorithmNode})
                for (pugi::xml_node range = node.child("range"); range; range = range.next_sibling("range")) {
                    if (catalogue::rangeCondition(range) != catalogue::RangeCondition::interval)
                        continue;
                    catalogue::WavelengthInterval interval = catalogue::rangeInterval(range);
                    edges.insert(interval.min);
                    if (interval.max < INT32_MAX)
                        edges.insert(interval.max + 1);
                }
        const NumberRun domain = productNumbers(numbering, pair);
        std::set<int32_t> rangeNumbers{-1}; // what validMin above validMax is looked for with
        auto inRegion = [&pair](int32_t number) { return pair.paramWaveMin <= number && number <= pair.paramWaveMax; };
        for (int32_t edge : edges)
            if (numbering != catalogue::Numbering::wavelength || inRegion(edge))
                rangeNumbers.insert(edge);
        if (numbering == catalogue::Numbering::wavelength && inRegion(pair.paramWaveMin))
            rangeNumbers.insert(pair.paramWaveMin);
        const std::vector<NumberRun> runs = sameRangeRuns(domain, edges);
        std::map<int32_t, const NumberRun *> runOfNumber; // the number the CF rule reads each run with
        for (const NumberRun &run : runs)
            runOfNumber.emplace(run.first <= -1 && -1 <= run.last ? -1 : run.first, &run);
        std::set<int32_t> numbers = rangeNumbers;
        for (const auto &entry : runOfNumber)
            numbers.insert(entry.first);

        std::set<std::pair<double, double>> reported;
        CfFindings cf;
        for (int32_t number : numbers) {
            reader_.read(productNode, algorithmNode, number); // its problems are reported above
            const productInfo_str &read = reader_.record();
            if (auto run = runOfNumber.find(number); run != runOfNumber.end())
                cf.add(read, *run->second);
            if (rangeNumbers.count(number) == 0 || !(read.validMin > read.validMax) ||
                !reported.insert({read.validMin, read.validMax}).second)
                continue;
            std::string message =
                "validMin " + check::number(read.validMin) + " is above validMax " + check::number(read.validMax);
            if (numbering != catalogue::Numbering::none)
                message += number == -1 ? " when read without a number (-1, as the walk reads it)"
                                        : " when read with number " + std::to_string(number);
            // Whether the range is the product's: its own read, for a finding only.
            RecordPointer product = newRecord(), algorithm = newRecord();
            catalogue::readPair(*product, *algorithm, productNode, algorithmNode, number);
            conventionFinding(product->validMin == algorithm->validMin && product->validMax == algorithm->validMax,
                              *product, productNode, algorithmNode, name, message);
        }
        cf.report(*this, lineOf(algorithmNode), name, domain);
    }

    // Range elements that apply to no read of the pairs they belong to.
    // numbered: whether any of those pairs is numbered (an unnumbered pair is
    // only ever read with the number -1).
    // about: the pair, when node is its algorithm.
    void checkRanges(pugi::xml_node node, bool numbered, const About &about = {}) {
        for (pugi::xml_node range = node.child("range"); range; range = range.next_sibling("range")) {
            switch (catalogue::rangeCondition(range)) {
            case catalogue::RangeCondition::always:
                break;
            case catalogue::RangeCondition::never:
                if (hasUnreadAttribute(range))
                    break; // a misspelled "min" or "max": said at the attribute
                warning(lineOf(range),
                        std::string("range with only a \"") + (range.attribute("min") ? "min" : "max") +
                            "\" attribute never applies: a range needs both \"min\" and \"max\", or neither",
                        about);
                break;
            case catalogue::RangeCondition::interval: {
                catalogue::WavelengthInterval interval = catalogue::rangeInterval(range);
                if (interval.min > interval.max)
                    warning(lineOf(range),
                            "range with \"min\" " + std::to_string(interval.min) + " above \"max\" " +
                                std::to_string(interval.max) + " never applies",
                            about);
                else if (!numbered && !(interval.min <= -1 && -1 <= interval.max))
                    warning(lineOf(range),
                            "range for " + std::to_string(interval.min) + " to " + std::to_string(interval.max) +
                                " never applies: its pairs are unnumbered, read with number -1",
                            about);
                break;
            }
            }
        }
    }

    static bool hasUnreadAttribute(pugi::xml_node range) {
        for (pugi::xml_attribute attribute : range.attributes())
            if (std::find(std::begin(catalogue::rangeAttributeNames), std::end(catalogue::rangeAttributeNames),
                          std::string(attribute.name())) == std::end(catalogue::rangeAttributeNames))
                return true;
        return false;
    }

    // Pairs that no lookup returns, because earlier pairs take every name
    // they have for every sensor: an unnumbered pair whose name an earlier
    // pair matches outright (the lookup's own candidates say which), a
    // numbered pair whose prefix and suffix earlier pairs share with a
    // numbering that accepts every number it does ("band" or "int"
    // everywhere, wavelength regions that together hold its region).
    void checkUnreachablePairs() {
        const catalogue::PairIndex &index = *catalogue_.index;
        const std::vector<catalogue::PairIndex::Pair> &pairs = index.pairs();
        std::map<std::pair<std::string_view, std::string_view>, std::vector<std::size_t>> numberedByNaming;
        for (std::size_t position = 0; position < pairs.size(); ++position) {
            const catalogue::PairIndex::Pair &pair = pairs[position];
            std::vector<std::size_t> takers;
            if (pair.numbering == catalogue::Numbering::none) {
                std::vector<catalogue::PairIndex::Candidate> candidates = index.candidates(
                    std::string(pair.prefix()).append(pair.suffix()));
                if (!candidates.empty() && candidates.back().position != position)
                    takers.push_back(candidates.back().position);
            } else {
                std::vector<std::size_t> &earlier = numberedByNaming[{pair.prefix(), pair.suffix()}];
                takers = numberedTakers(pairs, earlier, pair);
                earlier.push_back(position);
            }
            if (takers.empty())
                continue;
            std::vector<std::string> cited;
            for (std::size_t taker : takers) {
                const PairLabel &label = labels_.at(pairs[taker].nodes.algorithmNode);
                cited.push_back(quotedText(label.name) + " (line " + std::to_string(label.line) + ")");
            }
            const PairLabel &label = labels_.at(pair.nodes.algorithmNode);
            warning(
                label.line,
                "pair " + quotedText(label.name) + " is never returned: " +
                    (pair.numbering == catalogue::Numbering::none ? "its name goes to " : "every name it has goes to ") +
                    joinedList(cited) + (cited.size() == 1 ? ", which comes first" : ", which come first"),
                aboutPair(label.name));
        }
    }

    // The earlier numbered pairs of the same prefix and suffix that together
    // take every name of pair; none when they do not.
    static std::vector<std::size_t> numberedTakers(const std::vector<catalogue::PairIndex::Pair> &pairs,
                                                   const std::vector<std::size_t> &earlier,
                                                   const catalogue::PairIndex::Pair &pair) {
        for (std::size_t position : earlier)
            if (pairs[position].numbering == catalogue::Numbering::plain)
                return {position};
        if (pair.numbering != catalogue::Numbering::wavelength)
            return {};
        // Wavelength regions: every whole number of the pair's region must lie
        // in one of the earlier regions.
        std::vector<std::size_t> overlapping;
        for (std::size_t position : earlier)
            if (pairs[position].waveMin <= pair.waveMax && pairs[position].waveMax >= pair.waveMin)
                overlapping.push_back(position);
        int64_t covered = static_cast<int64_t>(pair.waveMin) - 1; // every number up to here is taken
        for (bool grew = true; grew && covered < pair.waveMax;) {
            grew = false;
            for (std::size_t position : overlapping)
                if (pairs[position].waveMin <= covered + 1 && pairs[position].waveMax > covered) {
                    covered = pairs[position].waveMax;
                    grew = true;
                }
        }
        return covered >= pair.waveMax ? overlapping : std::vector<std::size_t>{};
    }

    Report &report_;
    CheckedCatalogue &catalogue_;
    catalogue::PairReader reader_; // the reads of checkReadings, without a heap copy per text
    UnitsCheck &units_;
    std::string content_;
    std::unique_ptr<XmlLines> lines_;
    std::map<pugi::xml_node, PairLabel> labels_;
    std::set<std::pair<std::size_t, std::string>> productFindings_;
    std::set<std::size_t> typeFindings_; // lines of type elements reported
    bool unitsUnchecked_ = false;
};

} // namespace

std::unique_ptr<CheckedCatalogue> checkCatalogue(const std::string &dataRoot, Report &report, UnitsCheck &units) {
    auto catalogue = std::make_unique<CheckedCatalogue>();
    CatalogueChecker(report, *catalogue, units).run(dataRoot);
    return catalogue;
}

} // namespace zoracat::check
