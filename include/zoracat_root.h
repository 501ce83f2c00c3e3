/*
 * zoracat_root.h: the data-root handle interface of libzoracat, the part a
 * new host reads first and, written in C, may include alone.
 *
 * libzoracat tells satellite remote-sensing processing programs which
 * geophysical data products they can produce (an XML product catalogue and
 * JSON product aliases) and which sensors they process (a compiled-in sensor
 * registry, per-sensor band characteristics files and metadata keyword
 * suites).  Its public interface comes in parts:
 *     zoracat_root.h     this part: data roots opened as handles, the
 *                        product record and the sensor registry
 *     zoracat_process.h  the process-wide calls (findProductInfo,
 *                        rdsensorinfo, getGCMDKeywords, ...), which keep
 *                        process-wide state, print messages and may end the
 *                        process
 *     zoracat.hpp        the C++ steps (standard-string overloads, aliases,
 *                        the catalogue reading steps)
 *     zoracat.h          the version and every part: what a host includes
 *                        when it uses more than the handles
 * The data files' formats and the messages of the process-wide calls are
 * described in the manual page zoracat-data(5).
 *
 * Data root.  Every file is found under one directory, the one given to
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
 * A zoracat_root is one opened data root: its files are read at most once
 * per root, on first need, and kept, immutable, until zoracat_close();
 * sensors that share a file (the shared alias file, a band file) see that
 * one reading of it.  No call of this part prints, ends the process, reads
 * want_verbose or touches
 * the state of the process-wide calls (nor reads ZORADATAROOT, except
 * zoracat_open(NULL, ...)).  The answers are those of the process-wide
 * calls over the same rules; where a call below is said to give what one of
 * those gives, zoracat_process.h describes that call.
 *
 * Errors.  Every call that takes an error fills it on any status but
 * ZORACAT_OK and leaves it alone on success; error may be NULL.  The path is
 * the file concerned as it was opened (the data root joined with the file's
 * place, as the process-wide calls join them), the line the 1-based line of
 * the element or line at fault, 0 where none applies.  A NULL pointer where
 * a value is needed (a root, a name, a suite, a record, an output pointer)
 * gives ZORACAT_ERROR_ARGUMENT.  Storage exhaustion (or another resource
 * that cannot be had) gives ZORACAT_ERROR_MEMORY, never an exit; a load that
 * ran out of memory is not kept, so a later call tries it again.  Every
 * other failure of a file is kept with the root: the same call gives the
 * same error until zoracat_close(), even if the file is mended meanwhile.
 *
 * Files.  ZORACAT_ERROR_FILE: the file is missing, cannot be opened or read,
 * is not a regular file (a directory, FIFO, socket or device is never read),
 * or is larger than 256 MiB.  ZORACAT_ERROR_FORMAT: its content breaks the
 * file's form where the process-wide calls would end the process or fail.
 *
 * Threads.  Every call on one root may be made from any number of threads at
 * once (each with its own record and error).  Threads that need the same
 * file at the same moment wait for one read; after that, lookups, the walk,
 * band and keyword reads take no lock.  Two roots are independent, even for
 * the same directory.  zoracat_close() must not race with other calls on
 * the same root.  The record operations and the sensor registry keep no
 * state: they are safe from any thread (a record must not be used by two
 * threads at the same time).
 *
 * Ownership.  Records are the caller's, who prepares and releases them
 * (allocateProductInfo/freeProductInfo, or initProductInfo on its own
 * storage); they are filled by deep copy and hold nothing of the root.
 * Every other pointer a root hands out (its path, band sets and their
 * arrays, keyword texts, name lists) is read-only and lives until
 * zoracat_close(root).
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
 * This part compiles as C89 and later and as C++98 and later.
 */
#ifndef ZORACAT_ROOT_H
#define ZORACAT_ROOT_H

#include <stddef.h>
#include <stdint.h>

/* The version macros ZORACAT_VERSION_MAJOR, _MINOR, _PATCH (integers) and
 * ZORACAT_VERSION_STRING ("MAJOR.MINOR.PATCH"): the version of these
 * headers, generated when zoracat is configured and installed beside them. */
#include "zoracat_version.h"

#if defined(_WIN32)
#define ZORACAT_API
#else
#define ZORACAT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The record in which every product answer is delivered ("The product
 * record" below). */
typedef struct productInfo_str productInfo_str;

/* The library's version text, "MAJOR.MINOR.PATCH"; compare it with
 * ZORACAT_VERSION_STRING to check that header and library match. */
