// The handle interface's keywords: the keyword file, read once per root,
// and its suites.
#include "root/rootShared.h"

#include "rules/dataFile.h"
#include "rules/keywordFile.h"

#include <new>

// The handle interface's shared helpers (root/rootShared.h).
using namespace zoracat;

namespace {

// ---- keywords ---------------------------------------------------------------------

void loadKeywords(zoracat_root &root) {
    root.suites.clear(); // after an attempt that ran out of memory
    root.suiteNames.clear();
    std::string path = root.dataRoot + zoracat::keywordFileRelativePath;
    std::string text;
    // The raw text is kept beside the parsed document: the parse failure's position and the suite
    // listing below both need it.
    const zoracat::XmlFileLoad load = zoracat::loadXmlFile(root.keywordDocument, path, &text);
    if (load.fileStatus != zoracat::DataFile::Status::ok) {
        root.keywordsFailure = fileFailure(load, path);
        return;
    }
    if (!load.parse) {
        // An exception leaves std::call_once unfinished, which is what makes the retry possible. A
        // stored failure, in contrast, would be given to each later call on this root.
        if (load.parse.status == pugi::status_out_of_memory)
            throw std::bad_alloc(); // no failure kept: a later call tries again
        root.keywordsFailure =
            parseFailure(load.parse, zoracat::CountedLines(zoracat::offsetText(load.parse, text)), path);
        return;
    }
    pugi::xml_node suitesRoot = zoracat::findKeywordSuitesRoot(root.keywordDocument);
    if (!suitesRoot) {
        root.keywordsFailure = failure(ZORACAT_ERROR_FORMAT, path, 0, "could not find GCMDKeywords tag");
        return;
    }
    for (const zoracat::KeywordSuiteListing &listing : zoracat::listKeywordSuites(suitesRoot, text)) {
        // Unnamed suites cannot be asked for, and a repeated name would list the same suite twice.
        if (!listing.named || listing.duplicate)
            continue;
        // The name is recorded before the keywords are looked at, so a suite without keywords is
        // still listed by keywordSuiteNames, while suiteOf answers ZORACAT_NOT_FOUND for it.
        root.suiteNames.push_back(listing.name);
        const pugi::xml_node suite = listing.node; // the first of its name: the one the lookup finds
        zoracat_root::Suite entry;
        if (!zoracat::joinSuiteKeywords(suite, entry.joined))
            continue; // a suite without keywords gives nothing
        entry.keywords = zoracat::suiteKeywordTexts(suite);
        root.suites.emplace(listing.name, std::move(entry));
    }
}

// Reads the root's keyword file once; false with failed set when it cannot.
bool keywordsLoaded(zoracat_root &root, Failure &failed) {
    // Threads that arrive during the first load wait here and then see its finished result, so the
    // suites can be read afterwards without a lock.
    std::call_once(root.keywordsOnce, [&root] { loadKeywords(root); });
    // A successful load never sets keywordsFailure, so this test relies on its status starting as
    // ZORACAT_OK.
    if (root.keywordsFailure.status == ZORACAT_OK)
        return true;
    failed = root.keywordsFailure;
    return false;
}

// The result points into root.suites, which is not changed after the load, so it stays valid as
// long as the root does. An unknown name and a suite without keywords fail alike.
const zoracat_root::Suite *suiteOf(zoracat_root &root, const char *suite, Failure &failed) {
    if (!keywordsLoaded(root, failed))
        return nullptr;
    auto found = root.suites.find(suite);
    if (found == root.suites.end()) {
        failed = failure(ZORACAT_NOT_FOUND, "", 0, std::string("no keyword suite \"") + suite + "\" with keywords");
        return nullptr;
    }
    return &found->second;
}

} // namespace

namespace zoracat {

// Gives a pointer to the root's own vector, not a copy; the caller must neither free it nor use it
// after the root is gone. On failure *names is left as it was.
zoracat_status keywordSuiteNames(zoracat_root *root, const std::vector<std::string> **names, zoracat_error *error) {
    if (root == nullptr)
        return nullArgument(error, "the root");
    if (names == nullptr)
        return nullArgument(error, "an output pointer");
    return guarded(error, [&]() -> zoracat_status {
        Failure failed;
        if (!keywordsLoaded(*root, failed))
            return report(error, failed);
        *names = &root->suiteNames;
        return ZORACAT_OK;
    });
}

} // namespace zoracat

namespace {

// The suite of a keyword call, after the checks the two calls share.
template <typename Deliver>
zoracat_status withSuite(zoracat_root *root, const char *suite, bool outputsGiven, zoracat_error *error,
                         Deliver deliver) {
    if (root == nullptr)
        return nullArgument(error, "the root");
    if (suite == nullptr)
        return nullArgument(error, "the suite name");
    // The two calls have different outputs, so each tests its own pointers and passes down the
    // verdict.
    if (!outputsGiven)
        return nullArgument(error, "an output pointer");
    return guarded(error, [&]() -> zoracat_status {
        Failure failed;
        const zoracat_root::Suite *found = suiteOf(*root, suite, failed);
        if (found == nullptr)
            return report(error, failed);
        // Reached after the lookup succeeded, so the caller's outputs keep their old values when a
        // call fails.
        deliver(*found);
        return ZORACAT_OK;
    });
}

} // namespace

zoracat_status zoracat_keywords(zoracat_root *root, const char *suite, const char **keywords, zoracat_error *error) {
    // The pointer is taken from the entry stored in the root's map, so the text lives with the
    // root and is not the caller's to free.
    return withSuite(root, suite, keywords != nullptr, error,
                     [&](const zoracat_root::Suite &found) { *keywords = found.joined.c_str(); });
}

// The array belongs to the root, and count is what marks its end; callers should not look for a
// closing null pointer.
zoracat_status zoracat_keyword_list(zoracat_root *root, const char *suite, const char *const **keywords,
                                    size_t *count, zoracat_error *error) {
    return withSuite(root, suite, keywords != nullptr && count != nullptr, error,
                     [&](const zoracat_root::Suite &found) {
                         *keywords = found.keywords.data();
                         *count = found.keywords.size();
                     });
}
