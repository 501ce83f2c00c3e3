// zoracat check, the alias files ("product_alias.json"): every file a sensor
// of the registry reads, with what the alias loader skips (files that are
// no JSON or no object, entries of the wrong shape, members it never reads)
// and what it never uses (entries that later ones replace, aliases that
// name no pair of the catalogue for the sensors that read them).
#pragma once

#include "rules/catalogueIndex.h"
#include "rules/check/checkCharacteristics.h"
#include "rules/check/checkReport.h"

#include <string>
#include <vector>

namespace zoracat::check {

// index: the catalogue's pairs (null when it has none: aliases are then not
// resolved); bands: each sensor's band wavelengths, by sensor ID.
void checkAliases(const std::string &dataRoot, const catalogue::PairIndex *index,
                  const std::vector<SensorWavelengths> &bands, Report &report);

} // namespace zoracat::check