ZORACAT_API const char *zoracatVersion(void);

/* ---------------------------------------------------------------------
 * Statuses and errors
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

/* A failure, filled by the call that meets it.  Its parts stand
 * apart: message is the reason alone (it does not repeat the path); path
 * is the file concerned, its bytes exactly as opened (control characters
 * included: a path is data, escape it for display); line the 1-based line
 * in it.  Each text is cut to its buffer at a UTF-8 boundary (the message
 * also never inside an escape) and always terminated; zoracat_error_text() makes the one line a person reads. */
#define ZORACAT_ERROR_PATH_SIZE 4096
#define ZORACAT_ERROR_MESSAGE_SIZE 1024
typedef struct zoracat_error {
    zoracat_status status;
    int32_t line;                              /* 1-based line in path; 0 when none applies */
    char path[ZORACAT_ERROR_PATH_SIZE];        /* the file concerned, as opened; "" when none */
    char message[ZORACAT_ERROR_MESSAGE_SIZE];  /* the reason: one line, escaped as ZORACAT_TEXT_LINE
                                                  says (safe to show as it stands), never empty after
                                                  a failure */
} zoracat_error;

/* Writes error as one line into the caller's text buffer of size bytes:
 *     PATH:LINE: MESSAGE      PATH: MESSAGE (line 0)      MESSAGE (no path)
 * with the path escaped as ZORACAT_TEXT_LINE says (control characters as
 * "\n", "\t", "\r", "\xNN", C1 controls and the marks that turn the
 * reading order as "\uNNNN"), so the line holds no line break.
 * The text is cut to size - 1 bytes (back to the start of a UTF-8 sequence
 * that would not fit whole) and always terminated when size is above 0; a
 * NULL text (or a size of 0) writes nothing.  Returns the length of the
 * whole line, as snprintf does: a result of size or more says the text was
 * cut (a buffer of result + 1 bytes holds it).  A NULL error gives "" and
 * 0, and so does storage running out.  Reads no more of path and message
 * than their buffers hold, terminated or not.  Safe from any thread. */
ZORACAT_API size_t zoracat_error_text(const zoracat_error *error, char *text, size_t size);

/* ---------------------------------------------------------------------
 * Opening a data root
 * ------------------------------------------------------------------- */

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

/* ---------------------------------------------------------------------
 * Finding a product
 * ------------------------------------------------------------------- */

/* Looks the full product name up for sensorId (a sensor of the registry,
 * 0 .. ZORACAT_SENSOR_COUNT-1, or -1 for no sensor) and fills record (a
 * prepared record) with the pair found: the result findProductInfo(name,
 * sensorId, record) gives in a fresh process, whatever was asked before.
 * Aliases are those of sensorId only (none for -1); the pairs are tested in
 * file order; the record is the same, an alias's prefix and suffix
 * included.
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
 *   ZORACAT_ERROR_ARGUMENT  root, name or record NULL; a sensor ID outside
 *                           the registry other than -1 (findProductInfo
 *                           takes it, a root's calls do not); the band
 *                           question for -1
 *   ZORACAT_ERROR_MEMORY    record may then hold any of its old or new texts
 * Unnumbered and band- or integer-numbered names never ask the sensor. */
ZORACAT_API zoracat_status zoracat_find_product(zoracat_root *root, const char *name, int32_t sensorId,
                                                productInfo_str *record, zoracat_error *error);

/* How a lookup reached its answer, for a tool or a report that explains
 * it.  Every pointer is owned by the root (valid until zoracat_close) or
 * NULL. */
typedef struct zoracat_lookup_details {
    const char *alias;         /* the alias applied (the name asked), NULL when the name is no alias */
    const char *aliasTarget;   /* the catalogue full name the alias stands for; NULL without an alias */
    const char *aliasFile;     /* the alias file whose entry was applied, as opened; NULL without an alias */
    const char *const *bandFiles; /* the band files tried (zoracat_band_files_tried, flags 0) when the
                                     answer depended on the sensor's bands; NULL otherwise */
    size_t bandFileCount;      /* the number of bandFiles; 0 when the sensor was not asked */
} zoracat_lookup_details;

/* zoracat_find_product, with details (which may be NULL) describing the
 * lookup: the same statuses, record and error.  details, the caller's, is
 * always written: all NULL and 0, then what the lookup met before it
 * ended, whatever its status (on ZORACAT_NOT_FOUND an alias applied whose
 * target was not found, on ZORACAT_ERROR_FILE the band files that could
 * not be used; nothing after a NULL argument).  Safe from any thread, as
 * zoracat_find_product. */
