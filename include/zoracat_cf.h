/*
 * zoracat_cf.h: a product record as a NetCDF variable that follows the CF
 * conventions.  Part of the public interface of libzoracat (zoracat.h
 * includes it; it may also be included alone, with zoracat_root.h).
 *
 * A processing program stores each product it makes as a variable of a
 * NetCDF-4 file.  zoracat_cf_variable_of() turns a filled product record
 * (from findProductInfo(), zoracat_find_product() or a walk) into that
 * variable's type and the list of attributes a writer puts on it, each
 * already in the type it must have, so that a C host writes them with one
 * short loop of libnetcdf calls:
 *
 *     zoracat_cf_variable *v;
 *     if (zoracat_cf_variable_of(record, &v, &error) != ZORACAT_OK) ...
 *     nc_def_var(ncid, name, v->type, 2, dims, &varid);
 *     for (size_t i = 0; i < v->attribute_count; i++) {
 *         const zoracat_cf_attribute *a = &v->attributes[i];
 *         if (a->type == NC_CHAR)
 *             nc_put_att_text(ncid, varid, a->name, a->count, a->text);
 *         else
 *             nc_put_att_double(ncid, varid, a->name, a->type, a->count, a->values);
 *     }
 *     zoracat_cf_variable_free(v);
 *
 * This header does not include netcdf.h: the type codes below are the
 * numbers of NetCDF's nc_type (NC_BYTE 1 ... NC_UINT64 11) and may be
 * passed to libnetcdf as they are.
 *
 * The catalogue's validMin and validMax are physical values, in the record's
 * own units (those of the unpacked data); scaleFactor and addOffset unpack a
 * stored value s as s * scaleFactor + addOffset.  The CF attributes give the
 * valid range in stored units, as readers compare it with the stored values.
 *
 * The attributes, in the order a writer writes them, each only where the
 * record says something:
 *   _FillValue     fillValue, in the variable's type (stored units)
 *   long_name      description
 *   standard_name  standardName
 *   units          units; "dimensionless" is written "1"
 *   scale_factor   scaleFactor, unless it is 1
 *   add_offset     addOffset, unless it is 0
 *   valid_min      validMin packed into the variable's type, unless unset
 *   valid_max      validMax likewise
 *   flag_values or flag_masks, flag_meanings   from flag_values, flag_meanings
 *   references     reference
 *   comment        comment
 * A text attribute is left out when the record's text is NULL or empty.  The
 * display range, displayScale and palette are no CF attributes and never
 * appear.
 *
 * Choices made here:
 *   - Packing type.  scale_factor and add_offset are of type float on a
 *     variable of a whole-number type (byte ... uint64) or float, and of
 *     type double on a double variable: always the variable's own type or
 *     float over integers, as CF requires.  Their values are the record's
 *     rounded to that type, and a scale or offset is left out when that
 *     rounded value is 1 (0): what a reader sees.
 *   - Packed range.  A side of the valid range is unset when validMin is
 *     at or below -FLT_MAX (validMax at or above FLT_MAX), the record's
 *     defaults; it is then left out.  A set side is packed with the
 *     attributes' own scale and offset, (v - add_offset) / scale_factor,
 *     and rounded to the nearest value of the type (halves away from zero
 *     for whole numbers), so that a physical value at the bound packs to the
 *     stored bound as a writer rounds it.  With a negative scale the two
 *     sides swap.
 *   - Flags.  flag_values and flag_masks are blank- or comma-separated
 *     numbers; they become flag_masks when the variable's type is a whole
 *     number type and every value is a power of two (1, 2, 4, ...) and no
 *     two are equal, flag_values otherwise.  flag_meanings is the meanings'
 *     words joined by single blanks.  A word of flag_values that is no
 *     number is left out (and is a ZORACAT_CF_FLAG_NOT_STORABLE problem).
 *   - Clamping.  A value the type cannot hold (a fill value, a packed
 *     bound, a flag value) is still given, rounded and clamped to the type,
 *     with its problem bit set; a NaN that a whole-number type cannot hold
 *     is left out instead.  A scale of 0 (or one that is not finite) packs
 *     nothing: the valid range is then left out.
 *
 * Threads: the calls keep no state and may be made from any thread; a
 * variable belongs to its caller.
 */
#ifndef ZORACAT_CF_H
#define ZORACAT_CF_H

/* The record, zoracat_status and zoracat_error. */
#include "zoracat_root.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* NetCDF type codes (the values of nc_type). */
#define ZORACAT_CF_TYPE_BYTE 1
#define ZORACAT_CF_TYPE_CHAR 2 /* a text attribute */
#define ZORACAT_CF_TYPE_SHORT 3
#define ZORACAT_CF_TYPE_INT 4
#define ZORACAT_CF_TYPE_FLOAT 5
#define ZORACAT_CF_TYPE_DOUBLE 6
#define ZORACAT_CF_TYPE_UBYTE 7
#define ZORACAT_CF_TYPE_USHORT 8
#define ZORACAT_CF_TYPE_UINT 9
#define ZORACAT_CF_TYPE_INT64 10
#define ZORACAT_CF_TYPE_UINT64 11

