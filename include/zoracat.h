/*
 * zoracat.h: the public interface of libzoracat.
 *
 * libzoracat tells satellite remote-sensing processing programs which
 * geophysical data products they can produce (an XML product catalogue and
 * JSON product aliases) and which sensors they process (a compiled-in sensor
 * registry, per-sensor band characteristics files and metadata keyword
 * suites).  This header is the reference: anything not declared here is not
 * part of the interface.
 *
 * Data root.  Every file is found under one directory: for the process-wide
 * calls the one named by the environment variable ZORADATAROOT, for the
 * data-root handle interface at the end of this header the one given to
 * zoracat_open:
 *     common/product.xml           the product catalogue
 *     common/product_alias.json    aliases shared by all sensors
 *     common/GCMDKeywords.xml      metadata keyword suites
 *     SENSORDIR/product_alias.json, SENSORDIR/SUBDIR/product_alias.json
 *     SENSORDIR/[SUBDIR/]zelta_sensor_info.dat   band characteristics
 *   (SENSORDIR and SUBDIR come from the sensor registry below; the
 *   characteristics files may also live under an eval/ tree.)
 * The library only reads files; it writes none.
 *
 * State and threads.  The process-wide calls have no initialisation call:
 * each subsystem loads its data on the first call that needs it and keeps it
 * for the life of the process (the catalogue is parsed once; aliases and
 * band characteristics are held for one sensor at a time).  That state has
 * no locks: make the process-wide calls from one thread at a time.  The
 * sensor registry functions are safe from any thread, and so is the
 * data-root handle interface (zoracat_open ...), which keeps its state in
 * the root it returns.
 *
 * Failures and messages.  Not-found is never an error: it is a result of 0,
 * -1 or NULL.  Otherwise the process-wide calls report a failure by printing
 * a message, and some then end the process (exit status 1, from inside the
 * library; atexit handlers run):
 *   - the catalogue (a missing data root, an unreadable or malformed
 *     common/product.xml) and the keyword file: message on standard output,
 *     the process ends;
 *   - rdsensorinfo: message (standard output; the open failure on standard
 *     error), result -1, the process goes on; it ends only for a sensor ID
 *     without a data directory;
 *   - alias files: a faulty file is reported in one line on standard error
 *     and skipped, never fatal; a missing one is skipped silently;
 *   - storage exhaustion: message on standard error, the process ends;
 *   - the sensor registry never prints.
 * The complete list of messages stands next to the calls that print them.
 * Where a message reads "productInfo.cpp Line 299: ..." or
 * "getGCMDKeywords.cpp Line 36: ...", the file name and the number are
 * fixed parts of the message text, the same in every release: they are not
 * source lines, and a host may match them.  In the lists, PATH is a file's
 * path as the library formed it, N a number, and a message ends with a line
 * feed unless said otherwise.  The data-root handle interface at the end
 * never prints and never ends the process.
 *
 * Building a host.  Installed, libzoracat comes with a pkg-config file and
 * a CMake package:
 *     cc host.c $(pkg-config --cflags --libs zoracat)
 *     find_package(zoracat REQUIRED)  +  target_link_libraries(host PRIVATE zoracat::zoracat)
 * (add zoracat::tamrix when the host calls tamrix.h itself; a build that
 * holds zoracat as a subproject has the same two targets).  At run time the
 * host must find libzoracat: from a system prefix through ldconfig, else by
 * its own runtime path to the library directory (CMake sets it for
 * zoracat::zoracat; add -Wl,-rpath,LIBDIR after pkg-config), else through
 * LD_LIBRARY_PATH.  libzoracat finds libtamrix beside it by itself.
 * A C99 host that sets ZORADATAROOT with setenv() must ask for POSIX before
 * its first #include, as -std=c99 declares no POSIX function:
 *     #define _POSIX_C_SOURCE 200112L
 * (the compilers' default GNU modes, e.g. -std=gnu17, declare it anyway).
 * Version: the macros ZORACAT_VERSION_MAJOR, _MINOR, _PATCH (integers) and
 * ZORACAT_VERSION_STRING ("MAJOR.MINOR.PATCH") give the version of these
 * headers, zoracatVersion() that of the library loaded.
 *
 * Ownership.  Product records belong to the caller, who prepares and releases
 * them; the library fills them by deep copy.  Every other pointer the library
 * returns is library-owned and read-only for the caller.
 *
 * Verbosity.  Informational output is printed only while the companion
 * variable want_verbose (tamrix.h) is non-zero.
 */
#ifndef ZORACAT_H
#define ZORACAT_H

#include <stddef.h>
#include <stdint.h>

/* The version macros (see "Building a host" above), generated when zoracat
 * is configured and installed beside this header. */
#include "zoracat_version.h"

#if defined(_WIN32)
#define ZORACAT_API
#else
#define ZORACAT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Product record
 *
 * One product/algorithm pair of the catalogue.  Each text field is NULL or
 * a heap string that the record owns alone (released with free() by the
 * record operations).  Callers may read every field directly; to change a
 * text field, free() the old string and store a malloc'ed one.
 * The defaults are those that clearProductInfo() sets.
 * ------------------------------------------------------------------- */
typedef struct productInfo_str {
    char *description;      /* "no description"; numbered products: the number filled in */
    char *units;            /* ""                                  */
    char *palette;          /* "default"                           */
    char *paramDesignator;  /* "none": "none", "wave", "band" or "int" */
    int32_t paramWaveMin;   /* -1: lowest wavelength (nm) for "wave"   */
    int32_t paramWaveMax;   /* -1: highest wavelength (nm) for "wave"  */
    char *standardName;     /* NULL                                */
    char *category;         /* "Miscellaneous"                     */
    char *dataType;         /* "float"                             */
    char *prefix;           /* NULL: leading part of the full name */
    char *suffix;           /* NULL: trailing part of the full name */
    char *algorithmName;    /* ""                                  */
    char *productName;      /* ""                                  */
    int32_t cat_ix;         /* -1                                  */
    int32_t prod_ix;        /* -1: the number of a numbered product */
    int32_t rank;           /* 2                                   */
    double fillValue;       /* -32767.0                            */
    double validMin;        /* -3.4028234663852886e38              */
    double validMax;        /* 3.4028234663852886e38               */
    char *displayScale;     /* "linear"                            */
    double displayMin;      /* 0.0                                 */
    double displayMax;      /* 0.0                                 */
    double scaleFactor;     /* 1.0                                 */
    double addOffset;       /* 0.0                                 */
    char *flag_values;      /* NULL                                */
    char *flag_meanings;    /* NULL                                */
    char *reference;        /* NULL                                */
    char *comment;          /* NULL                                */
    char *titleFormat;      /* "no format string": the description as written */
} productInfo_str;