ZORACAT_API zoracat_status zoracat_find_product_details(zoracat_root *root, const char *name, int32_t sensorId,
                                                        productInfo_str *record, zoracat_lookup_details *details,
                                                        zoracat_error *error);

/* ---------------------------------------------------------------------
 * Walking the catalogue, and product names
 * ------------------------------------------------------------------- */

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

/* The full product name of record, as getProductNameFull() gives it (at most
 * 511 characters), written into the caller's name buffer of size bytes
 * instead of the library's one buffer, so that any number of threads may
 * ask at once: cut to size - 1 characters and always terminated when size
 * is above 0 (512 bytes always hold it).  Returns the length of the whole
 * name, as snprintf does; 0, with name "", for a NULL record or when
 * storage runs out. */
ZORACAT_API size_t zoracat_full_name(const productInfo_str *record, char *name, size_t size);

/* The names a run for sensorId can ask for, in walk order, as `zoracat
 * products --sensor` lists them: an unnumbered pair's full name; a band- or
 * integer-numbered pair's template (PREFIX<band>SUFFIX, PREFIX<int>SUFFIX);
 * a wavelength-numbered pair once for each of the sensor's bands inside its
 * region that the lookup gives, each such name once (an unnumbered name or
 * a template stands once for every pair that has it).  *names receives
 * *count texts owned by the root.  The list is made once per root and
 * sensor.  ZORACAT_ERROR_ARGUMENT for a sensor ID without a data
 * directory; the errors of zoracat_get_pair for a faulty catalogue, and
 * those of zoracat_find_product (band file) once a wavelength-numbered pair
 * is met. */
ZORACAT_API zoracat_status zoracat_product_names(zoracat_root *root, int32_t sensorId, const char *const **names,
                                                 size_t *count, zoracat_error *error);

/* Called by zoracat_visit_products for each name, in list order: the name,
 * the record that stands for it, borrowed for the call only (what
 * zoracat_find_product gives for the name; for a template, which no lookup
 * gives, the template's first pair read without a number), isTemplate 1 for
 * a template and 0 otherwise, and the caller's context.  Returns 0 to go
 * on, anything else to stop the visit. */
typedef int (*zoracat_product_visit)(const char *name, const productInfo_str *record, int isTemplate,
                                     void *context);

/* Visits the names zoracat_product_names lists for sensorId with their
 * records, one at a time, without keeping a record: what `zoracat products
 * --sensor` streams.  With withNumbers 0, each record is instead its pair's
 * read without a number (the same numbering, units, type and texts but the
 * description and the ranges), read once for the names of one pair in a
 * row: a cheap pass, for instance to measure a table's columns.  Which
 * pair stands for each name is found once per root and sensor, on the
 * first visit; the records are read on the calling thread as the visit
 * goes, and none is kept by the root.  The statuses of
 * zoracat_product_names (ZORACAT_OK also when visit stopped); visit NULL
 * gives ZORACAT_ERROR_ARGUMENT. */
ZORACAT_API zoracat_status zoracat_visit_products(zoracat_root *root, int32_t sensorId, int withNumbers,
                                                  zoracat_product_visit visit, void *context, zoracat_error *error);

/* ---------------------------------------------------------------------
 * Band characteristics
 * ------------------------------------------------------------------- */

/* The band characteristics that rdsensorinfo(sensorId, flags, ...) would
 * load: the same file (DATAROOT/[eval/]SENSORDIR/[SUBDIR/]
 * zelta_sensor_info.dat, eval/ for the flags bit 0x20, the only bit that
 * counts; the subsensor's file first), the same values.  Each file is read
 * once per root (sensor IDs that read the same file get the same band set),
 * immutable, valid until zoracat_close().  *bands is set on success only.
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

/* The index-th array name that zoracat_bands_array takes (0-based), NULL
 * past the last.  Safe from any thread; the texts live as long as the
 * library. */
ZORACAT_API const char *zoracat_bands_array_name(size_t index);

/* The element type of a band array, by the names zoracat_bands_array takes
 * (its length comes with the array from zoracat_bands_array). */
