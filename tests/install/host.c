/* A host program as a user writes it, built against an installed zoracat:
 * checks that header and library match, asks the registry, and walks the
 * catalogue of the data root named by its argument (it sets ZORADATAROOT
 * itself, so that it runs with an empty environment).  It calls zoracat
 * functions only, none of tamrix: linked with --as-needed it records no
 * NEEDED libtamrix, and libzoracat must find libtamrix on its own. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zoracat.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: host DATAROOT\n");
        return 2;
    }
    if (strcmp(zoracatVersion(), ZORACAT_VERSION_STRING) != 0) {
        fprintf(stderr, "header %s, library %s\n", ZORACAT_VERSION_STRING, zoracatVersion());
        return 1;
    }
    if (sensorName2SensorId("modisa") != 7 || strcmp(sensorId2SensorDir(7), "modis") != 0) {
        fprintf(stderr, "the registry answers wrongly\n");
        return 1;
    }
    setenv("ZORADATAROOT", argv[1], 1);
    productInfo_str *record = allocateProductInfo();
    int pairs = 0;
    getFirstProductInfo(record);
    do
        pairs++;
    while (getNextProductInfo(record));
    freeProductInfo(record);
    printf("zoracat %s: %d product/algorithm pairs\n", zoracatVersion(), pairs);
    return pairs > 0 ? 0 : 1;
}
