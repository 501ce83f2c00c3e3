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
 * Data root.  Every file is found under the directory named by the
 * environment variable ZORADATAROOT:
 *     common/product.xml           the product catalogue
 *     common/product_alias.json    aliases shared by all sensors
 *     common/GCMDKeywords.xml      metadata keyword suites
 *     SENSORDIR/product_alias.json, SENSORDIR/SUBDIR/product_alias.json
 *     SENSORDIR/[SUBDIR/]zelta_sensor_info.dat   band characteristics
 *   (SENSORDIR and SUBDIR come from the sensor registry below; the
 *   characteristics files may also live under an eval/ tree.)
 * The library only reads files; it writes none.
 *
 * State and threads.  There is no initialisation call: each subsystem loads
 * its data on the first call that needs it and keeps it for the life of the
 * process (the catalogue is parsed once; aliases and band characteristics
 * are held for one sensor at a time).  That state is process-wide and has no
 * locks: call the library from one thread at a time.  Only the sensor
 * registry functions are safe from any thread.
 *
 * Failures.  Not-found is never an error: it is a result of 0, -1 or NULL.
 * A broken catalogue or keyword file (and a sensor ID without a data
 * directory given to rdsensorinfo) is fatal: the library prints a message on
 * standard output and ends the process with exit status 1.  Each function
 * below says whether it can end the process.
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

#include <stdint.h>

#define ZORACAT_VERSION_MAJOR 0
#define ZORACAT_VERSION_MINOR 1
#define ZORACAT_VERSION_PATCH 0
#define ZORACAT_VERSION_STRING "0.1.0"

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

/* Gives every field its default (see the struct).  Releases the text fields
 * that are set first, so every text field must be NULL or owned by the
 * record. */
ZORACAT_API void clearProductInfo(productInfo_str *info);

/* Prepares storage whose content is arbitrary (a local or a member): zeroes
 * it, then clears it.  Does not release what the storage held before. */
ZORACAT_API void initProductInfo(productInfo_str *info);

/* A new heap record with all defaults; never NULL (exhaustion ends the
 * process).  Release it with freeProductInfo(). */
ZORACAT_API productInfo_str *allocateProductInfo(void);

/* Releases a record from allocateProductInfo() and all its texts.  NULL is
 * harmless. */
ZORACAT_API void freeProductInfo(productInfo_str *info);

/* Makes dest (a prepared record, not src) a deep copy of src. */
ZORACAT_API void copyProductInfo(productInfo_str *dest, const productInfo_str *src);

/* ---------------------------------------------------------------------
 * Catalogue walk and names
 * ------------------------------------------------------------------- */

/* Loads the catalogue if needed and fills info with the first
 * product/algorithm pair.  Ends the process when the catalogue cannot be
 * loaded or is malformed. */
ZORACAT_API void getFirstProductInfo(productInfo_str *info);

/* Moves to the next pair and fills info: 1 when a pair was delivered, 0 when
 * the walk is over (info untouched).  Continues from wherever the last walk
 * step or findProductInfo() left the shared cursor; returns 0 before any.
 * Ends the process when it reaches a malformed entry. */
ZORACAT_API int getNextProductInfo(productInfo_str *info);

/* The full product name of info: prefix + suffix when paramDesignator is
 * "none", else prefix + prod_ix + suffix.  The text lives in one library
 * buffer that the next call overwrites; do not free it. */
ZORACAT_API char *getProductNameFull(productInfo_str *info);

/* Prints fullName and every field of info on standard output, one
 * "field=value" line each (NULL texts as "(null)"). */
ZORACAT_API void printProductInfo(const char *fullName, const productInfo_str *info);

/* Finds the pair whose full name is name for sensorId (aliases first) and
 * fills info: 1 when found, 0 when not (info untouched).  Afterwards the
 * shared cursor stands at the pair found (empty after a miss), so
 * getNextProductInfo() continues from there.  name must not be NULL.  Ends
 * the process like the walk for a malformed catalogue. */
ZORACAT_API int findProductInfo(const char *name, int32_t sensorId, productInfo_str *info);

