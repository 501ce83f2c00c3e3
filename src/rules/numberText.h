// Numbers written in the data files, read the same way in every locale.
//
// The files write numbers with a "." decimal point, whatever the locale of
// the host program that reads them: a host that calls setlocale(LC_ALL, "")
// under a decimal-comma locale must still read "2e-06" as 2e-06 and "0.1" as
// 0.1.  These give exactly what strtod, strtol and strtoll give in the "C"
// locale (leading blanks skipped, signs, exponents, "inf", "nan",
// hexadecimal forms, the leading number of a longer text, 0 when there is
// none), with the same end pointer and errno, in any locale and from any
// thread.
#pragma once

namespace zoracat {

// The blanks of the "C" locale (what isspace gives there): space, tab, line
// feed, vertical tab, form feed, carriage return.
inline bool isCLocaleSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// strtod(text, end) as in the "C" locale.
double cLocaleStrtod(const char *text, char **end);

// strtol(text, end, base) as in the "C" locale.
long cLocaleStrtol(const char *text, char **end, int base);

// strtoll(text, end, base) as in the "C" locale.
long long cLocaleStrtoll(const char *text, char **end, int base);

} // namespace zoracat
