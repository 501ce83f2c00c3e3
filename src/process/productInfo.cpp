// The product catalogue's process-wide state and its exported steps: the
// load of common/product.xml, the cursor over product/algorithm pairs, the
// two work records, the walk, full names and printing, and the lookup by
// name.  The reading itself is in catalogueRules.cpp and the index of names in
// catalogueIndex.cpp; this layer turns a described problem into the
// catalogue's message on standard output and exit status 1.
#include "zoracat.h"

#include "rules/catalogueIndex.h"
#include "rules/catalogueRules.h"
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
catalog::PairCursor cursor; // productNode and algorithmNode: empty before the walk and after it
productInfo_str *productInfo = nullptr;
productInfo_str *algorithmInfo = nullptr;
bool productInitialized = false;

// The full-name buffer that getProductNameFull hands out.
char productNameFull[catalog::maxNameLength + 1];

// The index of the loaded catalogue's pairs by name, built by the first
// lookup that does not walk (the second, or one after a walk).  The catalogue never changes once loaded, so neither does it.
std::unique_ptr<catalog::PairIndex> pairIndex;

// The walk and the lookup read the pair they deliver into borrowed records
// (no heap copy per text) and deliver it with one deep copy.
catalog::PairReader pairReader;

// The work records are brought up to date only when something reads them
// (the reading steps, the cursor's own moves, compareAlgorithmHeader): what
// the walk and the lookup would have left in them is noted here instead.
// pendingRead: the full read of a pair with a number, which replaces
// whatever they held; pendingHeaders: then the header read of a pair, on
// top (a lookup that found nothing leaves the last pair's headers).
struct PendingRead {
    catalog::PairCursor pair;
    int32_t number;
};
std::optional<PendingRead> pendingRead;
std::optional<catalog::PairCursor> pendingHeaders;

[[noreturn]] void endProcess() { exit(1); }

// The messages are the catalogue rules' descriptions, framed as each
// message of the process-wide reader has always been framed.
[[noreturn]] void reportProblem(const catalog::Problem &problem) {
    const std::string description = catalog::describeProblem(problem);
    if (problem.kind == catalog::ProblemKind::illegalParamDesignator)
        printf("%s Line %d: %s in file %s\n", reportingFile, 433, description.c_str(), productXMLFileName);
    else
        printf("-E- %s in product.xml\n", description.c_str());
    endProcess();
}

// The catalogue ends the process on the first problem of a read.
void endOnProblem(const catalog::Problems &problems) {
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

[[noreturn]] void reportCursorFault(const catalog::CursorFault &fault) {
    using Kind = catalog::CursorFault::Kind;
    if (fault.kind == Kind::headerProblem)
        reportProblem(fault.problem);
    const std::string description = catalog::describeCursorFault(fault);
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
bool endOnFault(const catalog::CursorMove &move) {
    if (move.outcome == catalog::CursorMove::Outcome::fault)
        reportCursorFault(move.fault);
    return move.outcome == catalog::CursorMove::Outcome::atPair;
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
        endOnProblem(catalog::readPair(*productInfo, *algorithmInfo, read.pair.productNode, read.pair.algorithmNode,
                                       read.number));
    }
    if (pendingHeaders) {
        catalog::PairCursor pair = *pendingHeaders;
        pendingHeaders.reset();
        endOnProblem(catalog::readPairHeader(*productInfo, *algorithmInfo, pair.productNode, pair.algorithmNode));
    }
}

// Reads the pair at the cursor with number into the caller's record, as
// readProduct(number) then readAlgorithm(number) and a copy of the
// algorithm work record would; the work records are left to be settled.
void deliverPair(productInfo_str *info, int32_t number) {
    endOnProblem(pairReader.read(cursor.productNode, cursor.algorithmNode, number));
    copyProductInfo(info, &pairReader.record());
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
                   reportingFile, strlen(dataRoot), catalog::maxDataRootLength);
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
    if (!catalog::isProductNode(cursor.productNode)) {
        catalog::CursorFault fault;
        fault.kind = catalog::CursorFault::Kind::notAProductNode;
        fault.name = cursor.productNode.name();
        reportCursorFault(fault);
    }
}

void checkAlgorithmNode() {
    if (!catalog::isAlgorithmNode(cursor.algorithmNode)) {
        catalog::CursorFault fault;
        fault.kind = catalog::CursorFault::Kind::notAnAlgorithmNode;
        fault.name = cursor.algorithmNode.name();
        reportCursorFault(fault);
    }
}

// ---- reading steps ----------------------------------------------------------

void readParamDesignator(productInfo_str *info, pugi::xml_node node) {
    endOnProblem(catalog::applyParamDesignators(*info, node));
}

void readSingleRange(productInfo_str *info, pugi::xml_node node) { catalog::applySingleRange(*info, node); }

void readRange(productInfo_str *info, pugi::xml_node node, int32_t wavelength) {
    catalog::applyRanges(*info, node, wavelength);
}

void readProductHeader() {
    requireLoaded();
    settleWorkRecords();
    endOnProblem(catalog::readProductHeader(*productInfo, cursor.productNode));
}

void readProduct(int32_t wavelength) {
    requireLoaded();
    settleWorkRecords();
    endOnProblem(catalog::readProduct(*productInfo, cursor.productNode, wavelength));
}

void readAlgorithmHeader() {
    requireLoaded();
    settleWorkRecords();
    endOnProblem(catalog::readAlgorithmHeader(*algorithmInfo, *productInfo, cursor.algorithmNode));
}

void readAlgorithm(int32_t wavelength) {
    requireLoaded();
    settleWorkRecords();
    endOnProblem(catalog::readAlgorithm(*algorithmInfo, *productInfo, cursor.algorithmNode, wavelength));
}