typedef enum zoracat_element_type {
    ZORACAT_ELEMENT_NONE = 0,     /* no array of that name */
    ZORACAT_ELEMENT_INT32 = 1,    /* int32_t: "Bindx", "iwave", "Lambda" */
    ZORACAT_ELEMENT_FLOAT32 = 2   /* float: "fwave", "Fobar", "Tau_r", ... */
} zoracat_element_type;

/* The element type of the array name (compared byte for byte);
 * ZORACAT_ELEMENT_NONE for another name or NULL.  Safe from any thread. */
ZORACAT_API zoracat_element_type zoracat_bands_array_type(const char *name);

/* The characteristics files that zoracat_load_bands tries for sensorId and
 * flags, in order: the subsensor's, where the sensor has one, then the
 * sensor directory's unless the subsensor's is there (readable or not).
 * Asking loads the bands if no call has yet (once per root, as
 * zoracat_load_bands), so the list is what that load tried; whether the
 * load succeeded is zoracat_load_bands's answer, not this one's.  *files
 * receives *count paths, as opened, owned by the root.
 *   ZORACAT_ERROR_ARGUMENT  a sensor ID without a data directory (no file is
 *                           tried), a NULL argument
 *   ZORACAT_ERROR_MEMORY    the load ran out of storage (a later call tries
 *                           again) */
ZORACAT_API zoracat_status zoracat_band_files_tried(zoracat_root *root, int32_t sensorId, int32_t flags,
                                                    const char *const **files, size_t *count,
                                                    zoracat_error *error);

/* ---------------------------------------------------------------------
 * Keywords
 * ------------------------------------------------------------------- */

/* The keywords of the suite, joined with "; ": the text getGCMDKeywords
 * gives for it, from DATAROOT/common/GCMDKeywords.xml read once per root.
 * *keywords is owned by the root.
 *   ZORACAT_NOT_FOUND       no suite of that name, or it holds no keyword
 *   ZORACAT_ERROR_FILE      the keyword file is missing or cannot be read
 *   ZORACAT_ERROR_FORMAT    not well-formed XML (the parser's line), or no
 *                           GCMDKeywords element */
ZORACAT_API zoracat_status zoracat_keywords(zoracat_root *root, const char *suite, const char **keywords,
                                            zoracat_error *error);

/* The keywords of a suite one by one (the texts that zoracat_keywords joins
 * with "; "): *keywords receives *count texts owned by the root; the
 * statuses of zoracat_keywords. */
ZORACAT_API zoracat_status zoracat_keyword_list(zoracat_root *root, const char *suite,
                                                const char *const **keywords, size_t *count,
                                                zoracat_error *error);

/* ---------------------------------------------------------------------
 * Text for display and name suggestions
 *
 * What every client (the tool, the Python package, reports) shows of a
 * text, and suggests for a name that is not known, comes from these calls,
 * so that no client writes the rule again.
 * ------------------------------------------------------------------- */

/* Where a text is shown, and so what of it is escaped:
 *   ZORACAT_TEXT_LINE    a line of a table or a message: C0 controls and DEL
 *                        as \n, \t, \r, else \x1b and the like; C1 controls
 *                        (U+0080 to U+009F) and the bidirectional embeddings,
 *                        overrides and isolates (U+202A to U+202E, U+2066 to
 *                        U+2069) as \u0085, \u202e and the like; everything
 *                        else (bytes that are not UTF-8 included) unchanged.
 *   ZORACAT_TEXT_QUOTED  between double quotes inside a message: \" and \\
 *                        for the quotation mark and the backslash, C0
 *                        controls and DEL as \u001b and the like, C1 controls
 *                        and those bidirectional marks as in a line.
 *   ZORACAT_TEXT_JSON    a whole JSON string, quotation marks included, valid
 *                        UTF-8: each byte that begins no well-formed sequence
 *                        as U+FFFD; \", \\, \b, \f, \n, \r, \t, other C0
 *                        controls as \u001B and the like; nothing else
 *                        escaped.
 *   ZORACAT_TEXT_MARKUP  character data or a quoted attribute value of HTML
 *                        or XML (a report page, an SVG chart): valid UTF-8 as
 *                        in JSON; &, <, >, " and ' as &amp;, &lt;, &gt;,
 *                        &quot; and &#39;; controls and those marks as in a
 *                        line; no quotation marks around it. */
typedef enum zoracat_text_form {
    ZORACAT_TEXT_LINE = 0,
    ZORACAT_TEXT_QUOTED = 1,
    ZORACAT_TEXT_JSON = 2,
    ZORACAT_TEXT_MARKUP = 3
} zoracat_text_form;

