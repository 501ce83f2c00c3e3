/*
 * zoracat.hpp: the C++ part of libzoracat's interface, for C++ hosts only:
 * the process-wide catalogue reading steps (with pugixml node handles), the
 * alias functions (ProductAlias, standard strings and maps) and the
 * standard-string overloads of the sensor registry.  They are exported
 * under names that encode their parameter types, and act on the same
 * process-wide state as the calls of zoracat_process.h, which this part
 * includes (with zoracat_root.h).  zoracat.h includes this part for C++.
 */
#ifndef ZORACAT_HPP
#define ZORACAT_HPP

#ifndef __cplusplus
#error "zoracat.hpp is for C++ hosts; a C host includes zoracat.h or zoracat_root.h"
#endif

#include "zoracat_process.h"
#include "zoracat_root.h"

#include <map>
#include <string>

namespace pugi {
class xml_node;
}

/* ---------------------------------------------------------------------
 * C++ interface: the catalogue reading steps, the alias functions and the
 * standard-string overloads.  These act on the same process-wide state as
 * the plain functions.  (copyProductInfoHeader, the record's C++
 * operation, is declared with the record in zoracat_root.h.)
 * ------------------------------------------------------------------- */

/* Catalogue reading steps (the walk and the lookup are built from them).
 * They act on the process-wide catalogue: the document, the cursor (the
 * current product and algorithm element) and two work records, one for the
 * current product and one for the current algorithm.  Each ends the process
 * on a malformed catalogue, with the messages of the catalogue calls
 * (zoracat_process.h). */

/* Loads the catalogue once (see getFirstProductInfo); every later call returns at once,
 * whatever ZORADATAROOT says by then. */
ZORACAT_API void initXmlFile();

/* End the process (line 324 / 338) unless the cursor's product (algorithm)
 * is an element named "product" ("algorithm"); an empty cursor fails. */
ZORACAT_API void checkProductNode();
ZORACAT_API void checkAlgorithmNode();

/* Apply node's paramDesignator children to info (numbering: "none", "band",
 * "int", or the regions "uv", "visible", "nir", "swir", "emissive" widening
 * a "wave" range), its range children for wavelength (first those without
 * min/max attributes, then the first whose [min, max] holds wavelength), or
 * the six values of one range element.  info must be a prepared record. */
ZORACAT_API void readParamDesignator(productInfo_str *info, pugi::xml_node node);
ZORACAT_API void readSingleRange(productInfo_str *info, pugi::xml_node node);
ZORACAT_API void readRange(productInfo_str *info, pugi::xml_node node, int32_t wavelength);

/* Read the cursor's product (header only, or whole with the number
 * wavelength, -1 for none) into the product work record, and the cursor's
 * algorithm (header: name, numbering, prefix, suffix; or whole, on top of
 * the product work record read with the same number) into the algorithm
 * work record.  They need the loaded catalogue: called before initXmlFile()
 * they end the process with a message on standard output (zoracat-data(5),
 * "the product catalogue is not loaded"). */
ZORACAT_API void readProductHeader();
ZORACAT_API void readProduct(int32_t wavelength);
ZORACAT_API void readAlgorithmHeader();
ZORACAT_API void readAlgorithm(int32_t wavelength);

/* Put the cursor on the first pair (ending the process when there is none:
 * line 796, or 805 for a first product without algorithms), or move it to
 * the next pair: 1 when it moved, 0 when there is none (the cursor is then
 * empty, and stays so).  Each move reads the pair's headers. */
ZORACAT_API void findFirstAlgorithmHeader();
ZORACAT_API int32_t findNextAlgorithmHeader();

