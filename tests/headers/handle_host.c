/* A host of the data-root handle interface, built in each language level
 * the headers promise (so it is written in the C that C89 and C++98
 * share): against zoracat.h, and with ZORACAT_ROOT_ONLY against
 * zoracat_root.h alone, which must be enough for it.
 *   handle_host DATAROOT      exit status 0 when every answer is the expected one */
#ifdef ZORACAT_ROOT_ONLY
#include "zoracat_root.h"
#if defined(ZORACAT_PROCESS_H) || defined(ZORACAT_HPP)
#error "zoracat_root.h includes another part of the interface"
#endif
#else
#include "zoracat.h"
#endif

#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
    zoracat_error error;
    zoracat_root *root;
    productInfo_str *record;
    const zoracat_bands *bands = NULL;
    const void *wavelengths = NULL;
    int32_t length = 0;
    const char *keywords = NULL;
    char name[512];
    size_t pairs = 0;
    int32_t seawifs = sensorName2SensorId("SeaWiFS");
    int failures = 0;

    if (argc != 2)
        return 2;
    if (strcmp(zoracatVersion(), ZORACAT_VERSION_STRING) != 0)
        failures++;
    root = zoracat_open(argv[1], &error);
    if (root == NULL) {
        fprintf(stderr, "handle_host: %s\n", error.message);
        return 1;
    }
    record = allocateProductInfo();
    if (zoracat_find_product(root, "chlorophyll", seawifs, record, &error) != ZORACAT_OK ||
        zoracat_full_name(record, name, sizeof name) != strlen("chlorophyll") || strcmp(record->productName, "chlor_a") != 0)
        failures++;
    if (zoracat_find_product(root, "no_such_product", seawifs, record, &error) != ZORACAT_NOT_FOUND)
        failures++;
    if (zoracat_pair_count(root, &pairs, &error) != ZORACAT_OK || pairs == 0 ||
        zoracat_get_pair(root, pairs, record, &error) != ZORACAT_NOT_FOUND)
        failures++;
    if (zoracat_load_bands(root, seawifs, 0, &bands, &error) != ZORACAT_OK ||
        zoracat_bands_array(bands, "iwave", &wavelengths, &length, &error) != ZORACAT_OK || length < 2 ||
        ((const int32_t *)wavelengths)[1] != 443 || zoracat_bands_count(bands, "Nbands") < 1)
        failures++;
    if (zoracat_keywords(root, "OC", &keywords, &error) != ZORACAT_OK || strstr(keywords, "OCEAN COLOR") == NULL)
        failures++;
    freeProductInfo(record);
    zoracat_close(root);
    if (failures != 0)
        fprintf(stderr, "handle_host: %d wrong answers\n", failures);
    return failures == 0 ? 0 : 1;
}