/* Writes the length bytes at text (NUL bytes included; text may be NULL when
 * length is 0) in form into out, a buffer of size bytes, as snprintf does:
 * at most size - 1 bytes and a terminating NUL when size is above 0 (out may
 * be NULL when size is 0), cut only between whole escapes and characters.
 * Returns the length of the whole result, so that a result of size or more
 * says the text was cut (call again with that length + 1).  Returns 0, with
 * out "", for another form or a NULL text with a length.  A pure function:
 * safe from any thread. */
ZORACAT_API size_t zoracat_escape_text(const char *text, size_t length, zoracat_text_form form, char *out,
                                       size_t size);

/* 1 when the length bytes at text are well-formed UTF-8 throughout (no
 * stray continuation byte, cut or overlong sequence, surrogate or code
 * point beyond U+10FFFF: what ZORACAT_TEXT_JSON writes unchanged), else 0;
 * a NULL text with a length: 0.  Safe from any thread. */
ZORACAT_API int zoracat_is_utf8(const char *text, size_t length);

/* The positions in candidates (count texts; a NULL text is never chosen)
 * of up to max candidates closest to name, written to closest (room for max
 * positions), closest first; returns how many were written.  What "closest:"
 * and "did you mean" suggest: only candidates that look like a typing slip
 * of name (at most a third of its length in edits, letter case aside, at
 * least 1 and at most 3); first one that differs from name only in letter
 * case, then the numbered siblings of name nearest number first (for Kd_490:
 * Kd_488 before Kd_469), then the others by their distance; ties to the one
 * nearer with letter case, then to candidate order.  A candidate equal to
 * name is never chosen, nor a text chosen once already.  Bounded work: a
 * name far longer or shorter than a candidate costs one comparison of
 * lengths.  NULL name or candidates (with count above 0) or closest (with
 * max above 0): 0.  Safe from any thread. */
ZORACAT_API size_t zoracat_closest_names(const char *name, const char *const *candidates, size_t count,
                                         size_t *closest, size_t max);

/* The closest full names to name that a run for sensorId can ask for, as
 * zoracat_closest_names chooses them, among the names zoracat_product_names
 * lists for the sensor and the aliases the sensor sees; where the sensor's
 * names cannot be listed (its band file cannot be read, a sensor ID without
 * a data directory), among the walk's names (numbered pairs as templates,
 * Rrs_<wave>) and those aliases.  Up to max texts into suggestions (room for
 * max pointers), *count how many; the texts belong to the root.  A name the
 * lookup would find is no miss, but is answered all the same (it is never
 * among its own suggestions).
 *   ZORACAT_ERROR_ARGUMENT  root, name, count NULL, or suggestions NULL with
 *                           max above 0
 *   ZORACAT_ERROR_FORMAT    the walk's names are needed and a pair cannot be
 *                           read (as zoracat_get_pair says)
 *   ZORACAT_ERROR_MEMORY */
ZORACAT_API zoracat_status zoracat_product_suggestions(zoracat_root *root, const char *name, int32_t sensorId,
                                                       const char **suggestions, size_t max, size_t *count,
                                                       zoracat_error *error);

/* ---------------------------------------------------------------------
 * What a root holds, as listings show it
 *
 * For clients that list a root (the tool, reports): its files' names, the
 * aliases a sensor sees, the suites a keyword call finds, the wavelength
 * regions, and a record's texts as listings write them.
 * ------------------------------------------------------------------- */

/* The data files of a root, by their place relative to it. */
typedef enum zoracat_data_file {
    ZORACAT_FILE_CATALOGUE = 0,      /* "common/product.xml" */
    ZORACAT_FILE_KEYWORDS = 1,       /* "common/GCMDKeywords.xml" */
    ZORACAT_FILE_SHARED_ALIASES = 2  /* "common/product_alias.json" */
} zoracat_data_file;

/* The place of the file relative to the data root; NULL for another value.
 * The texts live as long as the library. */
ZORACAT_API const char *zoracat_data_file_name(zoracat_data_file file);

/* The flags bit of zoracat_load_bands (and rdsensorinfo) that reads the
 * band file of the eval/ tree. */
#define ZORACAT_BANDS_EVAL 0x20

/* One alias as a sensor sees it. */
typedef struct zoracat_alias {
    const char *alias;     /* the alias name */
    const char *fullName;  /* the catalogue full name it stands for */
    const char *prefix;    /* what a record found through it receives */
    const char *suffix;
    const char *file;      /* the alias file whose entry won, as opened */
} zoracat_alias;

