// The product catalogue's process-wide state and its exported steps: the
// load of common/product.xml, the cursor over product/algorithm pairs, the
// two work records, the walk, full names and printing, and the lookup by
// name.  The reading itself is in catalogueRules.cpp and the index of names in
// catalogueIndex.cpp; this layer turns a described problem into the
// catalogue's message on standard output and exit status 1.
#include "zoracat.h"

#include "rules/catalogueIndex.h"
#include "rules/catalogueRules.h"
#include "rules/lookupEngine.h"
#include "rules/productRecord.h"
#include "rules/sensorFile.h"
#include "tamrix.h"
#include "root/zoracatRoot.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The text that stands for this file in "%s Line %d" messages.
const char *const reportingFile = "productInfo.cpp";

// ---- catalogue state -----------------------------------------------------

// The catalogue is that of a data root opened for the process: loaded as
// zoracat_open loads it, and never closed (not even at exit, when a host's
// exit handler may still walk or look up); the pointer keeps it reachable,
// so leak checkers see no lost block.  productsNode and productXMLFileName
// are the root's, empty until the load.
zoracat_root *processRoot = nullptr;
pugi::xml_node productsNode;
const char *productXMLFileName = "";
catalogue::PairCursor cursor; // productNode and algorithmNode: empty before the walk and after it
productInfo_str *productInfo = nullptr;
productInfo_str *algorithmInfo = nullptr;
bool productInitialized = false;

// The full-name buffer that getProductNameFull hands out.
char productNameFull[catalogue::maxNameLength + 1];

// The root's index of pairs (and with it the records it keeps), once built:
// by the first walk, or by the first lookup that does not walk.  The
// catalogue never changes once loaded, so neither does the index.
const catalogue::PairIndex *builtPairIndex = nullptr;

const catalogue::PairIndex &pairIndex() {
    if (builtPairIndex == nullptr)
        builtPairIndex = &zoracat::pairIndexOf(*processRoot);
    return *builtPairIndex;
}

// The reader of the pairs the process delivers: into borrowed records (no
// heap copy per text), the product's part kept from one algorithm to the
// next.  It reads the pair the first lookup finds, and each pair whose
// record the root does not keep yet.
catalogue::PairReader pairReader;

// The work records are brought up to date only when something reads them
// (the reading steps, the cursor's own moves, compareAlgorithmHeader): what
// the walk and the lookup would have left in them is noted here instead.
// pendingRead: the full read of a pair with a number, which replaces
// whatever they held; pendingHeaders: then the header read of a pair, on
// top (a lookup that found nothing leaves the last pair's headers).
struct PendingRead {
    catalogue::PairCursor pair;
    int32_t number;
};
std::optional<PendingRead> pendingRead;
std::optional<catalogue::PairCursor> pendingHeaders;

[[noreturn]] void endProcess() { exit(1); }

// The messages are the catalogue rules' descriptions, framed as each
// message of the process-wide reader has always been framed.
[[noreturn]] void reportProblem(const catalogue::Problem &problem) {
    const std::string description = catalogue::describeProblem(problem);
    if (problem.kind == catalogue::ProblemKind::illegalParamDesignator)
        printf("%s Line %d: %s in file %s\n", reportingFile, 433, description.c_str(), productXMLFileName);
    else
        printf("-E- %s in product.xml\n", description.c_str());
    endProcess();
}

// The catalogue ends the process on the first problem of a read.
void endOnProblem(const catalogue::Problems &problems) {
    if (!problems.empty())
        reportProblem(problems.front());
}

// The reads work on the two work records, which exist from the load on.
void requireLoaded() {
    if (productInfo == nullptr || algorithmInfo == nullptr) {
        printf("-E- %s: the product catalogue is not loaded (initXmlFile() comes first)\n", reportingFile);
        endProcess();
    }
}