/* The library's version text, "MAJOR.MINOR.PATCH"; compare it with
 * ZORACAT_VERSION_STRING to check that header and library match. */
ZORACAT_API const char *zoracatVersion(void);

/* Storage exhaustion.  Every text that the record operations (and the
 * catalogue reads below) store is a fresh heap copy.  When a copy cannot be
 * allocated the process ends with exit status 1 after
 *     -E- allocateMemory: cannot allocate N bytes for productInfo text
 * on standard error, so a record never holds NULL where a text was meant
 * (allocateProductInfo() says "... for productInfo"). */

/* Gives every field its default (see the struct): each text field that is
 * set is released and receives a fresh copy of its default (or NULL where
 * the default is NULL).  Every text field must be NULL or owned by the
 * record.  A NULL info is harmless (nothing happens). */
ZORACAT_API void clearProductInfo(productInfo_str *info);

/* Prepares storage whose content is arbitrary (a local or a member): zeroes
 * it, then clears it.  Does not release what the storage held before.  A
 * NULL info is harmless (nothing happens). */
ZORACAT_API void initProductInfo(productInfo_str *info);

/* A new heap record with all defaults, its storage from tamrix's
 * allocateMemory (label "productInfo"); never NULL (exhaustion ends the
 * process).  Release it with freeProductInfo(). */
ZORACAT_API productInfo_str *allocateProductInfo(void);

/* Releases a record from allocateProductInfo(): its 17 texts (those set),
 * then the record.  NULL is harmless.  Not for records in the caller's own
 * storage (release their texts with free()). */
ZORACAT_API void freeProductInfo(productInfo_str *info);

/* Makes dest (a prepared record) a deep copy of src: every text a fresh
 * copy (NULL for NULL), every number by value; src is not changed.
 * dest's old texts are released, except an old description that is the
 * empty text: that one is left alone (a caller may have pointed it at a
 * literal ""), so a heap "" stored there stays the caller's to free.
 * Copying a record onto itself (dest == src) changes nothing, and so does
 * a NULL dest or src. */
ZORACAT_API void copyProductInfo(productInfo_str *dest, const productInfo_str *src);

/* ---------------------------------------------------------------------
 * Catalogue walk and names
 * ------------------------------------------------------------------- */