/* One problem the alias loader met in a file it read (and skipped, whole or
 * in part). */
typedef struct zoracat_alias_problem {
    const char *file;      /* the alias file, as opened */
    int32_t line;          /* the entry's line; 0 where the message says its place itself or none applies */
    const char *message;   /* one line: "line 3, column 7: ...", "entry \"chl\": \"prefix\" is missing" */
} zoracat_alias_problem;

/* The aliases sensorId sees, in the byte order of their names: those of
 * the alias files it reads (the shared file, then the sensor directory's
 * and the subsensor directory's, a later file's entry replacing an earlier
 * one of the same name whole); an ID outside the registry reads the shared
 * file only, and -1 none (as findProductInfo in a fresh process).
 * *aliases receives *count entries owned by the root.  Read once per root
 * and sensor; ZORACAT_ERROR_MEMORY only. */
ZORACAT_API zoracat_status zoracat_sensor_aliases(zoracat_root *root, int32_t sensorId,
                                                  const zoracat_alias **aliases, size_t *count,
                                                  zoracat_error *error);

/* The alias files sensorId's aliases were read from (those that exist,
 * pass the read test and could be read), in reading order, into *files
 * (*fileCount texts), and what the loader skipped, in reading order, into
 * *problems (*problemCount entries); all owned by the root.  What was
 * skipped is what it could not use in a file read, and each file that is
 * there but cannot be read (no permission, a directory, a FIFO, too large),
 * which the loader skips as if it were absent: such a file is not among
 * *files, and its one problem (line 0) says
 * "cannot be read (REASON): the alias loader skips it as if it were absent".
 * The statuses of zoracat_sensor_aliases. */
ZORACAT_API zoracat_status zoracat_alias_files(zoracat_root *root, int32_t sensorId, const char *const **files,
                                               size_t *fileCount, const zoracat_alias_problem **problems,
                                               size_t *problemCount, zoracat_error *error);

/* The names of the suites a keyword call can find (named, the first of
 * their name), in file order, with keywords or without; *suites receives
 * *count texts owned by the root.  The statuses of zoracat_keywords but
 * ZORACAT_NOT_FOUND. */
ZORACAT_API zoracat_status zoracat_keyword_suites(zoracat_root *root, const char *const **suites, size_t *count,
                                                  zoracat_error *error);

/* The index-th wavelength region a paramDesignator may name (0-based, in
 * rising order: "uv" 100-400, "visible" 400-725, "nir" 725-1400, "swir"
 * 1400-3000, "emissive" 3000-15000 nm): its name, or NULL past the last,
 * with its bounds in *lowest and *highest (either may be NULL). */
ZORACAT_API const char *zoracat_wavelength_region(size_t index, int32_t *lowest, int32_t *highest);

/* How a record is numbered: 0 unnumbered (paramDesignator "none" or NULL),
 * 1 by wavelength ("wave": the number must be one of the sensor's bands in
 * the region), 2 by any integer (any other designator, "band" or "int").
 * NULL record: 0. */
ZORACAT_API int zoracat_numbering(const productInfo_str *record);

/* Texts of a record as listings write them, into the caller's buffer of
 * size bytes, as snprintf writes (cut to size - 1 bytes, terminated when
 * size is above 0); each returns the length of the whole text (0 and "" for
 * a NULL record or when storage runs out).
 * zoracat_template_name: the full name, a numbered record's number shown
 *   as its designator in angle brackets ("Rrs_<wave>", "Kd_<band>_lee").
 * zoracat_description_template: the description, a numbered record's with
 *   that placeholder in place of the number ("... at <wave> nm").
 * zoracat_field_text: the field of zoracat_record_field(index) as
 *   printProductInfo writes it: a text as it stands ("(null)" for NULL), an
 *   integer in decimal, a real as %g; 0 and "" past the last field. */
ZORACAT_API size_t zoracat_template_name(const productInfo_str *record, char *text, size_t size);
ZORACAT_API size_t zoracat_description_template(const productInfo_str *record, char *text, size_t size);
ZORACAT_API size_t zoracat_field_text(const productInfo_str *record, size_t index, char *text, size_t size);