// ---- the cursor -------------------------------------------------------------

// The work records exist whenever the products element does: the moves
// read into them only once they have found a product.
void findFirstAlgorithmHeader() {
    settleWorkRecords();
    endOnFault(catalog::moveToFirstPair(cursor, productsNode, productInfo, algorithmInfo));
}

int32_t findNextAlgorithmHeader() {
    settleWorkRecords();
    return endOnFault(catalog::moveToNextPair(cursor, productInfo, algorithmInfo));
}

// ---- the walk, names and printing ---------------------------------------------

// The walk moves the cursor as findFirstAlgorithmHeader and
// findNextAlgorithmHeader do, with the same checks and faults but no header
// read: the full read that follows replaces whatever the headers would leave
// in the work records.
void getFirstProductInfo(productInfo_str *info) {
    if (info == nullptr)
        return;
    initXmlFile();
    endOnFault(catalog::moveToFirstPair(cursor, productsNode));
    deliverPair(info, -1);
}

int getNextProductInfo(productInfo_str *info) {
    if (info == nullptr)
        return 0;
    if (!endOnFault(catalog::moveToNextPair(cursor)))
        return 0;
    deliverPair(info, -1);
    return 1;
}

char *getProductNameFull(productInfo_str *info) {
    if (info == nullptr)
        return nullptr;
    std::string name = catalog::fullProductName(*info);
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

// A name test's answer, once the sensor has been asked where it must be.
bool acceptsName(const catalog::NameTest &test, int32_t sensorId) {
    switch (test.outcome) {
    case catalog::NameTest::Outcome::match:
        return true;
    case catalog::NameTest::Outcome::matchIfSensorHasBand:
        return sensorHasBand(sensorId, test.number);
    case catalog::NameTest::Outcome::noMatch:
        break;
    }
    return false;
}

// The first lookup of a process walks the pairs from the first, testing each
// header, as lookups did before the index: a program that asks for one name
// does not pay for an index it would not use (building it costs more than
// the walk).  Later lookups build the index once and answer from it.
bool walkedForALookup = false;

// Where a lookup leaves the cursor and the work records: at the pair found,
// or, after a miss, empty with the headers of the last pair in the records.
struct LookupEnd {
    std::optional<int32_t> number; // the pair found's number
    catalog::PairCursor lastPair;  // a miss: the last pair the walk reached (empty: none)
};

LookupEnd endOfLookup(const catalog::PairCursor &found, int32_t number) {
    cursor = found;
    return {number, {}};
}

LookupEnd endOfMiss(const catalog::PairCursor &lastPair) {
    cursor = catalog::PairCursor();
    return {std::nullopt, lastPair};
}

// The walk from the first pair: the first pair whose header the name fits
// (asking the sensor where it must) wins; a fault before it ends the
// process.  Headers are read into borrowed records.
LookupEnd lookUpByWalk(const std::string &name, int32_t sensorId) {
    static catalog::BorrowedRecord product, algorithm;
    catalog::PairCursor at, lastPair;
    catalog::CursorMove move = catalog::moveToFirstPair(at, productsNode, product, algorithm);
    while (move.outcome == catalog::CursorMove::Outcome::atPair) {
        catalog::NameTest test = catalog::testFullName(name, catalog::nameHeaderOf(algorithm.record));
        if (acceptsName(test, sensorId))
            return endOfLookup(at, test.number);
        lastPair = at;
        move = catalog::moveToNextPair(at, product, algorithm);
    }
    if (move.outcome == catalog::CursorMove::Outcome::fault)
        reportCursorFault(move.fault);
    return endOfMiss(lastPair);
}

// The index answers what the walk would: the candidates come in file order,
// each wavelength candidate asks the sensor as the walk's test would, the
// first match wins, and with no match before the walk's first fault the
// process ends there.
LookupEnd lookUpInIndex(const std::string &name, int32_t sensorId) {
    if (!pairIndex)
        pairIndex = std::make_unique<catalog::PairIndex>(productsNode);
    const catalog::PairIndex &index = *pairIndex;
    for (const catalog::PairIndex::Candidate &candidate : index.candidates(name))
        if (acceptsName(candidate.test, sensorId))
            return endOfLookup(index.pairs()[candidate.position].nodes, candidate.test.number);
    if (index.fault())
        reportCursorFault(*index.fault());
    return endOfMiss(index.pairs().empty() ? catalog::PairCursor() : index.pairs().back().nodes);
}

} // namespace

int32_t compareAlgorithmHeader(const char *name, int32_t sensorId, int32_t *number) {
    requireLoaded();
    if (name == nullptr)
        return 0;
    try {
        settleWorkRecords();
        catalog::NameTest test = catalog::testFullName(name, catalog::nameHeaderOf(*algorithmInfo));
        if (!acceptsName(test, sensorId))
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
        const std::string searchName = isAlias ? alias.name : std::string(name);
        initXmlFile();
        LookupEnd end;
        if (!walkedForALookup && !pairIndex) {
            walkedForALookup = true;
            end = lookUpByWalk(searchName, sensorId);
        } else {
            end = lookUpInIndex(searchName, sensorId);
        }
        if (!end.number) {
            // The walk has passed the last pair: its headers stay in the work
            // records.  (Without a fault there is a pair.)
            if (end.lastPair.productNode)
                pendingHeaders = end.lastPair;
            return 0;
        }
        // The cursor stands at the pair, whose headers the lookup has
        // checked; the full read replaces what they would leave.
        deliverPair(info, *end.number);
        if (isAlias)
            zoracat::applyAliasNames(*info, alias);
        return 1;
    } catch (const std::bad_alloc &) {
        reportExhaustion("findProductInfo");
    }
}