/* Tests whether name is a full name of the pair whose headers the cursor's
 * last move read (the algorithm work record's prefix P, suffix S,
 * paramDesignator D and wavelength bounds), for the sensor sensorId.
 * Returns 1 on a match, with the pair's number stored through number (-1
 * for an unnumbered pair; number may be NULL), and 0 otherwise, with number
 * not written.  All comparisons are byte for byte, case included.
 *   - name must begin with P;
 *   - D "none": name must be exactly P followed by S (however long the two
 *     are together: the join has no length limit, so a pair whose P and S
 *     exceed 511 characters is found by its whole name, not by the 511
 *     characters getProductNameFull() gives of it);
 *   - otherwise name must be P, a middle of at least one character, and S;
 *     the whole middle (never cut, however long) must be an integer by
 *     isValidInt() (an optional sign and digits, in the 32-bit range; so
 *     "P_0443" gives 443), read with strtol in base 10 as v;
 *   - D "band" or "int": a match with number v, without asking the sensor;
 *   - D "wave": v must lie in [paramWaveMin, paramWaveMax], and one of the
 *     sensor's band wavelengths (rdsensorinfo "iwave", as many as the
 *     "iwave" and "NbandsIR" counts together, both asked with want_verbose 0
 *     and then restored) must equal v.  A failed question gives no match.
 * After a walk has passed the last pair, the work record still holds that
 * pair's headers.  Ends the process like the reading steps when called
 * before the catalogue is loaded, as rdsensorinfo() does for a sensor ID
 * without a data directory, and when storage runs out (a message on
 * standard error). */
ZORACAT_API int32_t compareAlgorithmHeader(const char *name, int32_t sensorId, int32_t *number);

/* ---------------------------------------------------------------------
 * Product aliases
 *
 * An alias file "product_alias.json" maps alias names onto catalogue full
 * names; its form, what becomes of files not in that form and which files
 * are skipped silently are described in zoracat-data(5), PRODUCT ALIASES.
 * Alias names match byte for byte, case included.  A faulty file is
 * reported in one line on standard error, naming the file and its first
 * problem, and the load goes on with the next file; a missing one is
 * skipped silently; nothing ever goes to standard output and no alias file
 * is fatal.
 * ------------------------------------------------------------------- */

/* One alias entry: the catalogue full name it stands for, and the prefix and
 * suffix that a record found through it receives.  A plain value. */
class ProductAlias {
public:
    std::string name;
    std::string prefix;
    std::string suffix;
};

/* Reads one alias file into map, adding entries or replacing those of the
 * same alias name whole; nothing is removed.  path may begin with
 * "$ZORADATAROOT", which is expanded.  Does not touch the library's own
 * alias map. */
ZORACAT_API void readProductAliasFile(std::string path, std::map<std::string, ProductAlias> &map);

/* Makes the library's alias map hold the aliases of sensorId, unless it
 * already does (the map is keyed on the sensor ID, not the directory, and
 * starts with sensor ID -1: see findProductInfo() for what that means for
 * a sensor ID without a data directory).  A load
 * records the sensor ID, empties the map, then reads under the data root
 * common/product_alias.json, SENSORDIR/product_alias.json and, for a sensor
 * with a subsensor, SENSORDIR/SUBDIR/product_alias.json, later files
 * replacing entries of earlier ones whole.  Files edited on disk are seen
 * only after the sensor ID changes. */
ZORACAT_API void initProductAliasMap(int32_t sensorId);

/* Loads the aliases of sensorId if needed (initProductAliasMap), then looks
 * name up: true when it is an alias, with the entry's three strings copied
 * into alias; false when not, with alias left exactly as it was. */
ZORACAT_API bool findProductAlias(std::string name, int32_t sensorId, ProductAlias &alias);

/* The sensor registry conversions for standard strings: each acts on the
 * strings' character data, so a text ends at its first NUL character.
 * instrumentPlatform2SensorName() returns a copy of the sensor name, or an
 * empty string when no sensor matches (the plain form's NULL). */
ZORACAT_API int32_t sensorName2SensorId(std::string name);
ZORACAT_API int32_t instrumentPlatform2SensorId(const std::string &instrument,
                                                const std::string &platform);
ZORACAT_API std::string instrumentPlatform2SensorName(const std::string &instrument,
                                                      const std::string &platform);

#endif /* ZORACAT_HPP */