/* ---------------------------------------------------------------------
 * Checking a data root
 *
 * The check that `zoracat check` prints: every data file of a root read as
 * the library reads it, and every problem found at once, as findings (the
 * file relative to the data root, the line, a severity, a one-line
 * message).  Errors are what makes the process-wide calls end the process
 * or misread data; warnings what the library reads without complaint but
 * can never use (names no reader looks at, entries that earlier ones hide,
 * values that the conventions of the attributes products become do not
 * allow); notes inform.  zoracat(1) lists the findings.
 *
 * The check runs the CF rule of zoracat_cf_variable_of() (zoracat_cf.h)
 * over every pair of the catalogue, and for a numbered pair over every
 * number it can be read with, one read for each run of numbers that meets
 * the same ranges: each problem bit is a warning at the line of the pair's
 * algorithm, once per pair, worded as zoracat_cf_problem_text() words it
 * ("pair \"ndvi\": valid range -1..1 packs to -33333..33333, outside short
 * -32768..32767"), with the numbers it holds for where that is only some of
 * them ("pair \"Rrs_<wave>\" with numbers 600 to 725: ...").  Such a record
 * is read without complaint, so these are warnings, not errors; `zoracat
 * check --strict` fails on them.
 * ------------------------------------------------------------------- */

typedef enum zoracat_severity {
    ZORACAT_SEVERITY_NOTE = 0,
    ZORACAT_SEVERITY_WARNING = 1,
    ZORACAT_SEVERITY_ERROR = 2
} zoracat_severity;

typedef struct zoracat_finding {
    const char *file;            /* relative to the data root: "common/product.xml" */
    int32_t line;                /* 1-based; 0 where no line applies */
    zoracat_severity severity;
    const char *message;         /* one line, no newline; names and values in it quoted and escaped */
    const char *product;   /* the full name (or template, "Rrs_<wave>") of the catalogue pair the finding is about; NULL when it is about no one pair */
    uint32_t cf_problems;  /* for a finding of the CF rule: its ZORACAT_CF_* bit; 0 for every other finding */
} zoracat_finding;
/* product is set for a finding of the catalogue that comes from the pair's
 * own elements: its algorithm element and what it holds (names not read,
 * numbers, ranges, its description, its convention findings), a pair no
 * lookup returns, and every finding of the CF rule, which is about the
 * variable one pair writes.  It is NULL for a finding about a product
 * element shared by all of its pairs (reported once there), and for every
 * finding of another file.  A numbered pair is named by its template, with
 * "<wave>", "<band>" or "<int>" where the number goes; the name lives as
 * long as the finding.  cf_problems holds exactly one bit of zoracat_cf.h's
 * ZORACAT_CF_* (the bit that zoracat_cf_variable_of() sets for that pair's
 * record) or 0; with it a client can place a CF finding beside its pair. */

/* The test of a catalogue's units, which needs a units system the library
 * does not hold (UDUNITS-2 is not thread-safe and keeps process-wide
 * state): parses(units, context) returns 1 when units parse, 0 when they do
 * not, and a negative value when it cannot tell (no unit database: it is
 * then asked no more).  system names the units system in the findings
 * ("UDUNITS-2"; NULL: "the units test's").  Units are asked as the CF
 * attributes write them ("dimensionless" as "1"); "" and "1" stand for 1
 * and are never asked; each text is asked once per check. */
typedef struct zoracat_units_test {
    int (*parses)(const char *units, void *context);
    void *context;
    const char *system;
} zoracat_units_test;

typedef struct zoracat_check zoracat_check; /* the findings of one check, the caller's */

/* Checks the data root dataRoot (as zoracat_open names it; NULL: the value
 * of ZORADATAROOT) and gives its findings in *check, to be released with
 * zoracat_check_free().  units may be NULL: the findings then say once (a
 * note on the catalogue) that units were not checked.  The units test is
 * called on the calling thread only, during this call.  Files that are
 * absent are no problem where the library skips them; files are read as the
 * library reads them (regular files only, bounded in size, never blocking).
 * The call never prints or ends the process and keeps no state: calls may
 * run at once from any number of threads (each units test then being the
 * caller's to make safe).
 *   ZORACAT_OK              the root was checked (whatever its findings)
 *   ZORACAT_ERROR_ARGUMENT  dataRoot "", or NULL with ZORADATAROOT unset or
 *                           empty; check NULL
 *   ZORACAT_ERROR_FILE      dataRoot is not a directory (path: dataRoot)
 *   ZORACAT_ERROR_MEMORY */
ZORACAT_API zoracat_status zoracat_check_root(const char *dataRoot, const zoracat_units_test *units,
                                              zoracat_check **check, zoracat_error *error);

