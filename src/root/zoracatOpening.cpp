// The data-root handle interface: opening a root and its catalogue, the
// pairs' index and their published records.
//
// The same rules as the process-wide calls (catalogueRules, catalogueIndex,
// aliasFile, sensorFile, keywordFile), over a root's own data: each file is
// read once per root, on first need (std::call_once), and published
// immutable, so that any number of threads read it without a lock.  Every
// described problem becomes a status and a zoracat_error; nothing prints,
// nothing exits, and record storage throws instead of ending the process
// (ExhaustionThrows), which every call turns into ZORACAT_ERROR_MEMORY.
#include "root/rootShared.h"

#include "rules/dataFile.h"

#include <cstdlib>
#include <optional>

// The handle interface's shared helpers (root/rootShared.h).
using namespace zoracat;

namespace {

// A numbered pair keeps at most this many records by number (a host asking
// for ever new integers of an "int" pair must not grow the root without
// bound); further numbers are read afresh each time.
constexpr int32_t maxRecordsPerPair = 64;

// The 1-based line of a byte offset of the parsed text; 0 when the offset is
// unknown.
int32_t lineAt(const zoracat::CountedLines &lines, std::ptrdiff_t offset) {
    return static_cast<int32_t>(lines.lineOf(offset));
}

} // namespace