[[noreturn]] void reportCursorFault(const catalogue::CursorFault &fault) {
    using Kind = catalogue::CursorFault::Kind;
    if (fault.kind == Kind::headerProblem)
        reportProblem(fault.problem);
    const std::string description = catalogue::describeCursorFault(fault);
    switch (fault.kind) {
    case Kind::noProduct:
        printf("%s Line %d: %s in XML file = %s\n", reportingFile, 796, description.c_str(), productXMLFileName);
        break;
    case Kind::notAProductNode:
    case Kind::notAnAlgorithmNode:
        printf("%s Line %d: %s in file %s\n", reportingFile, fault.kind == Kind::notAProductNode ? 324 : 338,
               description.c_str(), productXMLFileName);
        break;
    case Kind::noAlgorithm:
        printf("%s Line %d: %s in XML file = %s\n", reportingFile, fault.firstProduct ? 805 : 831,
               description.c_str(), productXMLFileName);
        break;
    case Kind::headerProblem:
        break; // reported above
    }
    endProcess();
}

// A cursor move either reaches a pair, passes the last one, or ends the
// process with the walk's message.
bool endOnFault(const catalogue::CursorMove &move) {
    if (move.outcome == catalogue::CursorMove::Outcome::fault)
        reportCursorFault(*move.fault);
    return move.outcome == catalogue::CursorMove::Outcome::atPair;
}

// Storage ran out inside the lookup (the alias map, the index, a name):
// the library ends the process as tamrix's allocateMemory does.
[[noreturn]] void reportExhaustion(const char *operation) {
    fprintf(stderr, "-E- %s: out of memory in %s\n", reportingFile, operation);
    endProcess();
}

const char *textOrNull(const char *text) { return text ? text : "(null)"; }

// Makes the work records hold what the walk and the lookup have left in them.
void settleWorkRecords() {
    if (pendingRead) {
        PendingRead read = *pendingRead;
        pendingRead.reset();
        endOnProblem(catalogue::readPair(*productInfo, *algorithmInfo, read.pair.productNode, read.pair.algorithmNode,
                                       read.number));
    }
    if (pendingHeaders) {
        catalogue::PairCursor pair = *pendingHeaders;
        pendingHeaders.reset();
        endOnProblem(catalogue::readPairHeader(*productInfo, *algorithmInfo, pair.productNode, pair.algorithmNode));
    }
}

// Reads the pair at the cursor with number into the caller's record, as
// readProduct(number) then readAlgorithm(number) and a copy of the
// algorithm work record would; the work records are left to be settled.
// Once the root has its index, the record comes from those it keeps (read
// once per pair and number), as the handle interface delivers it.
void deliverPair(productInfo_str *info, int32_t number) {
    if (builtPairIndex != nullptr) {
        endOnProblem(zoracat::copyPairRecord(*processRoot, cursor.position, number, info, &pairReader));
    } else {
        endOnProblem(pairReader.read(cursor.productNode, cursor.algorithmNode, number));
        copyProductInfo(info, &pairReader.record());
    }
    pendingRead = PendingRead{cursor, number};
    pendingHeaders.reset();
}

} // namespace

// ---- loading and node checks ----------------------------------------------

void initXmlFile() {
    if (productInitialized)
        return;
    productInitialized = true;

    const char *dataRoot = getenv("ZORADATAROOT");
    if (dataRoot == nullptr) {
        printf("ZORADATAROOT environment variable is not defined.\n");
        endProcess();
    }
    zoracat::RootOpening opening = zoracat::openRoot(dataRoot);
    if (!opening.root) {
        if (opening.failure.status == ZORACAT_ERROR_ARGUMENT) {
            printf("-E- %s: ZORADATAROOT is %zu characters long, more than the %zu that the product XML file "
                   "path allows\n",
                   reportingFile, strlen(dataRoot), catalogue::maxDataRootLength);
        } else if (!opening.catalogueLoad.ok()) {
            // The reason printed is pugixml's where true, else the real one
            // (only a regular file is read: a FIFO or device never hangs the load).
            printf("%s Line %d: could not open product XML file = %s\n", reportingFile, 299,
                   opening.cataloguePath.c_str());
            printf("    %s", opening.catalogueLoad.description().c_str());
        } else {
            printf("%s Line %d: could not find products tag in XML file = %s\n", reportingFile, 306,
                   opening.cataloguePath.c_str());
        }
        endProcess();
    }
    processRoot = opening.root.release();
    productsNode = processRoot->productsNode;
    productXMLFileName = processRoot->cataloguePath.c_str();
    productInfo = allocateProductInfo();
    algorithmInfo = allocateProductInfo();
}