/* Problem bits: what a record cannot say right.  The attributes are given
 * all the same (clamped to the type where they must be), so that a writer
 * can decide; each bit says where the record is wrong.
 *   RANGE_NOT_STORABLE  a side of the valid range, once packed, lies outside
 *                       the variable's type (or is NaN)
 *   FILL_NOT_STORABLE   the type cannot hold the fill value (outside its
 *                       range, or no whole number for a whole-number type)
 *   FILL_IN_RANGE       the fill value lies inside the valid range, both of
 *                       whose sides are set (compared in stored units), so
 *                       that data equal to it read back as missing; an unset
 *                       side is no bound, so the usual float fill -32767
 *                       without a range is no problem
 *   FLAG_NOT_STORABLE   a flag value is no number, or one the type cannot hold
 *   FLAG_COUNT_MISMATCH flag values and flag meanings of different counts
 *   SCALE_ZERO          the scale factor is 0 (or not finite)               */
#define ZORACAT_CF_RANGE_NOT_STORABLE 0x01u
#define ZORACAT_CF_FILL_NOT_STORABLE 0x02u
#define ZORACAT_CF_FILL_IN_RANGE 0x04u
#define ZORACAT_CF_FLAG_NOT_STORABLE 0x08u
#define ZORACAT_CF_FLAG_COUNT_MISMATCH 0x10u
#define ZORACAT_CF_SCALE_ZERO 0x20u

typedef struct zoracat_cf_attribute {
    const char *name;     /* "_FillValue", "scale_factor", "valid_min", "units", ... */
    int32_t type;         /* a NetCDF type code (ZORACAT_CF_TYPE_*); 2 for a text */
    size_t count;         /* the number of values, or the text's length in bytes */
    const double *values; /* count numbers, each exactly representable in type; NULL for a text */
    const char *text;     /* the text for type 2 (zero-terminated), else NULL */
} zoracat_cf_attribute;

typedef struct zoracat_cf_variable {
    int32_t type;                           /* the variable's NetCDF type, from dataType */
    size_t attribute_count;
    const zoracat_cf_attribute *attributes; /* in the order a writer writes them */
    uint32_t problems;                      /* ZORACAT_CF_* bits: what this record cannot say right */
} zoracat_cf_variable;

/* The CF variable of record, a filled record from either interface, into
 * *variable (a new variable, released with zoracat_cf_variable_free(); every
 * pointer in it lives as long as it does).  *variable is set on success only.
 *   ZORACAT_OK              *variable set; its problems may be non-zero
 *   ZORACAT_ERROR_FORMAT    dataType is none of byte, ubyte, short, ushort,
 *                           int, uint, int64, uint64, float, double (the
 *                           message names it)
 *   ZORACAT_ERROR_ARGUMENT  record or variable NULL; a numbered pair read
 *                           without a number (paramDesignator not "none" and
 *                           prod_ix -1, as the walk delivers it): a variable
 *                           is always a product with its number
 *   ZORACAT_ERROR_MEMORY    the variable cannot be allocated
 * The record is only read; error as for the handle interface (filled on
 * failure only; path "" and line 0). */
ZORACAT_API zoracat_status zoracat_cf_variable_of(const productInfo_str *record, zoracat_cf_variable **variable,
                                                  zoracat_error *error);

/* Releases a variable of zoracat_cf_variable_of().  NULL is harmless. */
ZORACAT_API void zoracat_cf_variable_free(zoracat_cf_variable *variable);

/* The problem that one bit of variable->problems stands for, worded with the
 * record's numbers, e.g. "valid range -1..1 packs to -33333..33333, outside
 * short -32768..32767"; NULL when that bit is not set (or bit is not exactly
 * one bit).  Owned by the variable. */
ZORACAT_API const char *zoracat_cf_problem_text(const zoracat_cf_variable *variable, uint32_t bit);

/* The name of one problem bit: "range_not_storable", "fill_not_storable",
 * "fill_in_range", "flag_not_storable", "flag_count_mismatch",
 * "scale_zero"; NULL for anything but exactly one of the bits above.  Lives
 * as long as the library. */
ZORACAT_API const char *zoracat_cf_problem_name(uint32_t bit);

/* The name of a NetCDF type code as CDL and the catalogue write it ("byte",
 * "char", "short", "int", "float", "double", "ubyte", "ushort", "uint",
 * "int64", "uint64"); NULL for another code.  Lives as long as the library. */
ZORACAT_API const char *zoracat_cf_type_name(int32_t type);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZORACAT_CF_H */
