// The product catalogue's process-wide state and its exported steps: the
// load of common/product.xml, the cursor over product/algorithm pairs, the
// two work records, the walk, full names and printing.  The reading itself is
// in catalogRules.cpp; this layer turns a described problem into the
// catalogue's message on standard output and exit status 1.
#include "zoracat.h"

#include "catalogRules.h"
#include "productRecord.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The text that stands for this file in "%s Line %d" messages.
const char *const reportingFile = "productInfo.cpp";

// ---- catalogue state -----------------------------------------------------

pugi::xml_document rootNode;
// This handle and the two below point into rootNode's tree and copy nothing, so they hold only
// while that document stays loaded.
pugi::xml_node productsNode;
pugi::xml_node productNode;   // the cursor's product; empty before the walk and after it
pugi::xml_node algorithmNode; // the cursor's algorithm
// Both work records are null until initXmlFile allocates them, and later reads refill them in
// place. productInfo takes the product's own values; algorithmInfo is read with productInfo as
// input and is the record copied out to callers.
productInfo_str *productInfo = nullptr;
productInfo_str *algorithmInfo = nullptr;
char productXMLFileName[catalog::cataloguePathBufferSize];
bool productInitialized = false;

// The full-name buffer that getProductNameFull hands out.
char productNameFull[catalog::maxNameLength + 1];

[[noreturn]] void endProcess() { exit(1); }

// Each kind only chooses the message; all of them leave through endProcess, so a caller never sees
// a record that was read halfway.
[[noreturn]] void reportProblem(const catalog::Problem &problem) {
    switch (problem.kind) {
    case catalog::ProblemKind::illegalParamDesignator:
        printf("%s Line %d: \"paramDesignator\" node has illegal value \"%s\" in file %s\n", reportingFile, 433,
               problem.value.c_str(), productXMLFileName);
        break;
    case catalog::ProblemKind::missingCategory:
        printf("-E- Need to define \"category\" in product \"%s\" in product.xml\n", problem.value.c_str());
        break;
    case catalog::ProblemKind::missingDescription:
        // This problem carries two names, which the message joins with an underscore: value "abc"
        // with algorithmName "xyz" prints "abc_xyz".
        printf("-E- Need to define \"description\" in product \"%s_%s\" in product.xml\n", problem.value.c_str(),
               problem.algorithmName.c_str());
        break;
    }
    endProcess();
}

// The catalogue ends the process on the first problem of a read.
void endOnProblem(const catalog::Problems &problems) {
    // Only the first problem is printed, because reporting it ends the process. An empty list lets
    // the read carry on.
    if (!problems.empty())
        reportProblem(problems.front());
}

// The reads work on the two work records, which exist from the load on.
void requireLoaded() {
    // initXmlFile allocates the two records as its last step, so a null here means that no load
    // has completed.
    if (productInfo == nullptr || algorithmInfo == nullptr) {
        printf("-E- %s: the product catalogue is not loaded (initXmlFile() comes first)\n", reportingFile);
        endProcess();
    }
}

// The message takes the product's name from productInfo, so the product header must be read before
// this is called; both cursor functions do that.
[[noreturn]] void reportMissingAlgorithm(int line) {
    printf("%s Line %d: could not find first algorithm tag for product=%s in XML file = %s\n", reportingFile, line,
           productInfo->productName, productXMLFileName);
    endProcess();
}

// Passing a null pointer to printf's %s is undefined, and a record's unset texts, such as the
// default standardName or prefix, are null.
const char *textOrNull(const char *text) { return text ? text : "(null)"; }

// Reads the current pair's full record (no number) into the caller's record.
void deliverCurrentPair(productInfo_str *info) {
    // The product is read first because readAlgorithm takes productInfo as input. copyProductInfo
    // then frees the texts that info already holds, so info must be an initialized record, not raw
    // memory; the copies it receives are its own and outlive the next step of the cursor.
    readProduct(-1);
    readAlgorithm(-1);
    copyProductInfo(info, algorithmInfo);
}

} // namespace

// ---- loading and node checks ----------------------------------------------

