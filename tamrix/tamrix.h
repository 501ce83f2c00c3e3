/*
 * tamrix.h: the companion utility layer of libzoracat.
 *
 * A small C library of helpers that zoracat and its host programs share:
 * checked allocation, blank trimming, integer validation, environment
 * expansion of file names and the process-wide verbosity switch.
 */
#ifndef TAMRIX_H
#define TAMRIX_H

#include <stddef.h>

/* tamrix is released with zoracat, under its version. */
#include "zoracat_version.h"
#define TAMRIX_VERSION_STRING ZORACAT_VERSION_STRING

#if defined(_WIN32)
#define TAMRIX_API
#else
#define TAMRIX_API __attribute__((visibility("default")))
#endif

/* Size of the path buffers that parse_file_name() fills, terminating zero
 * included. */
#define TAMRIX_PATH_MAX 4096

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero asks for informational output.  Initially 0 (quiet): a library
 * prints nothing unasked. */
TAMRIX_API extern int want_verbose;

/* A zero-filled block of at least size bytes (a size of 0 gets a 1-byte
 * block), to be released with free().  Never returns NULL: when the memory
 * cannot be had it prints
 *     -E- allocateMemory: cannot allocate SIZE bytes for LABEL
 * on standard error and ends the process with exit status 1.  label may be
 * NULL. */
TAMRIX_API void *allocateMemory(size_t size, const char *label);

/* Blanks are the ASCII white-space characters: space, horizontal tab, line
 * feed, vertical tab, form feed and carriage return (whatever the locale). */

/* Removes leading and trailing blanks from text in place (the text moves to
 * the start of its buffer) and returns text.  NULL is returned unchanged. */
TAMRIX_API char *trimBlanks(char *text);

/* A new heap copy of text without its leading and trailing blanks, to be
 * released with free(); text is not changed.  Never NULL: NULL text gives an
 * empty copy, and exhaustion ends the process as allocateMemory() does. */
TAMRIX_API char *trimBlanksDup(const char *text);

/* Non-zero when the whole of text is a decimal integer in the signed 32-bit
 * range: an optional "+" or "-" followed by one or more digits 0-9, and
 * nothing else (no blanks).  Leading zeros are allowed ("007").  NULL, the
 * empty text and anything else give 0. */
TAMRIX_API int isValidInt(const char *text);

/* Copies name into out (a buffer of TAMRIX_PATH_MAX bytes), expanding a
 * leading environment reference "$NAME" or "${NAME}" (NAME made of letters,
 * digits and "_") into the variable's value.  Only a reference at the very
 * start is expanded; the rest is copied unchanged.
 * Returns 0 on success.  Returns -1, leaving out as the empty text, when the
 * variable is not defined, when "${" has no closing "}", when name is NULL,
 * or when the result would not fit in TAMRIX_PATH_MAX bytes: an empty path
 * opens nothing, where a cut or half-expanded path could name another file. */
TAMRIX_API int parse_file_name(const char *name, char *out);

#ifdef __cplusplus
}
#endif

#endif /* TAMRIX_H */
