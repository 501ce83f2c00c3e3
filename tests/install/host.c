/* A host program as a user writes it, built against the installed package:
 * checks that header and library match, asks the registry, and walks the
 * catalogue of the data root it is given (the installed sample root). */
#include <stdio.h>
#include <string.h>
#include <zoracat.h>
#include <tamrix.h>

int main(void) {
    if (strcmp(zoracatVersion(), ZORACAT_VERSION_STRING) != 0) {
        fprintf(stderr, "header %s, library %s\n", ZORACAT_VERSION_STRING, zoracatVersion());
        return 1;
    }
    if (sensorName2SensorId("modisa") != 7 || strcmp(sensorId2SensorDir(7), "modis") != 0) {
        fprintf(stderr, "the registry answers wrongly\n");
        return 1;
    }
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