namespace zoracat {

// ---- files ----------------------------------------------------------------

// An XML data file that could not be read (absent, not a regular file,
// too large, ...): why, from the data-file reader.
Failure fileFailure(const zoracat::XmlFileLoad &load, const std::string &path) {
    return failure(ZORACAT_ERROR_FILE, path, 0, load.fileReason);
}

// A parse failure: ZORACAT_ERROR_FORMAT at the line where the parser stopped.
Failure parseFailure(const pugi::xml_parse_result &result, const CountedLines &lines, const std::string &path) {
    return failure(ZORACAT_ERROR_FORMAT, path, lineAt(lines, result.offset),
                   std::string("not well-formed XML: ") + result.description());
}

// ---- the catalogue ----------------------------------------------------------

Failure catalogueFailure(const zoracat_root &root, const std::string &description, pugi::xml_node node) {
    return failure(ZORACAT_ERROR_FORMAT, root.cataloguePath, lineAt(root.catalogueLines, node.offset_debug()),
                   description);
}

const catalogue::PairIndex &pairIndexOf(zoracat_root &root) {
    std::call_once(root.indexOnce, [&root] {
        root.index = std::make_unique<catalogue::PairIndex>(root.productsNode);
    });
    return *root.index;
}

catalogue::Problems copyPairRecord(zoracat_root &root, size_t position, int32_t number, productInfo_str *record,
                                   catalogue::PairReader *reader) {
    std::call_once(root.recordsOnce, [&root] {
        const size_t pairs = root.index->pairs().size();
        root.records = std::make_unique<std::atomic<zoracat_root::NumberedRecord *>[]>(pairs);
        root.recordCounts = std::make_unique<std::atomic<int32_t>[]>(pairs);
    });
    std::atomic<zoracat_root::NumberedRecord *> &head = root.records[position];
    for (auto *kept = head.load(std::memory_order_acquire); kept != nullptr; kept = kept->next)
        if (kept->number == number) {
            copyProductInfo(record, kept->record);
            return {};
        }
    const catalogue::PairIndex::Pair &pair = root.index->pairs()[position];
    std::optional<catalogue::PairReader> ownReader;
    if (reader == nullptr)
        reader = &ownReader.emplace();
    catalogue::Problems problems = reader->read(pair.nodes.productNode, pair.nodes.algorithmNode, number);
    if (!problems.empty())
        return problems;
    // Counted only below the cap, so that the count cannot wrap however many
    // reads come after it is reached.
    std::atomic<int32_t> &count = root.recordCounts[position];
    if (count.load(std::memory_order_relaxed) >= maxRecordsPerPair ||
        count.fetch_add(1, std::memory_order_relaxed) >= maxRecordsPerPair) {
        copyProductInfo(record, &reader->record());
        return {};
    }
    // Zero-filled record storage is a record without texts, to copy into.
    OwnedRecord algorithm(static_cast<productInfo_str *>(recordStorage(sizeof(productInfo_str), "productInfo")));
    copyProductInfo(algorithm.get(), &reader->record());
    copyProductInfo(record, algorithm.get());
    auto *kept = new zoracat_root::NumberedRecord{number, algorithm.release(), head.load(std::memory_order_relaxed)};
    // Two threads may publish the same number at once: the list then holds
    // it twice, which costs one record and changes no answer.
    while (!head.compare_exchange_weak(kept->next, kept, std::memory_order_release, std::memory_order_relaxed)) {
    }
    return {};
}

bool dataRootOf(const char *dataRoot, std::string &root, Failure &refused) {
    if (dataRoot == nullptr) {
        const char *fromEnvironment = getenv("ZORADATAROOT");
        if (fromEnvironment == nullptr || fromEnvironment[0] == '\0') {
            refused = failure(ZORACAT_ERROR_ARGUMENT, "", 0,
                              "no data root given and ZORADATAROOT environment variable is not defined");
            return false;
        }
        root = fromEnvironment;
    } else if (dataRoot[0] == '\0') {
        refused = failure(ZORACAT_ERROR_ARGUMENT, "", 0, "the data root is the empty text");
        return false;
    } else {
        root = dataRoot;
    }
    return true;
}

RootOpening openRoot(const std::string &dataRoot) {
    RootOpening opening;
    if (dataRoot.size() > catalogue::maxDataRootLength) {
        // A cut path could name another file: the text is refused whole.
        opening.failure = failure(ZORACAT_ERROR_ARGUMENT, "", 0,
                                  "the data root is " + decimal(static_cast<long long>(dataRoot.size())) +
                                      " characters long, more than the " +
                                      decimal(static_cast<long long>(catalogue::maxDataRootLength)) +
                                      " that the product XML file path allows");
        return opening;
    }
    auto root = std::make_unique<zoracat_root>();
    root->dataRoot = dataRoot;
    root->cataloguePath = dataRoot + catalogue::catalogueRelativePath;
    opening.cataloguePath = root->cataloguePath;
    const std::string &path = root->cataloguePath;
    opening.catalogueLoad = loadXmlFileInPlace(root->catalogue, path, root->catalogueBytes, root->catalogueLines);
    const XmlFileLoad &load = opening.catalogueLoad;
    if (load.fileStatus != DataFile::Status::ok) {
        opening.failure = fileFailure(load, path);
        return opening;
    }
    if (!load.parse) {
        // The process-wide load words a parser out of storage as any other
        // parse failure; the handle interface reports it as exhaustion.
        if (load.parse.status == pugi::status_out_of_memory)
            opening.failure = failure(ZORACAT_ERROR_MEMORY, "", 0, "out of memory");
        else
            opening.failure = parseFailure(load.parse, root->catalogueLines, path);
        return opening;
    }
    root->productsNode = root->catalogue.child("products");
    if (!root->productsNode) {
        opening.failure = failure(ZORACAT_ERROR_FORMAT, path, 0, "could not find products tag");
        return opening;
    }
    opening.root = std::move(root);
    return opening;
}

} // namespace zoracat

zoracat_root::~zoracat_root() {
    if (records == nullptr)
        return;
    for (size_t position = 0; position < index->pairs().size(); position++)
        for (NumberedRecord *kept = records[position].load(); kept != nullptr;) {
            NumberedRecord *next = kept->next;
            freeProductInfo(kept->record);
            delete kept;
            kept = next;
        }
}

// ---- the C interface ------------------------------------------------------------

zoracat_root *zoracat_open(const char *dataRoot, zoracat_error *error) {
    zoracat_root *opened = nullptr;
    guarded(error, [&]() -> zoracat_status {
        std::string rootPath;
        Failure refused;
        if (!zoracat::dataRootOf(dataRoot, rootPath, refused))
            return report(error, refused);
        zoracat::RootOpening opening = zoracat::openRoot(rootPath);
        if (!opening.root)
            return report(error, opening.failure);
        opened = opening.root.release();
        return ZORACAT_OK;
    });
    return opened;
}

void zoracat_close(zoracat_root *root) { delete root; }

const char *zoracat_root_path(const zoracat_root *root) { return root != nullptr ? root->dataRoot.c_str() : nullptr; }
