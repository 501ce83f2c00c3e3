// zoracat check, the keyword file (common/GCMDKeywords.xml): whether
// getGCMDKeywords can read it, names it never looks at, and suites that are
// never found or hold no keyword.
#pragma once

#include "rules/check/checkReport.h"

#include <string>

namespace zoracat::check {

// The keyword file's name in reports, relative to the data root.
const char *keywordFileName();

void checkKeywords(const std::string &dataRoot, Report &report);

} // namespace zoracat::check
