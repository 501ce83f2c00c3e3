// The data-root check: a whole data root read as the library would,
// without ending the process, with every problem reported at once as
// findings (file relative to the data root, line, severity, message),
// grouped by file and ordered by line.  zoracat_check_root exports it;
// `zoracat check` prints it.
//
// Errors are what makes the library end the process or misread data: a
// catalogue that is missing, cannot be read or does not parse (naming the
// element left open and the line it was opened on), lacks its "products" or
// "product" elements, a product without "category" or algorithms, an
// algorithm without "description", an illegal "paramDesignator", the
// description of a numbered pair that is no format for one number, a number
// that its conversion does not take whole (empty, "0,1", trailing text,
// outside the 32-bit range, not finite), a data root too long for the
// catalogue path; alias files that cannot be read, are not JSON or hold
// entries of the wrong shape; a keyword file that cannot be read, does not
// parse or lacks "GCMDKeywords"; characteristics files that cannot be read
// or have no usable "Nbands", a band count that differs from the "Lambda"
// lines, a band's "Lambda" set twice, wavelengths out of order within the
// reflective or the emissive bands (or a band made emissive by one above
// 3000 nm before it), values not taken whole.
//
// Warnings are what the library reads without complaint but can never use:
// element, attribute and member names that no reader looks at (with the
// closest name it does read), a second element where only the first counts,
// pairs that no lookup can return because earlier pairs take every name
// they have, ranges that never apply, aliases that name no product for the
// sensors that read them or that later entries replace, characteristics
// lines that are ignored or change the band count, key families set for
// some reflective bands only, a last line without its line end, keyword
// suites that are never found or hold no keyword; and, after the CF
// conventions of the attributes that products become, a valid minimum above
// the maximum, a data type without a known range, flag meanings that are no
// words, units that UDUNITS-2 cannot parse ("dimensionless" is written "1"),
// and each problem of the CF rule (cfVariable.h, the rule of
// zoracat_cf_variable_of): a valid range that packs outside the type, a fill
// value the type cannot hold or that lies inside the valid range, a flag value
// the type cannot hold, flag values and meanings of different counts, a scale
// factor of 0.  The CF rule's problems are warnings: the library reads such a
// record without complaint and hands it out as written; what goes wrong is the
// file a host writes from it, which --strict is there to keep from happening.
//
// A finding stands at the line of the mistake, or for an absence at the
// line of what lacks it; one mistake gives one finding (a wrong "Nbands" is
// not reported again at every band it leaves out).  The CF rule is run over
// the variable each pair writes, which takes its values from the product,
// the algorithm and the ranges that apply: its problems stand at the line of
// the pair's algorithm, once for each pair (a product's mistake at each of
// its pairs), and for a numbered pair once for every number it can be read
// with (the region of a wavelength-numbered pair, every integer for "band"
// and "int"), naming the numbers where a problem holds for some of them
// only.  Files are read as the
// library reads them (dataFile.h: regular files only, bounded in size, never
// blocking).  Files that are absent are no problem (the library skips them
// or never reads them); a missing keyword file gets a note.
#pragma once

#include "rules/check/checkReport.h"
#include "zoracat_root.h"

#include <string>

namespace zoracat::check {

// The findings of the data root dataRoot (the text as given); units: the
// test of the catalogue's units, or NULL (the findings then say so once).
Report checkDataRoot(const std::string &dataRoot, const zoracat_units_test *units);

} // namespace zoracat::check