/* The catalogue is $ZORADATAROOT/common/product.xml, parsed once per
 * process on the first call that needs it and kept until exit.  A walk
 * visits every product/algorithm pair in file order; a numbered product
 * (paramDesignator "wave", "band" or "int") comes once per algorithm, read
 * with the number -1: prod_ix -1, the description with -1 filled in, and only
 * the ranges without a wavelength interval (or one holding -1).
 *
 * The catalogue file.  XML, read with pugixml's default options.  The top
 * element "products" holds "product" elements (walk order), each holding
 * "algorithm" elements; other elements are ignored, and of an element read
 * once the first counts.  "Text" is an element's first text or CDATA piece,
 * trimmed of blanks; "integer" and "real" are that text read with strtol or
 * strtod in base 10 in the "C" locale (a text that is no number reads as 0,
 * silently).  Names and values match exactly, case included.
 *   product (attribute name, elements)      record field
 *     name= attribute                       productName ("" when missing)
 *     standardName, units, palette          standardName, units, palette (text)
 *     category (required)                   category (text)
 *     displayScale                          displayScale (text)
 *     type                                  dataType (text; then the fill value below)
 *     flag_values, flag_meanings            flag_values, flag_meanings (text)
 *     reference, comment                    reference, comment (text)
 *     paramDesignator (0..n), range (0..n)  numbering and ranges, below
 *   algorithm: starts as a copy of its product's record, then
 *     name= attribute                       algorithmName ("" when missing)
 *     prefix, suffix                        prefix, suffix (text; defaults below)
 *     cat_ix                                cat_ix (integer; 0 when missing)
 *     rank                                  rank (integer)
 *     units, type                           units, dataType (text)
 *     fillValue                             fillValue (real)
 *     description (required)                description and titleFormat (below)
 *     prod_ix                               prod_ix (integer; unnumbered algorithms only)
 *     flag_values, flag_meanings, reference, comment   (text)
 *     paramDesignator (0..n), range (0..n)  numbering and ranges, below
 *   range (under a product or an algorithm): attributes min= and max=
 *     (integers), elements validMin, validMax, displayMin, displayMax,
 *     scaleFactor, addOffset (reals) into the fields of those names; a
 *     missing element leaves its field as it was.
 * Numbering: paramDesignator elements, in order: "none", "band" or "int" set
 * that numbering (wavelength bounds -1) and end the list; a region widens a
 * "wave" numbering to include it: "uv" 100-400, "visible" 400-725, "nir"
 * 725-1400, "swir" 1400-3000, "emissive" 3000-15000 (nm) into paramWaveMin
 * and paramWaveMax; any other value ends the process (Line 433).  Without
 * a paramDesignator element a product is "none" and an algorithm keeps its
 * product's numbering; with one, an algorithm's replaces the product's.
 * Default prefix: the product name, plus "_" when the algorithm is
 * numbered; default suffix: "_" and the algorithm name, or "" when the
 * algorithm has no name.  So product "chl" with algorithm "oc3" is
 * "chl_oc3"; product "Rrs" numbered by wavelength with an unnamed algorithm
 * is "Rrs_443".
 * Ranges, for the number asked (-1 in a walk): of a product's, then of its
 * algorithm's range elements, first every one without min= and max= in
 * file order, then the first whose min <= number <= max (both ends
 * included); a range with only one of the two attributes never applies.
 * So, from weakest to strongest: the defaults, the product's unconditional
 * ranges, its first matching range, the algorithm's unconditional ranges,
 * its first matching range.
 * Fill value by type: after a type element sets dataType, a fillValue still
 * equal to exactly -32767 becomes
 *     "byte" -1, "ubyte" 255, "ushort" 65535, "uint" 4294967295
 * and stays as it is for every other type.
 * Rules that surprise:
 *   - cat_ix is 0, not the default -1, for an algorithm without a cat_ix
 *     element;
 *   - a type's fill value replaces only the default -32767: an algorithm
 *     with its own fillValue, or under a product whose type already set
 *     one (a "ubyte" product's 255), keeps it whatever its own type says;
 *   - a product without a name attribute has the name "", so its numbered
 *     algorithms' default prefix is "_";
 *   - a numbered pair's prod_ix is the number asked, whatever its prod_ix
 *     element says;
 *   - "Visible" is not "visible": it ends the process.
 *
 * Messages of the catalogue calls (getFirstProductInfo, getNextProductInfo,
 * findProductInfo and the C++ reading steps).  Each goes to standard output
 * and ends the process with exit status 1:
 *   "ZORADATAROOT environment variable is not defined."
 *   "-E- productInfo.cpp: ZORADATAROOT is N characters long, more than the
 *     4076 that the product XML file path allows" (the catalogue path would
 *     not fit 4096 bytes, and a cut path could name another file)
 *   "productInfo.cpp Line 299: could not open product XML file = PATH"
 *     then "    REASON" (four blanks, no line feed after it): pugixml's
 *     description where it is true, "File was not found" for a file that
 *     does not exist and the parser's text for one that does not parse,
 *     otherwise the real reason the file cannot be read, e.g. "Permission
 *     denied", "Too many levels of symbolic links", "Is a directory", "Is a
 *     FIFO, not a regular file", "Is larger than the 256 MiB limit" (only a
 *     regular file is ever read, so no file can block or spin the load)
 *   "productInfo.cpp Line 306: could not find products tag in XML file = PATH"
 *   "productInfo.cpp Line 796: could not find first product tag in XML file = PATH"
 *   "productInfo.cpp Line 805: could not find first algorithm tag for
 *     product=NAME in XML file = PATH" (Line 831 for a product after the first)
 *   "productInfo.cpp Line 324: \"product\" node expected, found \"NAME\" in file PATH"
 *   "productInfo.cpp Line 338: \"algorithm\" node expected, found \"NAME\" in file PATH"
 *   "productInfo.cpp Line 433: \"paramDesignator\" node has illegal value
 *     \"VALUE\" in file PATH"
 *   "-E- Need to define \"category\" in product \"NAME\" in product.xml"
 *   "-E- Need to define \"description\" in product \"PRODUCT_ALGORITHM\" in product.xml"
 *   "-E- productInfo.cpp: the product catalogue is not loaded (initXmlFile()
 *     comes first)" (a C++ reading step called before the load)
 * and on standard error, also ending the process:
 *   "-E- productInfo.cpp: out of memory in findProductInfo" (or
 *     "... in compareAlgorithmHeader")
 *   "-E- allocateMemory: cannot allocate N bytes for LABEL" (any copy)
 * findProductInfo() may also print, on standard error and going on, one
 * line for each faulty alias file it loads (described under "Product
 * aliases" in the C++ section below):
 *   "-E- productAlias.cpp: alias file PATH: PROBLEM (file ignored)"
 *   "-E- productAlias.cpp: alias file PATH: PROBLEM (N entry skipped)"
 *     ("entries" for more than one)
 * and the messages of rdsensorinfo (below), ending the process as
 * rdsensorinfo does for a sensor ID without a data directory.
 * The catalogue calls print nothing else, whatever want_verbose says.
 *
 * Descriptions of numbered algorithms are formats for their number.  Exactly
 * one %d or %i (flags "-+ 0#", a width) and any "%%" are honoured as printf
 * would; a width above 511 is taken as 511.  A description holding anything
 * else (a string conversion, a length modifier, a precision, a "*" width,
 * %n, a second integer conversion, a lone "%") is never used as a format: it
 * is delivered as written, like titleFormat.  A description is read from at
 * most its first 511 bytes, then trimmed of blanks. */

/* Loads the catalogue if needed and fills info (a prepared record) with the
 * first product/algorithm pair.  Ends the process when the catalogue cannot
 * be loaded or is malformed (see above).  A NULL info returns at once:
 * nothing is loaded and the cursor does not move. */
ZORACAT_API void getFirstProductInfo(productInfo_str *info);

/* Moves to the next pair and fills info: 1 when a pair was delivered, 0 when
 * the walk is over (info untouched; every further call returns 0 until a new
 * walk or lookup).  Continues from wherever the last walk step or
 * findProductInfo() left the shared cursor; before any it returns 0 and
 * loads nothing.  Ends the process when it reaches a malformed entry.  A
 * NULL info returns 0 at once, without moving the cursor. */
ZORACAT_API int getNextProductInfo(productInfo_str *info);

/* The full product name of info: prefix + suffix when paramDesignator is
 * "none", else prefix + prod_ix in decimal + suffix.  A NULL prefix or
 * suffix counts as the empty text, a NULL paramDesignator as "none"; a name
 * longer than 511 characters is cut to its first 511.  The text lives in
 * one 512-byte library buffer that the next call overwrites (the same
 * address each time); do not free it.  A NULL info gives NULL (the buffer
 * is left alone). */
ZORACAT_API char *getProductNameFull(productInfo_str *info);

/* Prints fullName and every field of info on standard output, thirty
 * "field=value" lines in field order after "fullProductName=" (NULL texts,
 * fullName included, as "(null)"; reals in %g form).  A NULL info prints
 * nothing. */
ZORACAT_API void printProductInfo(const char *fullName, const productInfo_str *info);

