/* A host of the process-wide calls, built against zoracat.h in each
 * language level the headers promise (so it is written in the C that C89
 * and C++98 share).  Run with ZORADATAROOT set to the sample data root.
 * Exit status 0 when every answer is the expected one. */
#include "zoracat.h"
#include "tamrix.h"

#include <stdio.h>
#include <string.h>

int main(void) {
    productInfo_str *record = allocateProductInfo();
    int32_t seawifs = sensorName2SensorId("SeaWiFS");
    int32_t *bands = NULL;
    int32_t count;
    const char *keywords;
    int failures = 0;

    want_verbose = 0;
    if (strcmp(zoracatVersion(), ZORACAT_VERSION_STRING) != 0)
        failures++;
    if (sensorId2SensorName(ZORACAT_SENSOR_COUNT - 1) == NULL || sensorId2SensorName(ZORACAT_SENSOR_COUNT) != NULL)
        failures++;
    if (findProductInfo("Rrs_443", seawifs, record) != 1 || strcmp(getProductNameFull(record), "Rrs_443") != 0)
        failures++;
    count = rdsensorinfo(seawifs, 0, "iwave", (void **)&bands);
    if (count < 1 || bands == NULL || bands[1] != 443)
        failures++;
    keywords = getGCMDKeywords("OC");
    if (keywords == NULL || strstr(keywords, "OCEAN COLOR") == NULL)
        failures++;
    freeProductInfo(record);
    if (failures != 0)
        fprintf(stderr, "process_host: %d wrong answers\n", failures);
    return failures == 0 ? 0 : 1;
}
