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
// What the findings are: the library's check (zoracat_check_root in
// zoracat_root.h).  The tool gives it the units test of UDUNITS-2
// (units.h).
#pragma once

#include "tool.h"

namespace zoracat_tool {

void addCheckCommands(CLI::App &app, Tool &tool); // check

} // namespace zoracat_tool