/* Looks the full product name up for the sensor sensorId and fills info (a
 * prepared record) with the pair found: 1 when found, 0 when not (info is
 * then untouched).  A NULL name or a NULL info finds nothing and reads
 * nothing: 0 at once, the cursor and the alias map as they were.
 *
 * 1. Aliases first: findProductAlias(name, sensorId, ...) (loading the
 *    sensor's alias files if needed).  For an alias the catalogue is searched
 *    for the alias's name instead of name.
 * 2. The catalogue is loaded if needed, and its pairs are tested in file
 *    order as compareAlgorithmHeader() tests them; the first pair that
 *    matches wins, later ones are never considered.
 * 3. The pair found is read with the number found (-1 for an unnumbered
 *    pair) and deep-copied into info: for a numbered pair prod_ix is the
 *    number, the description has it filled in, and the ranges whose interval
 *    holds it apply.  For an alias, info's prefix and suffix are then copies
 *    of the alias's (every other field, productName and algorithmName
 *    included, is the catalogue pair's), so getProductNameFull(info) gives
 *    the alias's form of the name.
 *
 * The sensor is asked for its band wavelengths (rdsensorinfo "iwave" and
 * "NbandsIR", with want_verbose 0 during the two questions and restored
 * afterwards) once for every wavelength-numbered pair whose prefix, suffix
 * and region fit the name, in file order, up to the pair found; a question
 * that fails prints its message each time and gives no match, and a sensor
 * ID without a data directory ends the process at the first such question.
 * Unnumbered and band- or integer-numbered names never ask the sensor.
 *
 * Aliases of a sensor ID without a data directory (anything but
 * 0 .. ZORACAT_SENSOR_COUNT-1) depend on the sensor asked before, as the
 * library holds the aliases of the sensor ID asked last: such an ID gets
 * the aliases of common/product_alias.json only, except -1 as the first
 * sensor ID of the process (or after only -1): that one finds no alias at
 * all, as the alias store starts out as sensor -1's, empty.  So
 * findProductInfo("chlorophyll", -1, info) can miss as a process's first
 * lookup and find the shared alias after a lookup for any other sensor.
 *
 * Afterwards the shared cursor stands at the pair found, or is empty after
 * a miss, so getNextProductInfo() continues with the pair that follows the
 * one found (after a miss it returns 0).
 *
 * Ends the process with the walk's message (see above) when a walk from the
 * first pair would meet a malformed entry (an illegal paramDesignator, a
 * product without algorithms, a catalogue without products) before a pair
 * that matches; one that comes after the pair found is never reached.  A
 * missing category or description is met only when the pair found is read.
 * Running out of storage during the lookup ends the process with exit
 * status 1 after
 *     -E- productInfo.cpp: out of memory in findProductInfo
 * on standard error.
 *
 * Cost: the first lookup of a process walks the pairs from the first,
 * reading their headers only, up to the pair found (a program that asks for
 * one name pays no more than that walk); the next one reads the header of
 * every pair once into an index by name, and from then on a lookup costs the
 * same wherever its pair stands in the file, and a miss less than a hit.  The
 * pair found is read once, straight into info. */
ZORACAT_API int findProductInfo(const char *name, int32_t sensorId, productInfo_str *info);

/* ---------------------------------------------------------------------
 * Sensor registry: compiled-in constant tables.  Thread-safe, never
 * prints.  Sensor IDs are 0..ZORACAT_SENSOR_COUNT-1 (0..37), instrument IDs
 * 0..30, subsensor IDs 0..13; -1 or NULL means none.  Sensor IDs are
 * stable: a retired sensor keeps its ID, its names ending in "(Delete)".
 * Returned texts live as long as the library.
 * ------------------------------------------------------------------- */

/* The number of sensors in the registry: every ID from 0 to
 * ZORACAT_SENSOR_COUNT - 1 has a sensor (and a data directory), no other
 * has.  Loop over it rather than a written number. */
#define ZORACAT_SENSOR_COUNT 38

ZORACAT_API const char *sensorId2SensorName(int32_t sensorId);
ZORACAT_API const char *sensorId2InstrumentName(int32_t sensorId);
ZORACAT_API const char *sensorId2PlatformName(int32_t sensorId);
ZORACAT_API const char *sensorId2SensorDir(int32_t sensorId);
ZORACAT_API int32_t sensorId2InstrumentId(int32_t sensorId);
ZORACAT_API int32_t sensorId2SubsensorId(int32_t sensorId);
ZORACAT_API const char *subsensorId2SubsensorDir(int32_t subsensorId);
ZORACAT_API const char *instrumentId2InstrumentName(int32_t instrumentId);

/* Sensor ID of a sensor name or of a decimal ID text; -1 when none.  A text
 * that isValidInt() accepts and whose value is 0..ZORACAT_SENSOR_COUNT-1 is
 * that ID; otherwise "hmodisa" gives 7, "hmodist" 6, and a sensor name
 * (retired ones included) its ID, all ignoring letter case.  Only whole
 * texts match and no blanks are trimmed (" MODISA" and "MODIS" give -1).
 * NULL gives -1. */
ZORACAT_API int32_t sensorName2SensorId(const char *name);

/* Sensor ID of an instrument and platform name pair, ignoring letter case:
 * each text is taken up to its first comma (the whole text when it has
 * none), without trimming blanks; the lowest matching sensor ID wins.  -1
 * when nothing matches or either text is NULL.  The texts are compared in
 * place: they are never modified and nothing is allocated, so the call
 * cannot fail for want of memory. */
ZORACAT_API int32_t instrumentPlatform2SensorId(const char *instrument, const char *platform);

/* sensorId2SensorName() of instrumentPlatform2SensorId(): the sensor name of
 * that pair, or NULL when nothing matches. */
ZORACAT_API const char *instrumentPlatform2SensorName(const char *instrument, const char *platform);

/* ---------------------------------------------------------------------
 * Sensor characteristics
 * ------------------------------------------------------------------- */

