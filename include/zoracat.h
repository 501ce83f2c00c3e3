/*
 * zoracat.h: the whole public interface of libzoracat, in one include.
 *
 * libzoracat tells satellite remote-sensing processing programs which
 * geophysical data products they can produce (an XML product catalogue and
 * JSON product aliases) and which sensors they process (a compiled-in sensor
 * registry, per-sensor band characteristics files and metadata keyword
 * suites).  The interface comes in parts, each a manual of its own, read in
 * this order:
 *     zoracat_root.h     the data-root handle interface (zoracat_open ...):
 *                        for threads, services and language bindings; it
 *                        never prints and never ends the process.  With it
 *                        the product record and its operations, and the
 *                        sensor registry.  A C host that uses only handles
 *                        includes it alone.
 *     zoracat_process.h  the process-wide calls (findProductInfo,
 *                        rdsensorinfo, getGCMDKeywords, ...), with their
 *                        messages and the failures that end the process.
 *     zoracat_cf.h       a found record as a NetCDF variable that follows
 *                        the CF conventions: its type and attributes
 *                        (zoracat_cf_variable_of), for hosts that write
 *                        product files.
 *     zoracat.hpp        the C++ steps: the catalogue reading steps, the
 *                        alias functions and the standard-string overloads
 *                        (included here only when compiling C++).
 * The data files (the catalogue, the alias files, the band characteristics
 * files, the keyword file) and the messages of the process-wide calls are
 * described in the manual page zoracat-data(5).  Anything not declared in
 * these headers is not part of the interface.
 *
 * Version: the macros ZORACAT_VERSION_MAJOR, _MINOR, _PATCH (integers) and
 * ZORACAT_VERSION_STRING ("MAJOR.MINOR.PATCH") give the version of these
 * headers, zoracatVersion() that of the library loaded.
 *
 * Building a host: see zoracat_root.h (pkg-config zoracat, or the CMake
 * package's zoracat::zoracat).
 */
#ifndef ZORACAT_H
#define ZORACAT_H

/* The version macros, generated when zoracat is configured and installed
 * beside this header. */
#include "zoracat_version.h"

#include "zoracat_root.h"
#include "zoracat_process.h"
#include "zoracat_cf.h"
#ifdef __cplusplus
#include "zoracat.hpp"
#endif

#endif /* ZORACAT_H */
