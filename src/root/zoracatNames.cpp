// The handle interface's names a sensor can ask for: listed once per root
// and sensor, without a record per name, and visited with their records.
#include "root/rootShared.h"

#include "rules/nameListing.h"

// The handle interface's shared helpers (root/rootShared.h).
using namespace zoracat;

namespace {

// ---- product names ----------------------------------------------------------------

// Lists the names without making a record (rules/nameListing.h), keeping
// them in one text and each with the pair that stands for it.
void listProductNames(zoracat_root &root, int32_t sensorId, zoracat_root::NamesSlot &slot) {
    const catalogue::PairIndex &index = indexOf(root);
    const zoracat::SensorAliases &aliases = zoracat::aliasesOf(root, sensorId);
    catalogue::AliasNames aliasNames;
    for (const auto &[name, sourced] : aliases.byName) {
        aliasNames.names.push_back(name);
        aliasNames.targets.push_back(sourced.alias.name);
        slot.aliases.push_back(&sourced);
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
    const catalogue::ListingFailure failed = catalogue::listProductNames(index, aliasNames, bands, slot.list);
    using Kind = catalogue::ListingFailure::Kind;
    switch (failed.kind) {
    case Kind::none:
        break;
    case Kind::readProblem:
        slot.failure = catalogueFailure(root, catalogue::describeProblem(failed.problem), failed.problem.node);
        return;
    case Kind::noBands:
        slot.failure = bandFailure;
        return;
    case Kind::cannotTell:
        slot.failure = cannotTellFailure(sensorId, failed.number, failed.name.c_str(), bandFailure);
        return;
    case Kind::fault:
        slot.failure = catalogueFailure(root, catalogue::describeCursorFault(*failed.fault), failed.fault->node);
        return;
    }
    slot.pointers.reserve(slot.list.names.size());
    for (const catalogue::ListedName &listed : slot.list.names)
        slot.pointers.push_back(slot.list.texts.get() + listed.text);
}

} // namespace

namespace {

// The names of sensorId, listed once per root and sensor; the checks and
// failures both name calls share.
zoracat_status withNames(zoracat_root *root, int32_t sensorId, bool outputsGiven, zoracat_error *error,
                         const std::function<zoracat_status(const zoracat_root::NamesSlot &)> &deliver) {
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
                listProductNames(*root, sensorId, slot);
            } catch (...) {
                slot.list = catalogue::NameList(); // a later call starts afresh
                slot.aliases.clear();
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
                     [&](const zoracat_root::NamesSlot &slot) {
                         *names = slot.pointers.data();
                         *count = slot.pointers.size();
                         return ZORACAT_OK;
                     });
}

zoracat_status zoracat_visit_products(zoracat_root *root, int32_t sensorId, int withNumbers,
                                      zoracat_product_visit visit, void *context, zoracat_error *error) {
    return withNames(root, sensorId, visit != nullptr, error, [&](const zoracat_root::NamesSlot &slot) {
        // Each record read into a borrowed one, used for the one visit: a
        // record made for an alias only, to carry its prefix and suffix.
        catalogue::PairReader reader;
        const catalogue::PairIndex &index = *root->index;
        size_t readPosition = SIZE_MAX;
        int32_t readNumber = -1;
        for (const catalogue::ListedName &listed : slot.list.names) {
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
            if (visit(slot.list.texts.get() + listed.text, record, listed.isTemplate ? 1 : 0, context) != 0)
                break;
        }
        return ZORACAT_OK;
    });
}