/* Asks for a band count or a per-band array of sensorId.
 *
 * The library holds the band characteristics of one sensor at a time.  When
 * sensorId is not the sensor held, the call loads its file
 *     $ZORADATAROOT/[eval/]SENSORDIR/[SUBDIR/]zelta_sensor_info.dat
 * (eval/ when flags has the bit 0x20, the only bit that counts; the
 * subsensor directory's file first, then the sensor directory's, but only
 * when the subsensor file does not exist) and remembers the sensor.  A call for the sensor held reads no file and prints
 * nothing, whatever its flags.  Before any load the sensor held is -999,
 * with counts 0 and NULL arrays.
 *
 * Band arrays.  Every array holds one entry per band of the file, in the
 * file's band order (entry i is band i+1 of "Lambda(i+1)"), and its length
 * is the file's first "Nbands" count.  The counts split that one array:
 * the bands before the first whose rounded wavelength is above 3000 nm are
 * reflective, that band and every later one emissive (whatever their own
 * wavelengths), so entries 0 .. Nbands-1 are the reflective bands and
 * entries Nbands .. Nbands+NbandsIR-1 the emissive ones; the reflective
 * bands before the first above 720 nm are visible, entries
 * 0 .. NbandsVIS-1.  ("Nbands" as a result is the reflective count, not the
 * file's.)  Nbands + NbandsIR is the file's count, which a later "Nbands"
 * line may have lowered below the arrays' length (the entries past it keep
 * what the lines before gave them); a later count below 1 gives Nbands and
 * NbandsVIS 0 and NbandsIR that count.  Bindx holds 0, 1, 2, ...: the
 * 0-based index of each entry.
 * A key the file omits leaves its array's entries at their initial value:
 *     Bindx                                  the index (0, 1, 2, ...)
 *     fwave, iwave/Lambda                    0
 *     t_co2, k_no2, a_h2o, oobwv01           1.0
 *     every other array (Fobar, Tau_r, k_oz,
 *       b_h2o ... g_h2o, awhite, aw, bbw, wed,
 *       waph, ooblw01-03, oobwv02-12)        0.0
 * So a sensor whose file gives no "Lambda" line has every band at 0 nm:
 * all reflective and visible, and no wavelength-numbered product matches
 * it (no region holds 0 nm).
 *
 * name, compared byte for byte with the whole text, selects what out
 * receives (out is the address of the caller's pointer variable):
 *     "Nbands", "NbandsIR", "NbandsVIS"        the address of that count
 *     "Bindx"                                  int32_t band indices
 *     "iwave", "Lambda"                        int32_t wavelengths, rounded (nm)
 *     "fwave"                                  float wavelengths as written
 *     "Fobar"                                  float solar irradiance (key F0)
 *     "Tau_r", "k_oz", "t_co2", "k_no2",
 *     "a_h2o" ... "g_h2o", "awhite", "aw", "bbw", "wed", "waph",
 *     "ooblw01" ... "ooblw03", "oobwv01" ... "oobwv12"   float arrays
 * out may be NULL: then nothing is written and name only picks the result.
 *
 * Returns the NbandsIR count for "NbandsIR", the NbandsVIS count for
 * "NbandsVIS", and the Nbands count (the reflective bands) for every other
 * name, for a NULL name and for a name that is not in the list while out is
 * NULL.  Returns -1, writing nothing through out, when the load fails and
 * when out is given and name is NULL or not in the list (a sensor that the
 * call loaded stays loaded).
 *
 * Lifetimes.  The arrays belong to the library and are read-only.  A load
 * makes new arrays and keeps the old ones: an array address stays valid,
 * with its content, for the life of the process (exit handlers included),
 * even after other sensors are loaded.  A load of a file that is unchanged
 * since an earlier load read it (same device, inode, size and modification
 * time) installs that load's arrays again instead, so switching between
 * sensors does not grow the memory: it grows with the number of distinct
 * files read.  A count address is the library's own count, which every
 * later load overwrites.
 *
 * Messages.  A failed load returns -1 and leaves the sensor held and its
 * data exactly as they were; the next call for the same sensor tries the
 * load again.  On standard output unless said otherwise:
 *   "-E- rdsensorinfo.cpp: ZORADATAROOT env variable undefined."   -1
 *   "-E- rdsensorinfo.cpp line 175: unable to open PATH for reading"
 *     on standard error, -1: when neither file exists, PATH is the sensor
 *     directory's path; when the file tried is there but cannot be read (no
 *     read permission, a symbolic link loop, a directory, FIFO, socket or
 *     device, larger than 256 MiB, or a path longer than 4095 bytes, which
 *     is never opened), PATH names that file (the subsensor file is never
 *     passed over for the sensor directory's) and a second line on
 *     standard error gives the reason, e.g. "    Permission denied" or
 *     "    Is a FIFO, not a regular file"; only a regular file is ever
 *     read, so no file can block or spin the load
 *   "-E- rdsensorinfo.cpp: error find Nbands in PATH."   -1: no "Nbands"
 *     line, or a first count below 1 or outside the 32-bit range
 *   "-E- rdsensorinfo.cpp: error allocating space for N bands in sensor info."
 *     -1: the arrays for N bands cannot be allocated, which includes every
 *     count above 100000 (no sensor comes near it, and a hostile count
 *     would have the library claim hundreds of gigabytes)
 *   "\n -E- Can't find sensor directory for ID N"   (a line feed first)
 *     the process ends with exit status 1: a sensor ID without a data
 *     directory (anything but 0 .. ZORACAT_SENSOR_COUNT-1), once
 *     ZORADATAROOT is set
 * A call for the sensor held prints nothing.  A name that is not in the
 * list is not reported in words: the result -1 is the only sign.
 *
 * The file.  Lines are "key = value"; "#" first makes a comment.  "Nbands"
 * gives the count (lines before it are not applied); "Lambda(i)" the
 * wavelength of band i (1-based); "F0(n)", "Tau_r(n)" ... "oobwv12(n)" a
 * value of the lowest band whose number or current rounded wavelength is n.
 * A later "Nbands" lowers the count; one above the first count leaves the
 * count at the first (the arrays hold no more bands), and one outside the
 * 32-bit range is ignored.  A wavelength beyond the 32-bit range rounds to
 * its nearest end, and NaN to 0.
 *
 * Verbose output (want_verbose non-zero) on standard output: before a load
 * "\nLoading characteristics for NAME" (an empty line first; NAME is
 * "(unknown)" for a sensor ID without a name, and the line comes before a
 * failing load's message too), after opening "Opening sensor information
 * file PATH", and after a successful load a table of the bands. */
ZORACAT_API int32_t rdsensorinfo(int32_t sensorId, int32_t flags, const char *name, void **out);

