// Every rule of the product catalogue, for a caller that uses several of
// them (the process-wide facade, the handle interface, the checker, the
// tests): each part stands in a file of its own.
//   catalogueTables.h     where the file lives, wavelength regions, designators, type fill values, limits
//   catalogueTexts.h      element texts: trimmed, numbers, joined parts
//   catalogueProblems.h   what a read can find wrong, described
//   catalogueNumbering.h  numbering (paramDesignator) and ranges
//   catalogueNames.h      full product names and matching a name against a pair
//   descriptionFormat.h   descriptions as formats for one integer
//   textArena.h           records whose texts a read borrows, and their arena
//   catalogueReading.h    reading products, algorithms and pairs into records
//   catalogueCursor.h     the cursor over the pairs, its checks and faults
#pragma once

#include "rules/catalogueCursor.h"
#include "rules/catalogueNames.h"
#include "rules/catalogueNumbering.h"
#include "rules/catalogueProblems.h"
#include "rules/catalogueReading.h"
#include "rules/catalogueTables.h"
#include "rules/catalogueTexts.h"
#include "rules/descriptionFormat.h"
#include "rules/textArena.h"