/* ---------------------------------------------------------------------
 * Sensor registry: compiled-in constant tables.  Thread-safe, never
 * prints.  Sensor IDs are 0..37, instrument IDs 0..30, subsensor IDs 0..13;
 * -1 or NULL means none.  Returned texts live as long as the library.
 * ------------------------------------------------------------------- */
ZORACAT_API const char *sensorId2SensorName(int32_t sensorId);
ZORACAT_API const char *sensorId2InstrumentName(int32_t sensorId);
ZORACAT_API const char *sensorId2PlatformName(int32_t sensorId);
ZORACAT_API const char *sensorId2SensorDir(int32_t sensorId);
ZORACAT_API int32_t sensorId2InstrumentId(int32_t sensorId);
ZORACAT_API int32_t sensorId2SubsensorId(int32_t sensorId);
ZORACAT_API const char *subsensorId2SubsensorDir(int32_t subsensorId);
ZORACAT_API const char *instrumentId2InstrumentName(int32_t instrumentId);

/* Sensor ID of a sensor name or of a decimal ID text; -1 when none.  A text
 * that isValidInt() accepts and whose value is 0..37 is that ID; otherwise
 * "hmodisa" gives 7, "hmodist" 6, and a sensor name (retired ones included)
 * its ID, all ignoring letter case.  Only whole texts match and no blanks
 * are trimmed (" MODISA" and "MODIS" give -1).  NULL gives -1. */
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

/* Asks for a band count or a per-band array of sensorId, loading the
 * sensor's characteristics file when another sensor is held.  Details of
 * names, results and lifetimes are documented where the implementation
 * lands.  Returns -1 when the load fails or name is unknown while out is
 * given.  Ends the process for a sensor ID without a data directory. */
ZORACAT_API int32_t rdsensorinfo(int32_t sensorId, int32_t flags, const char *name, void **out);

/* Splits a "key = value" line: copies the key and the value into key and
 * value (80-byte buffers that the caller zero-fills first). */
ZORACAT_API void parseline(const char *line, char *key, char *value);

/* ---------------------------------------------------------------------
 * Metadata keywords
 * ------------------------------------------------------------------- */

/* The keywords of the named suite joined with "; ", or NULL when there is
 * no such suite or it has no keyword.  The text is library-owned and valid
 * until the next non-NULL result.  Ends the process when the keyword file
 * is missing or malformed. */
ZORACAT_API const char *getGCMDKeywords(const char *suite);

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
 * paramWaveMax) of src into dest; nothing else changes. */
ZORACAT_API void copyProductInfoHeader(productInfo_str *dest, const productInfo_str *src);

/* Catalogue reading steps (the walk and the lookup are built from them).
 * Each ends the process on a malformed catalogue. */
ZORACAT_API void initXmlFile();
ZORACAT_API void checkProductNode();
ZORACAT_API void checkAlgorithmNode();
ZORACAT_API void readParamDesignator(productInfo_str *info, pugi::xml_node node);
ZORACAT_API void readSingleRange(productInfo_str *info, pugi::xml_node node);
ZORACAT_API void readRange(productInfo_str *info, pugi::xml_node node, int32_t wavelength);
ZORACAT_API void readProductHeader();
ZORACAT_API void readProduct(int32_t wavelength);
ZORACAT_API void readAlgorithmHeader();
ZORACAT_API void readAlgorithm(int32_t wavelength);
ZORACAT_API void findFirstAlgorithmHeader();
ZORACAT_API int32_t findNextAlgorithmHeader();
ZORACAT_API int32_t compareAlgorithmHeader(const char *name, int32_t sensorId, int32_t *number);

/* One alias entry: the catalogue full name it stands for, and the prefix and
 * suffix that a record found through it receives. */
class ProductAlias {
public:
    std::string name;
    std::string prefix;
    std::string suffix;
};

ZORACAT_API void readProductAliasFile(std::string path, std::map<std::string, ProductAlias> &map);
ZORACAT_API void initProductAliasMap(int32_t sensorId);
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