/* Splits a "key = value" line at its first "=": copies into key the text
 * before it without surrounding white space, and into value the first run
 * of non-white-space characters after it.  key and value are 80-byte buffers
 * that the caller zero-fills first; nothing else is written, and at most 79
 * characters go into each, so both stay terminated even for longer lines.
 * A line without "=" (or a NULL argument) writes nothing. */
ZORACAT_API void parseline(const char *line, char *key, char *value);

/* ---------------------------------------------------------------------
 * Metadata keywords
 * ------------------------------------------------------------------- */

/* The keywords of the named suite of $ZORADATAROOT/common/GCMDKeywords.xml
 * (the variable's value and "/common/GCMDKeywords.xml" joined as they
 * stand), in document order, joined with "; ".
 *   The file: the first top-level element "GCMDKeywords" holds "suite"
 *   elements named by their "name" attribute, each holding "keyword"
 *   elements.  Only direct children count; names match exactly, case
 *   included; the first suite of a name wins.  A keyword is the first text
 *   or CDATA piece of its element, references decoded and not trimmed; an
 *   element with no text gives an empty keyword (two separators in a row).
 * Returns NULL when there is no suite of that name or it holds no keyword;
 * suite must not be NULL, and a NULL suite returns NULL at once, reading
 * nothing.  The result is library-owned and read-only; it stays valid until
 * the next call that returns non-NULL (a NULL result leaves it alone).
 * The file is parsed again on every call.
 * Messages, each on standard output and ending the process with exit
 * status 1 (a missing or unreadable file included: the keyword file is
 * required):
 *   "-E- ZORADATAROOT environment variable is not defined."
 *   "-E- getGCMDKeywords.cpp Line 36: Can not load PATH.  REASON" (two
 *     blanks after "PATH."): REASON is pugixml's description where it is
 *     true ("File was not found", the parser's text), otherwise the real
 *     reason the file cannot be read, as for the catalogue (only a regular
 *     file of at most 256 MiB is ever read)
 *   "-E- getGCMDKeywords.cpp Line 44: could not find GCMDKeywords tag in XML
 *     file = PATH"
 */
ZORACAT_API const char *getGCMDKeywords(const char *suite);


/* ---------------------------------------------------------------------
 * The data-root handle interface
 *
 * A second interface over the same rules as the calls above, for threads,
 * services and language bindings.  A zoracat_root is one opened data root:
 * its files are read at most once per root, on first need, and kept,
 * immutable, until zoracat_close().  No call of this interface prints, ends
 * the process, reads want_verbose or touches the state of the process-wide
 * calls (nor reads ZORADATAROOT, except zoracat_open(NULL, ...)).
 *
 * Errors.  Every call that takes an error fills it on any status but
 * ZORACAT_OK and leaves it alone on success; error may be NULL.  The path is
 * the file concerned as it was opened (the data root joined with the file's
 * place, as the process-wide calls join them), the line the 1-based line of
 * the element or line at fault, 0 where none applies.  A NULL pointer where
 * a value is needed (a root, a name, a suite, a record, an output pointer)
 * gives ZORACAT_ERROR_ARGUMENT.  Storage exhaustion (or another resource
 * that cannot be had) gives ZORACAT_ERROR_MEMORY, never an exit; a load that ran out of memory is not
 * kept, so a later call tries it again.  Every other failure of a file is
 * kept with the root: the same call gives the same error until
 * zoracat_close(), even if the file is mended meanwhile.
 *
 * Files.  ZORACAT_ERROR_FILE: the file is missing, cannot be opened or read,
 * is not a regular file (a directory, FIFO, socket or device is never read),
 * or is larger than 256 MiB.  ZORACAT_ERROR_FORMAT:
 * its content breaks the file's form where the process-wide calls would end
 * the process or fail.
 *
 * Threads.  Every call on one root may be made from any number of threads at
 * once (each with its own record and error).  Threads that need the same
 * file at the same moment wait for one read; after that, lookups, the walk,
 * band and keyword reads take no lock.  Two roots are independent, even for
 * the same directory.  zoracat_close() must not race with other calls on
 * the same root.
 *
 * Ownership.  Records are the caller's (prepared, as for findProductInfo);
 * they are filled by deep copy and hold nothing of the root.  Every other
 * pointer a root hands out (its path, band sets and their arrays, keyword
 * texts, name lists) is read-only and lives until zoracat_close(root).
 * ------------------------------------------------------------------- */
typedef struct zoracat_root zoracat_root;     /* one opened data root */
typedef struct zoracat_bands zoracat_bands;   /* one sensor's band characteristics, owned by its root */

typedef enum zoracat_status {
    ZORACAT_OK = 0,
    ZORACAT_NOT_FOUND = 1,        /* no such product, suite or array */
    ZORACAT_ERROR_FILE = 2,       /* a needed file is missing, cannot be read, is not a regular file, or is too large */
    ZORACAT_ERROR_FORMAT = 3,     /* a file breaks its format where the process-wide calls would end the process or fail */
    ZORACAT_ERROR_ARGUMENT = 4,   /* NULL where a value is needed; a sensor ID without a data directory where one is needed */
    ZORACAT_ERROR_MEMORY = 5
} zoracat_status;

#define ZORACAT_ERROR_PATH_SIZE 4096
#define ZORACAT_ERROR_MESSAGE_SIZE 1024
typedef struct zoracat_error {
    zoracat_status status;
    int32_t line;                              /* 1-based line in path; 0 when none applies */
    char path[ZORACAT_ERROR_PATH_SIZE];        /* the file concerned, as opened; "" when none */
    char message[ZORACAT_ERROR_MESSAGE_SIZE];  /* one line, no newline; never empty after a failure */
} zoracat_error;

/* Opens the data root dataRoot (NULL: the value of ZORADATAROOT) and reads
 * and parses its catalogue, dataRoot + "/common/product.xml", now.  Returns
 * the new root, or NULL after filling error:
 *   ZORACAT_ERROR_ARGUMENT  dataRoot is "" or NULL with ZORADATAROOT unset or
 *                           empty; a root longer than 4076 characters (its
 *                           catalogue path would not fit 4096 bytes)
 *   ZORACAT_ERROR_FILE      the catalogue is missing or cannot be read
 *   ZORACAT_ERROR_FORMAT    it is not well-formed XML (line: where the parser
 *                           stopped), or has no top-level products element
 * The other files are read on first need.  Release the root with
 * zoracat_close(). */
