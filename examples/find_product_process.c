/*
 * find_product_process: the same lookup as find_product, through the
 * process-wide calls: the data root comes from ZORADATAROOT, and the
 * library ends the process (after its own message) over a broken catalogue.
 *
 *     ZORADATAROOT=data/sample build/examples/find_product_process Rrs_443 MODISA
 *
 * Exit status: 0 when found; 1 when the name is no product of the sensor
 * (or when the library ends the process); 2 for a usage error.
 */
#include <stdio.h>
#include <stdlib.h>

#include <zoracat.h>

int main(int argc, char **argv) {
    if (argc != 3 || getenv("ZORADATAROOT") == NULL) {
        fprintf(stderr, "usage: ZORADATAROOT=DATA_ROOT find_product_process NAME SENSOR\n");
        return 2;
    }
    int32_t sensorId = sensorName2SensorId(argv[2]);
    if (sensorId < 0) {
        fprintf(stderr, "find_product_process: no sensor %s\n", argv[2]);
        return 2;
    }

    productInfo_str *record = allocateProductInfo();
    int found = findProductInfo(argv[1], sensorId, record);
    if (found)
        printf("%s (%s): %s\n", getProductNameFull(record), record->units, record->description);
    else
        fprintf(stderr, "find_product_process: no product %s for %s\n", argv[1], argv[2]);
    freeProductInfo(record);
    return found ? 0 : 1;
}