void initXmlFile() {
    // A repeated call keeps the tree, the cursor and the work records as they are.
    if (productInitialized)
        return;
    // Setting the flag before the work is enough, since each failure below ends the process
    // instead of returning to a caller who could try again.
    productInitialized = true;

    const char *dataRoot = getenv("ZORADATAROOT");
    if (dataRoot == nullptr) {
        printf("ZORADATAROOT environment variable is not defined.\n");
        endProcess();
    }
    size_t dataRootLength = strlen(dataRoot);
    if (dataRootLength > catalog::maxDataRootLength) {
        // A cut path could name another file: refuse it whole.
        printf("-E- %s: ZORADATAROOT is %zu characters long, more than the %zu that the product XML file path "
               "allows\n",
               reportingFile, dataRootLength, catalog::maxDataRootLength);
        endProcess();
    }
    snprintf(productXMLFileName, sizeof productXMLFileName, "%s%s", dataRoot, catalog::catalogueRelativePath);

    pugi::xml_parse_result result = rootNode.load_file(productXMLFileName, pugi::parse_default, pugi::encoding_auto);
    // The result is false both for a file that cannot be read and for one that does not parse; the
    // description printed after the path tells which it was.
    if (!result) {
        printf("%s Line %d: could not open product XML file = %s\n", reportingFile, 299, productXMLFileName);
        printf("    %s", result.description());
        endProcess();
    }
    productsNode = rootNode.child("products");
    if (!productsNode) {
        printf("%s Line %d: could not find products tag in XML file = %s\n", reportingFile, 306, productXMLFileName);
        endProcess();
    }
    // Allocated only once the products tag is found, so non-null records also tell requireLoaded
    // that the tree is ready.
    productInfo = allocateProductInfo();
    algorithmInfo = allocateProductInfo();
}

// An empty pugixml handle has the name "", so the message can be printed even when the cursor
// stands on no node.
void checkProductNode() {
    if (!catalog::isProductNode(productNode)) {
        printf("%s Line %d: \"product\" node expected, found \"%s\" in file %s\n", reportingFile, 324,
               productNode.name(), productXMLFileName);
        endProcess();
    }
}

void checkAlgorithmNode() {
    if (!catalog::isAlgorithmNode(algorithmNode)) {
        printf("%s Line %d: \"algorithm\" node expected, found \"%s\" in file %s\n", reportingFile, 338,
               algorithmNode.name(), productXMLFileName);
        endProcess();
    }
}

// ---- reading steps ----------------------------------------------------------

void readParamDesignator(productInfo_str *info, pugi::xml_node node) {
    endOnProblem(catalog::applyParamDesignators(*info, node));
}

// Unlike the designator step, the range steps hand back no problems, so they have no message to
// print here.
void readSingleRange(productInfo_str *info, pugi::xml_node node) { catalog::applySingleRange(*info, node); }

void readRange(productInfo_str *info, pugi::xml_node node, int32_t wavelength) {
    catalog::applyRanges(*info, node, wavelength);
}

void readProductHeader() {
    requireLoaded();
    endOnProblem(catalog::readProductHeader(*productInfo, productNode));
}

void readProduct(int32_t wavelength) {
    requireLoaded();
    endOnProblem(catalog::readProduct(*productInfo, productNode, wavelength));
}

// Needs the header of the algorithm's own product in productInfo, so a cursor move to another
// product must call readProductHeader first.
void readAlgorithmHeader() {
    requireLoaded();
    endOnProblem(catalog::readAlgorithmHeader(*algorithmInfo, *productInfo, algorithmNode));
}

void readAlgorithm(int32_t wavelength) {
    requireLoaded();
    endOnProblem(catalog::readAlgorithm(*algorithmInfo, *productInfo, algorithmNode, wavelength));
}

// ---- the cursor -------------------------------------------------------------

void findFirstAlgorithmHeader() {
    // Starts from productsNode whatever the cursor held, so calling this again rewinds the walk.
    productNode = catalog::firstProductNode(productsNode);
    if (!productNode) {
        printf("%s Line %d: could not find first product tag in XML file = %s\n", reportingFile, 796,
               productXMLFileName);
        endProcess();
    }
    checkProductNode();
    // Read before the algorithm is looked for, because the missing-algorithm message prints the
    // name that this stores.
    readProductHeader();
    algorithmNode = catalog::firstAlgorithmNode(productNode);
    if (!algorithmNode)
        reportMissingAlgorithm(805);
    checkAlgorithmNode();
    readAlgorithmHeader();
}