/* The number of findings, and the index-th of them (0-based; NULL past the
 * last), in report order: the files in a fixed order (the catalogue, the
 * shared alias file, the keyword file, each sensor's alias files, then the
 * band files in the order met), each file's findings by line.  The finding
 * and its texts live until zoracat_check_free().  NULL check: 0, NULL. */
ZORACAT_API size_t zoracat_check_count(const zoracat_check *check);
ZORACAT_API const zoracat_finding *zoracat_check_finding(const zoracat_check *check, size_t index);

/* How many findings are errors and warnings, and how many data files were
 * read (any pointer may be NULL; a NULL check gives zeros). */
ZORACAT_API void zoracat_check_totals(const zoracat_check *check, size_t *errors, size_t *warnings,
                                      size_t *filesChecked);

/* The index-th data file the check read (0-based, in the order read,
 * relative to the data root: "common/product.xml"), NULL past the last;
 * there are filesChecked of them (zoracat_check_totals).  A file that is
 * absent or cannot be read is not among them (a finding says so).  The
 * text lives until zoracat_check_free().  NULL check: NULL. */
ZORACAT_API const char *zoracat_check_file(const zoracat_check *check, size_t index);

/* Releases the findings.  NULL is harmless. */
ZORACAT_API void zoracat_check_free(zoracat_check *check);

/* ---------------------------------------------------------------------
 * The product record
 *
 * One product/algorithm pair of the catalogue.  Each text field is NULL or
 * a heap string that the record owns alone (released with free() by the
 * record operations).  Callers may read every field directly; to change a
 * text field, free() the old string and store a malloc'ed one.
 * The defaults are those that clearProductInfo() sets.
 * ------------------------------------------------------------------- */
struct productInfo_str {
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
    double validMin;        /* -3.4028234663852886e38: physical, in units */
    double validMax;        /* 3.4028234663852886e38: physical, in units  */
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
};

/* Storage exhaustion.  Every text that the record operations (and the
 * process-wide catalogue reads) store is a fresh heap copy.  When a copy
 * cannot be allocated the process ends with exit status 1 after a message
 * on standard error (zoracat-data(5), "Storage"), so a record never holds
 * NULL where a text was meant.  The handle calls that fill a record report
 * ZORACAT_ERROR_MEMORY instead. */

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
 * literal ""), so a heap "" stored there stays the caller's to free.  An
 * empty description that this library copied into a record (by this call,
 * a lookup, a walk, zoracat_find_product ...) is the exception: the library
 * remembers it and releases it here, so that one record reused for every
 * call loses nothing.  Copying a record onto itself (dest == src) changes nothing, and so does
 * a NULL dest or src.  (The sixth operation, copyProductInfoHeader, is
 * C++ only: below.) */
ZORACAT_API void copyProductInfo(productInfo_str *dest, const productInfo_str *src);

/* The record's fields described, for a binding or a tool that shows or
 * converts every field without a list of its own: name (the member's name,
 * which is also the catalogue's and printProductInfo's), kind, and the
 * member's offset in the struct (offsetof(productInfo_str, member)). */
typedef enum zoracat_field_kind {
    ZORACAT_FIELD_TEXT = 1,     /* char *: NULL or a text the record owns */
    ZORACAT_FIELD_INTEGER = 2,  /* int32_t */
    ZORACAT_FIELD_REAL = 3      /* double */
} zoracat_field_kind;
typedef struct zoracat_field {
    const char *name;
    zoracat_field_kind kind;
    size_t offset;
} zoracat_field;

/* The index-th field of productInfo_str (0-based, in the order of the
 * struct: "description" first, "titleFormat" last, 29 in all), NULL past
 * the last.  The descriptors live as long as the library and are safe from
 * any thread. */
ZORACAT_API const zoracat_field *zoracat_record_field(size_t index);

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

#ifdef __cplusplus
} /* extern "C" */

/* Copies the header (productName, paramDesignator, paramWaveMin,
 * paramWaveMax) of src into dest: dest's old texts released, fresh copies
 * (NULL for NULL) stored; nothing else changes.  dest == src, a NULL dest
 * and a NULL src change nothing.  A C++ export (its name encodes its
 * parameter types). */
ZORACAT_API void copyProductInfoHeader(productInfo_str *dest, const productInfo_str *src);
#endif /* __cplusplus */

#endif /* ZORACAT_ROOT_H */
