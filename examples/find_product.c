/*
 * find_product: looks one product up for one sensor through the data-root
 * handle interface and prints its full name, units and description.
 *
 *     build/examples/find_product data/sample Rrs_443 MODISA
 *
 * Exit status: 0 when found; 1 when the root cannot be opened or the name
 * is no product of the sensor (the reason on standard error); 2 for a usage
 * error.
 */
#include <stdio.h>

#include <zoracat_root.h> /* all a host of handles needs */

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: find_product DATA_ROOT NAME SENSOR\n");
        return 2;
    }
    int32_t sensorId = sensorName2SensorId(argv[3]);
    if (sensorId < 0) {
        fprintf(stderr, "find_product: no sensor %s\n", argv[3]);
        return 2;
    }

    zoracat_error error;
    char line[2048];
    zoracat_root *root = zoracat_open(argv[1], &error); /* NULL: ZORADATAROOT */
    if (root == NULL) {
        zoracat_error_text(&error, line, sizeof line); /* "PATH:LINE: MESSAGE" */
        fprintf(stderr, "find_product: %s\n", line);
        return 1;
    }
    int status = 0;
    productInfo_str *record = allocateProductInfo();
    if (zoracat_find_product(root, argv[2], sensorId, record, &error) == ZORACAT_OK) {
        char name[512];
        zoracat_full_name(record, name, sizeof name);
        printf("%s (%s): %s\n", name, record->units, record->description);
    } else {
        zoracat_error_text(&error, line, sizeof line);
        fprintf(stderr, "find_product: %s\n", line);
        status = 1;
    }
    freeProductInfo(record);
    zoracat_close(root);
    return status;
}