// Steps to the next algorithm, or to the first one of the next product. With product A holding a1
// and a2 and product B holding b1, a cursor on a1 moves to a2, then to b1, and then the call
// returns 0. Within one product the product header is not read again.
int32_t findNextAlgorithmHeader() {
    algorithmNode = catalog::nextAlgorithmNode(algorithmNode);
    if (!algorithmNode) {
        productNode = catalog::nextProductNode(productNode);
        // At the end both cursor nodes are empty, while the work records still hold the last pair
        // read.
        if (!productNode)
            return 0;
        checkProductNode();
        readProductHeader();
        algorithmNode = catalog::firstAlgorithmNode(productNode);
        if (!algorithmNode)
            reportMissingAlgorithm(831);
    }
    checkAlgorithmNode();
    readAlgorithmHeader();
    return 1;
}

// ---- the walk, names and printing ---------------------------------------------

void getFirstProductInfo(productInfo_str *info) {
    // Loads on the first call only; later calls just restart the walk at the first pair.
    initXmlFile();
    findFirstAlgorithmHeader();
    deliverCurrentPair(info);
}

// Does not load the catalogue itself, so getFirstProductInfo comes first. When it returns 0, info
// is left untouched.
int getNextProductInfo(productInfo_str *info) {
    if (!findNextAlgorithmHeader())
        return 0;
    deliverCurrentPair(info);
    return 1;
}

// The result is one static buffer that the next call overwrites: copy the name to keep it, do not
// free it, and do not call this from several threads at once.
char *getProductNameFull(productInfo_str *info) {
    std::string name = catalog::fullProductName(*info);
    memcpy(productNameFull, name.c_str(), name.size() + 1); // at most maxNameLength characters
    return productNameFull;
}

// fullName and the texts of the record may be null, but info itself is dereferenced and must not
// be.
void printProductInfo(const char *fullName, const productInfo_str *info) {
    printf("fullProductName=%s\n", textOrNull(fullName));
    printf("description=%s\n", textOrNull(info->description));
    printf("units=%s\n", textOrNull(info->units));
    printf("palette=%s\n", textOrNull(info->palette));
    printf("paramDesignator=%s\n", textOrNull(info->paramDesignator));
    printf("paramWaveMin=%d\n", info->paramWaveMin);
    printf("paramWaveMax=%d\n", info->paramWaveMax);
    printf("standardName=%s\n", textOrNull(info->standardName));
    printf("category=%s\n", textOrNull(info->category));
    printf("dataType=%s\n", textOrNull(info->dataType));
    printf("prefix=%s\n", textOrNull(info->prefix));
    printf("suffix=%s\n", textOrNull(info->suffix));
    printf("algorithmName=%s\n", textOrNull(info->algorithmName));
    printf("productName=%s\n", textOrNull(info->productName));
    printf("cat_ix=%d\n", info->cat_ix);
    printf("prod_ix=%d\n", info->prod_ix);
    printf("rank=%d\n", info->rank);
    // %g keeps six significant digits, so printed values can be rounded: the default fillValue
    // appears as -32767, the default validMax as 3.40282e+38.
    printf("fillValue=%g\n", info->fillValue);
    printf("validMin=%g\n", info->validMin);
    printf("validMax=%g\n", info->validMax);
    printf("displayScale=%s\n", textOrNull(info->displayScale));
    printf("displayMin=%g\n", info->displayMin);
    printf("displayMax=%g\n", info->displayMax);
    printf("scaleFactor=%g\n", info->scaleFactor);
    printf("addOffset=%g\n", info->addOffset);
    printf("flag_values=%s\n", textOrNull(info->flag_values));
    printf("flag_meanings=%s\n", textOrNull(info->flag_meanings));
    printf("reference=%s\n", textOrNull(info->reference));
    printf("comment=%s\n", textOrNull(info->comment));
    printf("titleFormat=%s\n", textOrNull(info->titleFormat));
}
