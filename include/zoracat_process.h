/*
 * zoracat_process.h: the process-wide calls of libzoracat.
 *
 * The calls that host programs have always made: the catalogue walk and
 * the lookup by full product name (getFirstProductInfo, getNextProductInfo,
 * findProductInfo, ...), the band characteristics (rdsensorinfo) and the
 * metadata keywords (getGCMDKeywords).  They find every file under the data
 * root named by the environment variable ZORADATAROOT, keep process-wide
 * state, print messages and may end the process.  The product record, its
 * operations and the sensor registry are in zoracat_root.h, which this part
 * includes; the data files and their layout under the data root are
 * described there and in the manual page zoracat-data(5).  A new host,
 * especially one with threads, is better served by the handle interface of
 * zoracat_root.h, which never prints and never ends the process.
 *
 * State and threads.  The process-wide calls have no initialisation call:
 * each subsystem loads its data on the first call that needs it and keeps it
 * for the life of the process (the catalogue is parsed once; aliases and
 * band characteristics are held for one sensor at a time).  That state has
 * no locks: make the process-wide calls from one thread at a time.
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
 * Every message, word for word, is listed in zoracat-data(5) (MESSAGES),
 * with the file formats whose faults they report.  Where a message reads
 * "productInfo.cpp Line 299: ..." or "getGCMDKeywords.cpp Line 36: ...",
 * the file name and the number are fixed parts of the message text, the
 * same in every release: a host may match them.
 *
 * A C99 host that sets ZORADATAROOT with setenv() must ask for POSIX before
 * its first #include, as -std=c99 declares no POSIX function:
 *     #define _POSIX_C_SOURCE 200112L
 * (the compilers' default GNU modes, e.g. -std=gnu17, declare it anyway).
 *
 * Ownership.  Product records belong to the caller, who prepares and releases
 * them; the library fills them by deep copy.  Every other pointer the library
 * returns is library-owned and read-only for the caller.
 *
 * Verbosity.  Informational output is printed only while the companion
 * variable want_verbose (tamrix.h) is non-zero.
 */
#ifndef ZORACAT_PROCESS_H
#define ZORACAT_PROCESS_H

#include "zoracat_root.h"

#ifdef __cplusplus
extern "C" {
#endif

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
 * The catalogue file's form (its elements and the record fields they fill,
 * numbering, full names, ranges, fill values by type, descriptions as
 * formats for their number) is described in zoracat-data(5).
 *
 * Failures of the catalogue calls (getFirstProductInfo, getNextProductInfo,
 * findProductInfo and the C++ reading steps): ZORADATAROOT not defined or
 * too long for the catalogue path, a catalogue that cannot be read or
 * parsed, and every malformed entry that a call reaches end the process
 * with exit status 1 after a message on standard output; storage
 * exhaustion ends it after a message on standard error.  findProductInfo()
 * may also print, on standard error and going on, one line for each faulty
 * alias file it loads, and the messages of rdsensorinfo (below), ending the
 * process as rdsensorinfo does for a sensor ID without a data directory.
 * The catalogue calls print nothing else, whatever want_verbose says.  The
 * messages: zoracat-data(5), MESSAGES, "The catalogue". */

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
 * status 1 after a message on standard error.
 *
 * Cost: the first lookup of a process walks the pairs from the first,
 * reading their headers only, up to the pair found (a program that asks for
 * one name pays no more than that walk); the next one reads the header of
 * every pair once into an index by name, and from then on a lookup costs the
 * same wherever its pair stands in the file, and a miss less than a hit.  The
 * pair found is read once, straight into info. */
ZORACAT_API int findProductInfo(const char *name, int32_t sensorId, productInfo_str *info);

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
 * A key the file omits leaves its array's entries at their initial value
 * (zoracat-data(5), BAND CHARACTERISTICS).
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
 * Failures.  A failed load returns -1 and leaves the sensor held and its
 * data exactly as they were; the next call for the same sensor tries the
 * load again.  A load fails, printing its message (on standard output; the
 * open failure and its reason on standard error), when ZORADATAROOT is not
 * defined, when neither file exists or the one tried is there but cannot
 * be read (never a silent fallback from the subsensor's file to the sensor
 * directory's: only a regular file is ever read, so no file can block or
 * spin the load), when the file has no valid first "Nbands" count, and when
 * the arrays cannot be allocated, which includes every count above 100000.
 * A sensor ID without a data directory (anything but 0 ..
 * ZORACAT_SENSOR_COUNT-1) ends the process with exit status 1, once
 * ZORADATAROOT is set.  A call for the sensor held prints nothing.  A name
 * that is not in the list is not reported in words: the result -1 is the
 * only sign.  The messages, the file's form and the verbose output (only
 * while want_verbose is non-zero, on standard output): zoracat-data(5). */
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
 * The file's form: zoracat-data(5), KEYWORD SUITES (the first suite of a
 * name wins; an element without text gives an empty keyword, two separators
 * in a row).
 * Returns NULL when there is no suite of that name or it holds no keyword;
 * suite must not be NULL, and a NULL suite returns NULL at once, reading
 * nothing.  The result is library-owned and read-only; it stays valid until
 * the next call that returns non-NULL (a NULL result leaves it alone).
 * The file is parsed again on every call.
 * ZORADATAROOT not defined, and a keyword file that is missing (the file
 * is required), cannot be read, is not well-formed XML or has no
 * GCMDKeywords element, end the process with exit status 1 after a message
 * on standard output (zoracat-data(5), MESSAGES, "Keyword suites"). */
ZORACAT_API const char *getGCMDKeywords(const char *suite);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZORACAT_PROCESS_H */
