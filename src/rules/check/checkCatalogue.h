// zoracat check, the catalogue (common/product.xml): every product and
// algorithm read as the library reads them, what the readers never look at
// (names they do not read, a second element where only the first counts),
// numbers they do not take whole, the conventions of checkConventions.h,
// ranges that never apply and pairs that no lookup returns.
#pragma once

#include "rules/catalogueIndex.h"
#include "rules/catalogueRules.h"
#include "rules/check/checkConventions.h"
#include "rules/check/checkReport.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace zoracat::check {

// The catalogue as checked: the parsed document and, when the catalogue has
// pairs, the lookup's index of them (which refers into the document).
struct CheckedCatalogue {
    pugi::xml_document document;
    std::unique_ptr<catalogue::PairIndex> index;
};

// The catalogue's name in reports, relative to the data root.
inline constexpr const char *catalogueFile = catalogue::catalogueRelativePath + 1; // "common/product.xml"

// units: the test of the records' units (checkConventions.h).
std::unique_ptr<CheckedCatalogue> checkCatalogue(const std::string &dataRoot, Report &report, UnitsCheck &units);

} // namespace zoracat::check
