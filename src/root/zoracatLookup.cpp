// The handle interface's lookup by full product name: the one candidate
// loop over the root's index, aliases applied.
#include "root/rootShared.h"

#include "rules/lookupEngine.h"

// The handle interface's shared helpers (root/rootShared.h).
using namespace zoracat;

namespace zoracat {

// ---- the lookup -------------------------------------------------------------------

// A lookup that needed to know whether the sensor has a band at number,
// which its band file (that failed as bandFailure says) would tell.
Failure cannotTellFailure(int32_t sensorId, int32_t number, const char *asked, Failure bandFailure) {
    if (bandFailure.status == ZORACAT_ERROR_FORMAT) // the file is there but cannot be used
        bandFailure.status = ZORACAT_ERROR_FILE;
    const char *sensorName = sensorId2SensorName(sensorId);
    bandFailure.message = "cannot tell whether " +
                          (sensorName != nullptr ? std::string(sensorName) : "sensor ID " + decimal(sensorId)) +
                          " has a band at " + decimal(number) + " nm for " + asked + ": " + bandFailure.message;
    return bandFailure;
}

} // namespace zoracat

namespace {

// The pair a lookup of search (a full name, any alias already applied) for
// sensorId gives, by the one candidate loop: the candidates in file order,
// the band question for those that need it, the first match wins.  OK with
// *found set, NOT_FOUND, or a failure (failed set; asked is the name as the
// caller gave it, for the message).  *askedBands tells whether the sensor's
// bands were asked for.
zoracat_status firstMatch(zoracat_root &root, const std::string &search, int32_t sensorId, const char *asked,
                          catalogue::PairIndex::Candidate &found, Failure &failed, bool *askedBands = nullptr) {
    catalogue::IndexCandidates candidates(indexOf(root), search);
    const catalogue::LookupResult result = catalogue::findFirstMatch(candidates, [&](int32_t wavelength) {
        const zoracat_bands *bands = bandsOf(root, sensorId, 0, failed);
        if (askedBands != nullptr)
            *askedBands = true;
        if (bands == nullptr)
            return catalogue::BandAnswer::cannotTell;
        return sensorfile::bandsHoldWavelength(bands->set.iwave.get(), sensorfile::lookupBandCount(bands->classes),
                                               wavelength)
                   ? catalogue::BandAnswer::hasBand
                   : catalogue::BandAnswer::noBand;
    });
    using Outcome = catalogue::LookupResult::Outcome;
    switch (result.outcome) {
    case Outcome::found:
        found = {result.pair.position, {catalogue::NameTest::Outcome::match, result.number}};
        return ZORACAT_OK;
    case Outcome::cannotTell:
        failed = cannotTellFailure(sensorId, result.number, asked, failed);
        return failed.status;
    case Outcome::fault:
        failed = catalogueFailure(root, catalogue::describeCursorFault(*result.fault), result.fault->node);
        return failed.status;
    case Outcome::notFound:
        break;
    }
    failed = failure(ZORACAT_NOT_FOUND, "", 0, std::string("no product \"") + asked + "\" for sensor ID " + decimal(sensorId));
    return ZORACAT_NOT_FOUND;
}

} // namespace

namespace zoracat {

zoracat_status findProduct(zoracat_root *root, const char *name, int32_t sensorId, productInfo_str *record,
                           zoracat_error *error, LookupDetails *details) {
    if (root == nullptr)
        return nullArgument(error, "the root");
    if (name == nullptr)
        return nullArgument(error, "the product name");
    if (record == nullptr)
        return nullArgument(error, "the record");
    return guarded(error, [&]() -> zoracat_status {
        const SensorAliases &aliases = aliasesOf(*root, sensorId);
        const std::string asked(name);
        auto alias = aliases.byName.find(asked);
        const SourcedAlias *applied = alias != aliases.byName.end() ? &alias->second : nullptr;
        const std::string &search = applied != nullptr ? applied->alias.name : asked;
        if (details != nullptr) {
            *details = LookupDetails();
            details->viaAlias = applied != nullptr;
            details->aliasName = applied != nullptr ? name : "";
            details->alias = applied != nullptr ? *applied : SourcedAlias();
            details->appliedName = applied != nullptr ? &alias->first : nullptr;
            details->applied = applied;
        }

        Failure failed;
        catalogue::PairIndex::Candidate found{};
        bool askedBands = false;
        zoracat_status status = firstMatch(*root, search, sensorId, name, found, failed, &askedBands);
        if (details != nullptr && askedBands)
            details->bandFiles = bandFilesTriedOf(*root, sensorId);
        if (status != ZORACAT_OK)
            return report(error, failed);
        if (!deliverPair(*root, found.position, found.test.number, record, failed))
            return report(error, failed);
        if (applied != nullptr)
            zoracat::applyAliasNames(*record, applied->alias);
        return ZORACAT_OK;
    });
}

} // namespace zoracat

zoracat_status zoracat_find_product(zoracat_root *root, const char *name, int32_t sensorId, productInfo_str *record,
                                    zoracat_error *error) {
    // An ID outside the registry is refused as the other calls on a root
    // refuse it (the process-wide lookup takes it); -1 is no sensor at all.
    if (sensorId != -1 && !zoracat::isRegistrySensor(sensorId))
        return report(error, noSensorDirectory(sensorId));
    return zoracat::findProduct(root, name, sensorId, record, error, nullptr);
}

zoracat_status zoracat_find_product_details(zoracat_root *root, const char *name, int32_t sensorId,
                                            productInfo_str *record, zoracat_lookup_details *details,
                                            zoracat_error *error) {
    if (sensorId != -1 && !zoracat::isRegistrySensor(sensorId))
        return report(error, noSensorDirectory(sensorId));
    if (details == nullptr)
        return zoracat::findProduct(root, name, sensorId, record, error, nullptr);
    *details = zoracat_lookup_details();
    zoracat::LookupDetails found;
    zoracat_status status = zoracat::findProduct(root, name, sensorId, record, error, &found);
    if (found.applied != nullptr) {
        details->alias = found.appliedName->c_str();
        details->aliasTarget = found.applied->alias.name.c_str();
        details->aliasFile = found.applied->file.c_str();
    }
    if (found.bandFiles != nullptr) {
        details->bandFiles = found.bandFiles->texts.data();
        details->bandFileCount = found.bandFiles->texts.size();
    }
    return status;
}
