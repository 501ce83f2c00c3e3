// A product record as a NetCDF variable that follows the CF conventions: its
// type, and the attributes a writer puts on it (fill value, packing, valid
// range in stored units, units, names, flags, texts), with what the record
// cannot say right worded as findings with their numbers.  A pure function of
// the record: no root, no file, no state, any thread.  The C call
// (zoracat_cf_variable_of, zoracat_cf.h) hands this out; the data-root check
// can run it over every pair and every range of the catalogue.
#pragma once

#include "zoracat.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoracat {

// ---- storage types ------------------------------------------------------

// A value of the catalogue's type element, with its NetCDF type code and the
// values it holds: [lowest, limit) for whole-number types; every finite value
// up to limit in magnitude (and the non-finite ones) for floating types.
struct StorageType {
    const char *name;   // "byte" ... "double", also the type's CDL name
    int32_t netcdfType; // nc_type: ZORACAT_CF_TYPE_*
    bool whole;
    double lowest;
    double limit;       // whole: the first value too large; floating: the largest finite value
    const char *values; // the values, as a finding names them
};

inline constexpr std::array<StorageType, 10> storageTypes = {{
    {"byte", ZORACAT_CF_TYPE_BYTE, true, -128.0, 128.0, "-128..127"},
    {"ubyte", ZORACAT_CF_TYPE_UBYTE, true, 0.0, 256.0, "0..255"},
    {"short", ZORACAT_CF_TYPE_SHORT, true, -32768.0, 32768.0, "-32768..32767"},
    {"ushort", ZORACAT_CF_TYPE_USHORT, true, 0.0, 65536.0, "0..65535"},
    {"int", ZORACAT_CF_TYPE_INT, true, -2147483648.0, 2147483648.0, "-2147483648..2147483647"},
    {"uint", ZORACAT_CF_TYPE_UINT, true, 0.0, 4294967296.0, "0..4294967295"},
    {"int64", ZORACAT_CF_TYPE_INT64, true, -9223372036854775808.0, 9223372036854775808.0,
     "-9223372036854775808..9223372036854775807"},
    {"uint64", ZORACAT_CF_TYPE_UINT64, true, 0.0, 18446744073709551616.0, "0..18446744073709551615"},
    {"float", ZORACAT_CF_TYPE_FLOAT, false, -3.4028234663852886e38, 3.4028234663852886e38,
     "-3.4028235e+38..3.4028235e+38"},
    {"double", ZORACAT_CF_TYPE_DOUBLE, false, -1.7976931348623157e308, 1.7976931348623157e308,
     "-1.7976931348623157e+308..1.7976931348623157e+308"},
}};

// The storage type of that name (exactly, case included), or nullptr.
const StorageType *storageTypeNamed(std::string_view name);

// The storage type of a NetCDF type code, or nullptr (also for a text's 2).
const StorageType *storageTypeOfCode(int32_t netcdfType);

// Whether type holds value exactly: a whole number in range for a whole
// type; for a floating type any value not beyond its largest finite one
// (non-finite values included; double values are taken at the nearest float).
bool typeHolds(const StorageType &type, double value);

// value as type stores it: rounded to the nearest whole number (halves away
// from zero) and clamped to the type for a whole type, clamped and rounded to
// the nearest float for float; NaN stays NaN.
double storedIn(const StorageType &type, double value);

// The units attribute of a record's units: the same text, but
// "dimensionless" (no UDUNITS-2 unit) is written "1", as CF writes it.
std::string_view cfUnits(std::string_view units);

// The words of a flag_values text (numbers between blanks or commas) and of
// a flag_meanings text (between blanks); NULL has none.
std::vector<std::string> flagValueWords(const char *flagValues);
std::vector<std::string> flagMeaningWords(const char *flagMeanings);

// ---- the variable -----------------------------------------------------------

// One attribute: numbers of a NetCDF type, or a text (type 2).
struct CfAttribute {
    std::string name;
    int32_t type;
    std::vector<double> values; // each held exactly by type; empty for a text
    std::string text;
};

// What a record cannot say right, one kind per ZORACAT_CF_* bit.
struct CfProblem {
    uint32_t bit;
    std::string finding; // "valid range -1..1 packs to -33333..33333, outside short -32768..32767"
};

struct CfVariable {
    const StorageType *type = nullptr;
    std::vector<CfAttribute> attributes; // in the order a writer writes them
    std::vector<CfProblem> problems;     // in bit order, at most one per bit
    uint32_t problemBits() const;
};

// The variable of a filled record, or nothing when its dataType is no storage
// type (then *unknownType, when given, is the finding that says so).  The
// number is not looked at: a numbered record read without one gives its
// variable too (zoracat_cf_variable_of refuses it; a check need not).
std::optional<CfVariable> cfVariableOf(const productInfo_str &record, std::string *unknownType = nullptr);

// Whether the record is a numbered pair read without a number (prod_ix -1),
// as the walk delivers it: not a product a file holds.
bool lacksNumber(const productInfo_str &record);

// The name of one problem bit ("range_not_storable", ...), or nullptr for
// anything but exactly one known bit.
const char *cfProblemName(uint32_t bit);

// The floating type that scale_factor and add_offset have on a variable of
// type: the variable's own for float and double, float for whole types.
const StorageType &packingType(const StorageType &type);

// The shortest decimal text that reads back as value (locale-free); "nan",
// "inf", "-inf" for the non-finite.
std::string shortestNumber(double value);

} // namespace zoracat
