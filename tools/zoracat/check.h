// zoracat check [--strict]: reads a whole data root as the library would,
// without ending the process, and reports every problem at once.
//
// Each finding is one line on standard output,
//   FILE:LINE: error|warning: TEXT
//   FILE: error|warning|note: TEXT      where no line applies (a note informs)
// with FILE relative to the data root, grouped by file and ordered by line,
// then a summary line with the counts.  The exit status is 0 without errors
// (with --strict: without errors or warnings), 1 otherwise.
//
// Errors are what makes the library end the process or misread data: a
// catalogue that is missing or does not parse, lacks its "products" or
// "product" elements, a product without "category" or algorithms, an
// algorithm without "description", an illegal "paramDesignator", the
// description of a numbered pair that is no format for one number, a data
// root too long for the catalogue path; alias files that are not JSON or
// hold entries of the wrong shape; a keyword file that does not parse or
// lacks "GCMDKeywords"; characteristics files without a usable "Nbands".
//
// Warnings are what the library reads without complaint but can never use:
// pairs that no lookup can return because earlier pairs take every name they
// have, ranges that never apply, aliases that name no product for the sensors
// that read them or that later entries replace, characteristics lines that
// are ignored or change the band count, keyword suites that are never found
// or hold no keyword; and, after the CF conventions of the attributes that
// products become, flag values and meanings that do not pair up, a valid
// minimum above the maximum, a fill value that the data type cannot hold and
// units that UDUNITS-2 cannot parse.
//
// Files that are absent are no problem (the library skips them or never
// reads them); a missing keyword file gets a note.
#pragma once

#include "tool.h"

namespace zoracat_tool {

void addCheckCommands(CLI::App &app, Tool &tool); // check

} // namespace zoracat_tool
