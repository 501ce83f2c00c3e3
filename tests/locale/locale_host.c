/* A host program that reads every number of a data root after
 * setlocale(LC_ALL, ""), and prints each field and array exactly (reals as
 * their bits, so that the output itself does not depend on the locale).
 * Run once in the "C" locale and once in a decimal-comma locale, its two
 * outputs must be equal.
 *   locale_host [--expect-decimal-comma]      (ZORADATAROOT: the data root) */
#include "zoracat.h"

#include <locale.h>
#include <stdio.h>
#include <string.h>

static void printReal(const char *name, double value) {
    unsigned long long bits;
    memcpy(&bits, &value, sizeof bits);
    printf("%s=%016llx\n", name, bits);
}

static void printText(const char *name, const char *text) { printf("%s=%s\n", name, text ? text : "(null)"); }

static void printRecord(const productInfo_str *info) {
    printText("fullName", getProductNameFull((productInfo_str *)info));
    printText("description", info->description);
    printText("paramDesignator", info->paramDesignator);
    printf("paramWave=%d %d\ncat_ix=%d\nprod_ix=%d\nrank=%d\n", info->paramWaveMin, info->paramWaveMax, info->cat_ix,
           info->prod_ix, info->rank);
    printReal("fillValue", info->fillValue);
    printReal("validMin", info->validMin);
    printReal("validMax", info->validMax);
    printReal("displayMin", info->displayMin);
    printReal("displayMax", info->displayMax);
    printReal("scaleFactor", info->scaleFactor);
    printReal("addOffset", info->addOffset);
}

int main(int argc, char **argv) {
    if (setlocale(LC_ALL, "") == NULL) {
        fprintf(stderr, "locale_host: the locale of the environment cannot be set\n");
        return 2;
    }
    if (argc > 1 && strcmp(argv[1], "--expect-decimal-comma") == 0 &&
        strcmp(localeconv()->decimal_point, ",") != 0) {
        fprintf(stderr, "locale_host: the locale's decimal point is \"%s\", not \",\"\n",
                localeconv()->decimal_point);
        return 2;
    }

    productInfo_str *info = allocateProductInfo();
    getFirstProductInfo(info);
    do
        printRecord(info);
    while (getNextProductInfo(info));
    if (!findProductInfo("Rrs_443", 0, info)) {
        fprintf(stderr, "locale_host: Rrs_443 not found\n");
        return 1;
    }
    printRecord(info);
    freeProductInfo(info);

    /* Every array the library gives by name; int32_t and float elements
     * alike are printed as their 32 bits, so a difference cannot hide. */
    int32_t bands = rdsensorinfo(0, 0, "Nbands", NULL) + rdsensorinfo(0, 0, "NbandsIR", NULL);
    printf("bands=%d visible=%d\n", bands, rdsensorinfo(0, 0, "NbandsVIS", NULL));
    const char *name;
    for (size_t i = 0; (name = zoracat_bands_array_name(i)) != NULL; i++) {
        void *array = NULL;
        rdsensorinfo(0, 0, name, &array);
        printf("%s=", name);
        for (int32_t band = 0; band < bands; band++) {
            uint32_t bits;
            memcpy(&bits, (const char *)array + 4 * (size_t)band, sizeof bits);
            printf(" %08x", (unsigned int)bits);
        }
        printf("\n");
    }
    return 0;
}