ZORACAT_API zoracat_root *zoracat_open(const char *dataRoot, zoracat_error *error);

/* Releases the root and everything it handed out.  NULL is harmless. */
ZORACAT_API void zoracat_close(zoracat_root *root);

/* The data root as opened (ZORADATAROOT's value for NULL); NULL for NULL. */
ZORACAT_API const char *zoracat_root_path(const zoracat_root *root);

/* Looks the full product name up for sensorId and fills record (a prepared
 * record) with the pair found: the result findProductInfo(name, sensorId,
 * record) gives in a fresh process, whatever was asked before.  Aliases are
 * those of sensorId only (none for -1, the shared file's only for an ID
 * outside the registry); the pairs are tested in file order; the record is
 * the same, an alias's prefix and suffix included.
 *   ZORACAT_OK              found; record filled
 *   ZORACAT_NOT_FOUND       no pair matches; record untouched
 *   ZORACAT_ERROR_FORMAT    a faulty entry stands before any match, or the
 *                           pair found lacks its category or description
 *                           (path: the catalogue; line: the entry's)
 *   ZORACAT_ERROR_FILE      the answer depends on whether the sensor has a
 *                           band at the name's wavelength, and its band file
 *                           (zoracat_load_bands, flags 0) cannot be read or
 *                           used (no valid "Nbands"): path names that file.
 *                           The process-wide lookup would answer "not found".
 *   ZORACAT_ERROR_ARGUMENT  root, name or record NULL; that band question for
 *                           a sensor ID without a data directory
 *   ZORACAT_ERROR_MEMORY    record may then hold any of its old or new texts
 * Unnumbered and band- or integer-numbered names never ask the sensor. */
ZORACAT_API zoracat_status zoracat_find_product(zoracat_root *root, const char *name, int32_t sensorId,
                                                productInfo_str *record, zoracat_error *error);

/* The number of pairs a full walk (getFirstProductInfo, then
 * getNextProductInfo until 0) reaches, into *count.  When the walk ends on a
 * faulty entry (where the process-wide walk ends the process), *count is the
 * number of pairs before it and ZORACAT_ERROR_FORMAT names the entry. */
ZORACAT_API zoracat_status zoracat_pair_count(zoracat_root *root, size_t *count, zoracat_error *error);

/* Fills record (a prepared record) with the pair the index-th step of the
 * process-wide walk gives (0-based, file order): read without a number
 * (prod_ix -1 for a numbered pair).  ZORACAT_NOT_FOUND past the last pair;
 * ZORACAT_ERROR_FORMAT where that step would end the process (the pair
 * lacks its category or description, or index reaches the faulty entry that
 * ends the walk). */
ZORACAT_API zoracat_status zoracat_get_pair(zoracat_root *root, size_t index, productInfo_str *record,
                                            zoracat_error *error);

/* The band characteristics that rdsensorinfo(sensorId, flags, ...) would
 * load: the same file (DATAROOT/[eval/]SENSORDIR/[SUBDIR/]
 * zelta_sensor_info.dat, eval/ for the flags bit 0x20, the only bit that
 * counts; the subsensor's file first), the same values.  Loaded once per
 * root and per (sensor ID, eval bit), immutable, valid until
 * zoracat_close().  *bands is set on success only.
 *   ZORACAT_ERROR_ARGUMENT  a sensor ID without a data directory
 *   ZORACAT_ERROR_FILE      neither file exists (path: the sensor
 *                           directory's), or the first that exists cannot
 *                           be read: no permission, not a regular file, too
 *                           large, a path over 4095 bytes (path: that file;
 *                           the message gives the reason)
 *   ZORACAT_ERROR_FORMAT    no "Nbands" line (line 0) or a first count below
 *                           1 or outside the 32-bit range (its line), or a
 *                           count above 100000
 *   ZORACAT_ERROR_MEMORY    the arrays cannot be allocated */
ZORACAT_API zoracat_status zoracat_load_bands(zoracat_root *root, int32_t sensorId, int32_t flags,
                                              const zoracat_bands **bands, zoracat_error *error);

/* The count "Nbands" (reflective bands), "NbandsIR" (emissive) or
 * "NbandsVIS" (visible) of bands, as rdsensorinfo gives it; -1 for another
 * name or a NULL argument.  Safe from any thread. */
ZORACAT_API int32_t zoracat_bands_count(const zoracat_bands *bands, const char *which);

/* The per-band array name of bands, by the names rdsensorinfo takes:
 * int32_t elements for "Bindx", "iwave" and "Lambda" (the same array as
 * "iwave"), float for "fwave", "Fobar", "Tau_r", ... (zoracat_bands_array_name
 * lists them all).  *data receives the array, *length (length may be NULL)
 * the number of bands it holds for a reader: Nbands + NbandsIR, or 0 when
 * that is below 1.  ZORACAT_NOT_FOUND for another name (names compare byte
 * for byte).  The array belongs to the root.  Safe from any thread. */
ZORACAT_API zoracat_status zoracat_bands_array(const zoracat_bands *bands, const char *name, const void **data,
                                               int32_t *length, zoracat_error *error);

/* The keywords of the suite, joined with "; ": the text getGCMDKeywords
 * gives for it, from DATAROOT/common/GCMDKeywords.xml read once per root.
 * *keywords is owned by the root.
 *   ZORACAT_NOT_FOUND       no suite of that name, or it holds no keyword
 *   ZORACAT_ERROR_FILE      the keyword file is missing or cannot be read
 *   ZORACAT_ERROR_FORMAT    not well-formed XML (the parser's line), or no
 *                           GCMDKeywords element */
ZORACAT_API zoracat_status zoracat_keywords(zoracat_root *root, const char *suite, const char **keywords,
                                            zoracat_error *error);