void checkProductNode() {
    if (std::optional<catalogue::CursorFault> fault = catalogue::productNodeFault(cursor.productNode))
        reportCursorFault(*fault);
}

void checkAlgorithmNode() {
    if (std::optional<catalogue::CursorFault> fault = catalogue::algorithmNodeFault(cursor.algorithmNode))
        reportCursorFault(*fault);
}

// ---- reading steps ----------------------------------------------------------

void readParamDesignator(productInfo_str *info, pugi::xml_node node) {
    endOnProblem(catalogue::applyParamDesignators(*info, node));
}

void readSingleRange(productInfo_str *info, pugi::xml_node node) { catalogue::applySingleRange(*info, node); }

void readRange(productInfo_str *info, pugi::xml_node node, int32_t wavelength) {
    catalogue::applyRanges(*info, node, wavelength);
}

void readProductHeader() {
    requireLoaded();
    settleWorkRecords();
    endOnProblem(catalogue::readProductHeader(*productInfo, cursor.productNode));
}

void readProduct(int32_t wavelength) {
    requireLoaded();
    settleWorkRecords();
    endOnProblem(catalogue::readProduct(*productInfo, cursor.productNode, wavelength));
}

void readAlgorithmHeader() {
    requireLoaded();
    settleWorkRecords();
    endOnProblem(catalogue::readAlgorithmHeader(*algorithmInfo, *productInfo, cursor.algorithmNode));
}

void readAlgorithm(int32_t wavelength) {
    requireLoaded();
    settleWorkRecords();
    endOnProblem(catalogue::readAlgorithm(*algorithmInfo, *productInfo, cursor.algorithmNode, wavelength));
}

// ---- the cursor -------------------------------------------------------------

// The work records exist whenever the products element does: the moves
// read into them only once they have found a product.
void findFirstAlgorithmHeader() {
    settleWorkRecords();
    endOnFault(catalogue::moveToFirstPair(cursor, productsNode, {productInfo, algorithmInfo}));
}

int32_t findNextAlgorithmHeader() {
    settleWorkRecords();
    return endOnFault(catalogue::moveToNextPair(cursor, {productInfo, algorithmInfo}));
}

// ---- the walk, names and printing ---------------------------------------------

// The walk moves the cursor as findFirstAlgorithmHeader and
// findNextAlgorithmHeader do, with the same checks and faults but no header
// read: the full read that follows replaces whatever the headers would leave
// in the work records.  Its records come from those the root keeps.
void getFirstProductInfo(productInfo_str *info) {
    if (info == nullptr)
        return;
    initXmlFile();
    try {
        endOnFault(catalogue::moveToFirstPair(cursor, productsNode));
        pairIndex();
        deliverPair(info, -1);
    } catch (const std::bad_alloc &) {
        reportExhaustion("getFirstProductInfo");
    }
}

int getNextProductInfo(productInfo_str *info) {
    if (info == nullptr)
        return 0;
    if (!endOnFault(catalogue::moveToNextPair(cursor)))
        return 0;
    try {
        pairIndex();
        deliverPair(info, -1);
    } catch (const std::bad_alloc &) {
        reportExhaustion("getNextProductInfo");
    }
    return 1;
}

char *getProductNameFull(productInfo_str *info) {
    if (info == nullptr)
        return nullptr;
    std::string name = catalogue::fullProductName(*info);
    memcpy(productNameFull, name.c_str(), name.size() + 1); // at most maxNameLength characters
    return productNameFull;
}

void printProductInfo(const char *fullName, const productInfo_str *info) {
    if (info == nullptr)
        return;
    printf("fullProductName=%s\n", textOrNull(fullName));
    for (const productrecord::Field &field : productrecord::fields)
        printf("%s=%s\n", field.name, productrecord::fieldText(*info, field).c_str());
}

