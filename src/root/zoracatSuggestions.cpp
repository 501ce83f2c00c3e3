// zoracat_product_suggestions: the closest names a sensor can ask for, on
// the names and aliases a root holds (the ranking is the rule of
// rules/suggestions.h).
#include "root/zoracatRoot.h"

#include "rules/catalogueRules.h"
#include "rules/suggestions.h"

#include <string_view>

namespace {

using zoracat::Failure;

// The walk's names, every pair read without a number, made once per root.
bool walkTemplateNames(zoracat_root &root, const std::vector<std::string> *&names, Failure &failed) {
    // The names are built inside call_once, so threads that arrive together wait for one walk and
    // then read the finished list without a lock.
    std::call_once(root.templateNamesOnce, [&root] {
        root.templateNames.clear(); // after an attempt that ran out of memory
        zoracat_error error{};
        size_t count = 0;
        if (zoracat_pair_count(&root, &count, &error) == ZORACAT_OK) {
            // One record serves the whole walk, each read replacing the last. The smart pointer
            // frees it on every way out, also when adding a name throws.
            std::unique_ptr<productInfo_str, void (*)(productInfo_str *)> record(allocateProductInfo(),
                                                                                   freeProductInfo);
            for (size_t i = 0; i < count; i++) {
                if (zoracat_get_pair(&root, i, record.get(), &error) != ZORACAT_OK)
                    break;
                root.templateNames.push_back(catalogue::templateProductName(*record));
            }
            // A full list is the only success. A count that failed, or a read that broke the loop
            // early, falls through with its cause in error.
            if (root.templateNames.size() == count)
                return;
        }
        // An exception leaves the once flag unset, whereas a failure stored below is final for
        // this root and is given to every later call.
        if (error.status == ZORACAT_ERROR_MEMORY)
            throw std::bad_alloc(); // not kept: a later call tries again
        root.templateNamesFailure = {error.status, error.path, error.line, error.message};
    });
    if (root.templateNamesFailure.status != ZORACAT_OK) {
        failed = root.templateNamesFailure;
        return false;
    }
    names = &root.templateNames;
    return true;
}

} // namespace

zoracat_status zoracat_product_suggestions(zoracat_root *root, const char *name, int32_t sensorId,
                                           const char **suggestions, size_t max, size_t *count,
                                           zoracat_error *error) {
    if (root == nullptr || name == nullptr || count == nullptr || (suggestions == nullptr && max > 0))
        return zoracat::reportFailure(
            error, {ZORACAT_ERROR_ARGUMENT, "", 0,
                    root == nullptr ? "the root is NULL"
                    : name == nullptr ? "the product name is NULL"
                                      : "the suggestions or count pointer is NULL"});
    return zoracat::runGuarded(error, [&]() -> zoracat_status {
        std::vector<std::string_view> candidates;
        const char *const *names = nullptr;
        size_t listed = 0;
        zoracat_error unlisted;
        // The listing reports into an error of its own, because its failure need not be the
        // call's: unless storage ran out, the walk's names take over, and only their failure
        // reaches the caller.
        if (zoracat_product_names(root, sensorId, &names, &listed, &unlisted) == ZORACAT_OK) {
            candidates.assign(names, names + listed);
        } else if (unlisted.status == ZORACAT_ERROR_MEMORY) {
            throw std::bad_alloc();
        } else {
            const std::vector<std::string> *templates = nullptr;
            Failure failed;
            if (!walkTemplateNames(*root, templates, failed))
                return zoracat::reportFailure(error, failed);
            candidates.assign(templates->begin(), templates->end());
        }
        // Alias names join the candidates whichever list was used, so a mistyped alias can be
        // suggested too.
        for (const auto &entry : zoracat::aliasesOf(*root, sensorId).byName)
            candidates.push_back(entry.first);
        std::vector<size_t> closest = zoracat::closestNameIndices(name, candidates, max);
        // The indices count within candidates, product names first. With 10 names, index 12 is the
        // third alias. The views die with this call, but the texts they point to do not.
        for (size_t i = 0; i < closest.size(); i++)
            suggestions[i] = candidates[closest[i]].data(); // each a whole text of the root's
        *count = closest.size();
        return ZORACAT_OK;
    });
}