/* Beyond the calls above, for language bindings and tools that must not
 * copy a rule of the library:
 * zoracat_product_names: the names a run for sensorId can ask for, in walk
 *   order, as `zoracat products --sensor` lists them: an unnumbered pair's
 *   full name; a band- or integer-numbered pair's template (PREFIX<band>SUFFIX,
 *   PREFIX<int>SUFFIX); a wavelength-numbered pair once for each of the
 *   sensor's bands inside its region that the lookup gives, each such name
 *   once (an unnumbered name or a template stands once for every pair that
 *   has it).  *count texts owned by the root.
 * zoracat_bands_array_name: the index-th array name that zoracat_bands_array
 *   takes (0-based), NULL past the last.
 * zoracat_keyword_list: the keywords of a suite one by one (the texts that
 *   zoracat_keywords joins with "; "), owned by the root. */

/* The list is made once per root and sensor.  ZORACAT_ERROR_ARGUMENT for a
 * sensor ID without a data directory; the errors of zoracat_get_pair for a
 * faulty catalogue, and those of zoracat_find_product (band file) once a
 * wavelength-numbered pair is met. */
ZORACAT_API zoracat_status zoracat_product_names(zoracat_root *root, int32_t sensorId, const char *const **names,
                                                 size_t *count, zoracat_error *error);
/* Safe from any thread; the texts live as long as the library. */
ZORACAT_API const char *zoracat_bands_array_name(size_t index);
/* *keywords receives *count texts; the statuses of zoracat_keywords. */
ZORACAT_API zoracat_status zoracat_keyword_list(zoracat_root *root, const char *suite,
                                                const char *const **keywords, size_t *count,
                                                zoracat_error *error);

/* The full product name of record, as getProductNameFull() gives it (at most
 * 511 characters), written into the caller's name buffer of size bytes
 * instead of the library's one buffer, so that any number of threads may
 * ask at once: cut to size - 1 characters and always terminated when size
 * is above 0 (512 bytes always hold it).  Returns the length of the whole
 * name, as snprintf does; 0, with name "", for a NULL record or when
 * storage runs out. */
ZORACAT_API size_t zoracat_full_name(const productInfo_str *record, char *name, size_t size);

/* The name and the description under which `zoracat products` lists a pair
 * read without a number (zoracat_get_pair, the walk): for a numbered pair,
 * its designator in angle brackets stands where the number goes, in the
 * name (prefix + "<wave>" + suffix: "Rrs_<wave>") and in the description
 * (its format, titleFormat, filled in with "<wave>": "Remote sensing
 * reflectance at <wave> nm"); an unnumbered pair's are its full name and its
 * description.  Written into the caller's buffer of size bytes as
 * zoracat_full_name writes (cut to size - 1 bytes, always terminated when
 * size is above 0); the return is the length of the whole text, so a caller
 * whose buffer was too small asks again with return + 1 bytes.  0, with "",
 * for a NULL record or when storage runs out.  Safe from any thread. */
ZORACAT_API size_t zoracat_template_name(const productInfo_str *record, char *name, size_t size);
ZORACAT_API size_t zoracat_template_description(const productInfo_str *record, char *description, size_t size);

#ifdef __cplusplus
} /* extern "C" */

#include <map>
#include <string>

namespace pugi {
class xml_node;
}

/* ---------------------------------------------------------------------
 * C++ interface: the catalogue reading steps, the alias functions and the
 * standard-string overloads.  These act on the same process-wide state as
 * the plain functions.
 * ------------------------------------------------------------------- */

/* Copies the header (productName, paramDesignator, paramWaveMin,
 * paramWaveMax) of src into dest: dest's old texts released, fresh copies
 * (NULL for NULL) stored; nothing else changes.  dest == src, a NULL dest
 * and a NULL src change nothing. */
ZORACAT_API void copyProductInfoHeader(productInfo_str *dest, const productInfo_str *src);

/* Catalogue reading steps (the walk and the lookup are built from them).
 * They act on the process-wide catalogue: the document, the cursor (the
 * current product and algorithm element) and two work records, one for the
 * current product and one for the current algorithm.  Each ends the process
 * on a malformed catalogue, with the messages listed above. */

/* Loads the catalogue once (see above); every later call returns at once,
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
 * they end the process with
 *     -E- productInfo.cpp: the product catalogue is not loaded (initXmlFile() comes first) */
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
 * without a data directory, and when storage runs out ("-E- productInfo.cpp:
 * out of memory in compareAlgorithmHeader" on standard error). */
ZORACAT_API int32_t compareAlgorithmHeader(const char *name, int32_t sensorId, int32_t *number);

/* ---------------------------------------------------------------------
 * Product aliases
 *
 * An alias file "product_alias.json" holds one JSON object (no comments,
 * trailing commas or byte-order mark; a NUL byte ends the text).  Each
 * member is an alias: its name is the alias name, its value an object with
 * at least the strings "name" (the catalogue full name the alias stands
 * for), "prefix" and "suffix" (what a record found through it receives).
 * Other members are ignored; of a repeated member the first counts; of a
 * repeated alias name the later entry wins.  Every string is taken up to its
 * first NUL, so an escaped \u0000 cuts it.  Alias names match byte for
 * byte, case included.
 *
 * Files not in that form (the library's choice):
 *   - A file that is empty, not valid JSON, nested deeper than 100 levels or
 *     whose top-level value is not an object adds nothing.
 *   - An entry whose value is not an object, or lacks one of the three
 *     strings or holds something else under it, is skipped; the file's
 *     well-formed entries are used.  No partial entry is ever stored.
 *   - Either way one line is printed on standard error, naming the file and
 *     its first problem (a syntax error with line and column), e.g.
 *       -E- productAlias.cpp: alias file F: line 2, column 9: Invalid value. (file ignored)
 *       -E- productAlias.cpp: alias file F: entry "chl": "prefix" is missing (1 entry skipped)
 *     and the load goes on with the next file.  Well-formed and missing
 *     files print nothing; nothing ever goes to standard output.
 * A file that is missing or fails the read test (access R_OK: no read
 * permission, a symbolic link loop), and a path whose expansion fails
 * (ZORADATAROOT not defined) or does not fit the 4096-byte path buffer, is
 * skipped silently: a path is never cut.  Only a regular file of at most
 * 256 MiB is read: a directory, FIFO, socket or device, or a larger file,
 * is reported in the same one line with its reason and skipped, e.g.
 *       -E- productAlias.cpp: alias file F: Is a FIFO, not a regular file (file ignored)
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

#endif /* __cplusplus */

#endif /* ZORACAT_H */