// ---- the lookup by name -------------------------------------------------------

namespace {

// Whether sensorId has a band at wavelength.  The sensor's band wavelengths
// (the reflective bands, then the emissive ones) are asked for silently:
// want_verbose is 0 for the two questions only.
bool sensorHasBand(int32_t sensorId, int32_t wavelength) {
    const int savedVerbose = want_verbose;
    want_verbose = 0;
    void *table = nullptr;
    int64_t bandCount = rdsensorinfo(sensorId, 0, "iwave", &table);
    bandCount += rdsensorinfo(sensorId, 0, "NbandsIR", nullptr);
    want_verbose = savedVerbose;
    // A failed question leaves no table (and a count of 0 or less).
    return sensorfile::bandsHoldWavelength(static_cast<const int32_t *>(table), bandCount, wavelength);
}

// The band question of the lookup, asked of the process-wide band store.
catalogue::BandAnswer bandAnswer(int32_t sensorId, int32_t wavelength) {
    return sensorHasBand(sensorId, wavelength) ? catalogue::BandAnswer::hasBand : catalogue::BandAnswer::noBand;
}

// The first lookup of a process walks the pairs from the first, testing each
// header, as lookups did before the index: a program that asks for one name
// does not pay for an index it would not use (building it costs more than
// the walk).  Later lookups answer from the index, built once.
bool walkedForALookup = false;

// The lookup's outcome with the process-wide meaning of a fault: the
// catalogue's message and exit status.
template <typename Candidates> catalogue::LookupResult lookUp(Candidates &candidates, int32_t sensorId) {
    catalogue::LookupResult result = catalogue::findFirstMatch(
        candidates, [sensorId](int32_t wavelength) { return bandAnswer(sensorId, wavelength); });
    if (result.outcome == catalogue::LookupResult::Outcome::fault)
        reportCursorFault(*result.fault);
    return result;
}

} // namespace

int32_t compareAlgorithmHeader(const char *name, int32_t sensorId, int32_t *number) {
    requireLoaded();
    if (name == nullptr)
        return 0;
    try {
        settleWorkRecords();
        catalogue::NameTest test = catalogue::testFullName(name, catalogue::nameHeaderOf(*algorithmInfo));
        if (catalogue::answerFor(test, [sensorId](int32_t wavelength) { return bandAnswer(sensorId, wavelength); }) !=
            catalogue::PairAnswer::match)
            return 0;
        if (number != nullptr)
            *number = test.number;
        return 1;
    } catch (const std::bad_alloc &) {
        reportExhaustion("compareAlgorithmHeader");
    }
}

int findProductInfo(const char *name, int32_t sensorId, productInfo_str *info) {
    if (name == nullptr || info == nullptr)
        return 0;
    try {
        ProductAlias alias;
        const bool isAlias = findProductAlias(name, sensorId, alias);
        const std::string_view searchName = isAlias ? std::string_view(alias.name) : std::string_view(name);
        initXmlFile();
        catalogue::LookupResult found;
        if (!walkedForALookup && builtPairIndex == nullptr) {
            walkedForALookup = true;
            catalogue::WalkCandidates candidates(productsNode, searchName);
            found = lookUp(candidates, sensorId);
        } else {
            catalogue::IndexCandidates candidates(pairIndex(), searchName);
            found = lookUp(candidates, sensorId);
        }
        if (found.outcome != catalogue::LookupResult::Outcome::found) {
            // The walk has passed the last pair: the cursor is empty, and the
            // last pair's headers stay in the work records.  (Without a
            // fault there is a pair.)
            cursor = catalogue::PairCursor();
            if (found.pair.productNode)
                pendingHeaders = found.pair;
            return 0;
        }
        // The cursor stands at the pair, whose headers the lookup has
        // checked; the full read replaces what they would leave.
        cursor = found.pair;
        deliverPair(info, found.number);
        if (isAlias)
            zoracat::applyAliasNames(*info, alias);
        return 1;
    } catch (const std::bad_alloc &) {
        reportExhaustion("findProductInfo");
    }
}
