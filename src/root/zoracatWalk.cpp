// The handle interface's walk: the pairs in file order, each record read
// without a number.
#include "root/rootShared.h"

// The handle interface's shared helpers (root/rootShared.h).
using namespace zoracat;

namespace zoracat {

// Fills record with the full record of the indexed pair at position, read
// with number (see zoracat::copyPairRecord).
bool deliverPair(zoracat_root &root, size_t position, int32_t number, productInfo_str *record, Failure &failed) {
    // No reader is passed, so the read uses one of its own and walks in several threads do not
    // disturb each other.
    catalogue::Problems problems = zoracat::copyPairRecord(root, position, number, record);
    if (!problems.empty()) {
        // Only the first problem is reported, with its node to find the line in the catalogue.
        failed = catalogueFailure(root, catalogue::describeProblem(problems.front()), problems.front().node);
        return false;
    }
    return true;
}

} // namespace zoracat

zoracat_status zoracat_pair_count(zoracat_root *root, size_t *count, zoracat_error *error) {
    if (root == nullptr)
        return nullArgument(error, "the root");
    if (count == nullptr)
        return nullArgument(error, "the count");
    return guarded(error, [&]() -> zoracat_status {
        // The count is stored before the fault is looked at: with a fault after 5 pairs the caller
        // gets both 5 and the error, and can still read those 5.
        const catalogue::PairIndex &index = indexOf(*root);
        *count = index.pairs().size();
        if (index.fault())
            return report(error, catalogueFailure(*root, catalogue::describeCursorFault(*index.fault()),
                                                  index.fault()->node));
        return ZORACAT_OK;
    });
}

zoracat_status zoracat_get_pair(zoracat_root *root, size_t index, productInfo_str *record, zoracat_error *error) {
    if (root == nullptr)
        return nullArgument(error, "the root");
    if (record == nullptr)
        return nullArgument(error, "the record");
    return guarded(error, [&]() -> zoracat_status {
        const catalogue::PairIndex &pairs = indexOf(*root);
        // Pairs ahead of a fault stay readable. With 5 indexed, index 4 is delivered; index 5
        // reports the fault if there is one, since the catalogue may hold more pairs beyond it,
        // and otherwise is not found.
        if (index >= pairs.pairs().size()) {
            if (pairs.fault())
                return report(error, catalogueFailure(*root, catalogue::describeCursorFault(*pairs.fault()),
                                                      pairs.fault()->node));
            return report(error, ZORACAT_NOT_FOUND,
                          "pair " + decimal(static_cast<long long>(index)) + " is past the last of " +
                              decimal(static_cast<long long>(pairs.pairs().size())));
        }
        Failure failed;
        // The number -1 reads the pair without a number, so a numbered pair comes out as its
        // template.
        if (!deliverPair(*root, index, -1, record, failed))
            return report(error, failed);
        return ZORACAT_OK;
    });
}
