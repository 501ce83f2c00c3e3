// Numbers in the "C" locale whatever the process's locale (see numberText.h).
#include "rules/numberText.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

namespace zoracat {

namespace {

// The "C" locale, made once (a function-local static is made once even when
// threads race to it) and kept for the life of the process.  Making it can
// only fail for want of memory; the conversions then fall back to the
// process's locale rather than fail.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

} // namespace

double cLocaleStrtod(const char *text, char **end) {
    locale_t locale = cLocale();
    return locale != static_cast<locale_t>(0) ? strtod_l(text, end, locale) : std::strtod(text, end);
}

long cLocaleStrtol(const char *text, char **end, int base) {
    locale_t locale = cLocale();
    return locale != static_cast<locale_t>(0) ? strtol_l(text, end, base, locale) : std::strtol(text, end, base);
}

long long cLocaleStrtoll(const char *text, char **end, int base) {
    locale_t locale = cLocale();
    return locale != static_cast<locale_t>(0) ? strtoll_l(text, end, base, locale)
                                              : std::strtoll(text, end, base);
}

} // namespace zoracat
