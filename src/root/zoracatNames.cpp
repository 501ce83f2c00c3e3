// The handle interface's names a sensor can ask for: listed once per root
// and sensor, without a record per name, and visited with their records.
#include "root/rootShared.h"

#include "rules/nameListing.h"

#include <algorithm>

// The handle interface's shared helpers (root/rootShared.h).
using namespace zoracat;

namespace {

// ---- product names ----------------------------------------------------------------

// Lists the names without making a record (rules/nameListing.h) into list,
// with the entries when keeps says so; aliases gets the alias of each place.
// The failure, worded, or none.
Failure listProductNames(zoracat_root &root, int32_t sensorId, catalogue::ListingKeeps keeps,
                         catalogue::NameList &list, std::vector<const zoracat::SourcedAlias *> &aliases) {
    const catalogue::PairIndex &index = indexOf(root);
    const zoracat::SensorAliases &sensorAliases = zoracat::aliasesOf(root, sensorId);
    catalogue::AliasNames aliasNames;
    aliases.clear();
    for (const auto &[name, sourced] : sensorAliases.byName) {
        aliasNames.names.push_back(name);
        aliasNames.targets.push_back(sourced.alias.name);
        aliases.push_back(&sourced);
    }
    Failure bandFailure;
    catalogue::SensorWavelengths wavelengths;
    auto bands = [&]() -> const catalogue::SensorWavelengths * {
        const zoracat_bands *loaded = bandsOf(root, sensorId, 0, bandFailure);
        if (loaded == nullptr)
            return nullptr;
        wavelengths = {loaded->set.iwave.get(), static_cast<size_t>(sensorfile::lookupBandCount(loaded->classes))};
        return &wavelengths;
    };
    const catalogue::ListingFailure failed = catalogue::listProductNames(index, aliasNames, bands, list, keeps);
    using Kind = catalogue::ListingFailure::Kind;
    switch (failed.kind) {
    case Kind::none:
        break;
    case Kind::readProblem:
        return catalogueFailure(root, catalogue::describeProblem(failed.problem), failed.problem.node);
    case Kind::noBands:
        return bandFailure;
    case Kind::cannotTell:
        return cannotTellFailure(sensorId, failed.number, failed.name.c_str(), bandFailure);
    case Kind::fault:
        return catalogueFailure(root, catalogue::describeCursorFault(*failed.fault), failed.fault->node);
    }
    return Failure();
}

// The names alone, for the names call, and a pointer to each.
void listNames(zoracat_root &root, int32_t sensorId, zoracat_root::NamesSlot &slot) {
    std::vector<const zoracat::SourcedAlias *> aliases;
    slot.failure = listProductNames(root, sensorId, catalogue::ListingKeeps::texts, slot.list, aliases);
    if (slot.failure.status != ZORACAT_OK)
        return;
    slot.pointers.reserve(slot.list.count);
    slot.list.forEachText([&](const char *text, size_t) { slot.pointers.push_back(text); });
}

// The entries of the names listed (listNames first), for the visits.
void listEntries(zoracat_root &root, int32_t sensorId, zoracat_root::NamesSlot &slot) {
    catalogue::NameList list;
    slot.entriesFailure = listProductNames(root, sensorId, catalogue::ListingKeeps::entries, list, slot.aliases);
    slot.entries = std::move(list.entries); // the texts are those of slot.list
}

} // namespace

namespace {

// The names of sensorId, listed once per root and sensor; the checks and
// failures both name calls share.
zoracat_status withNames(zoracat_root *root, int32_t sensorId, bool outputsGiven, zoracat_error *error,
                         const std::function<zoracat_status(zoracat_root::NamesSlot &)> &deliver) {
    if (root == nullptr)
        return nullArgument(error, "the root");
    if (!outputsGiven)
        return nullArgument(error, "an output pointer or the visit");
    if (!zoracat::isRegistrySensor(sensorId))
        return report(error, noSensorDirectory(sensorId));
    return guarded(error, [&]() -> zoracat_status {
        zoracat_root::NamesSlot &slot = root->nameSlots[static_cast<size_t>(sensorId)];
        std::call_once(slot.once, [&] {
            try {
                listNames(*root, sensorId, slot);
            } catch (...) {
                slot.list = catalogue::NameList(); // a later call starts afresh
                slot.pointers.clear();
                slot.failure = Failure();
                throw;
            }
        });
        if (slot.failure.status != ZORACAT_OK)
            return report(error, slot.failure);
        return deliver(slot);
    });
}

} // namespace

zoracat_status zoracat_product_names(zoracat_root *root, int32_t sensorId, const char *const **names, size_t *count,
                                     zoracat_error *error) {
    return withNames(root, sensorId, names != nullptr && count != nullptr, error,
                     [&](zoracat_root::NamesSlot &slot) {
                         *names = slot.pointers.data();
                         *count = slot.pointers.size();
                         return ZORACAT_OK;
                     });
}

zoracat_status zoracat_visit_products(zoracat_root *root, int32_t sensorId, int withNumbers,
                                      zoracat_product_visit visit, void *context, zoracat_error *error) {
    return withNames(root, sensorId, visit != nullptr, error, [&](zoracat_root::NamesSlot &slot) {
        std::call_once(slot.entriesOnce, [&] {
            try {
                listEntries(*root, sensorId, slot);
            } catch (...) {
                slot.entries.clear(); // a later visit starts afresh
                slot.aliases.clear();
                slot.entriesFailure = Failure();
                throw;
            }
        });
        if (slot.entriesFailure.status != ZORACAT_OK)
            return report(error, slot.entriesFailure);
        // Each record read into a borrowed one, used for the one visit: a
        // record made for an alias only, to carry its prefix and suffix.
        catalogue::PairReader reader;
        const catalogue::PairIndex &index = *root->index;
        size_t readPosition = SIZE_MAX;
        int32_t readNumber = -1;
        // The same listing on the same root gives the same names: an entry
        // a pointer.
        const size_t count = std::min(slot.entries.size(), slot.pointers.size());
        for (size_t at = 0; at < count; at++) {
            const catalogue::ListedName &listed = slot.entries[at];
            const catalogue::PairIndex::Pair &pair = index.pairs()[listed.position];
            const int32_t number = withNumbers != 0 ? listed.number : -1;
            if (listed.position != readPosition || number != readNumber) {
                catalogue::Problems problems = reader.read(pair.nodes.productNode, pair.nodes.algorithmNode, number);
                if (!problems.empty())
                    return report(error, catalogueFailure(*root, catalogue::describeProblem(problems.front()),
                                                          problems.front().node));
                readPosition = listed.position;
                readNumber = number;
            }
            const productInfo_str *record = &reader.record();
            OwnedRecord aliased;
            if (listed.alias() != catalogue::noAlias) {
                aliased.reset(allocateProductInfo());
                copyProductInfo(aliased.get(), record);
                zoracat::applyAliasNames(*aliased, slot.aliases[listed.alias()]->alias);
                record = aliased.get();
            }
            if (visit(slot.pointers[at], record, listed.isTemplate != 0 ? 1 : 0, context) != 0)
                break;
        }
        return ZORACAT_OK;
    });
}
