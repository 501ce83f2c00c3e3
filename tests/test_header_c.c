/* The public header compiles as plain C99 and its C API links from C.  The
 * host asks for POSIX as the header tells C99 hosts to, for setenv(). */
#define _POSIX_C_SOURCE 200112L

#include "zoracat.h"
#include "tamrix.h"

#include <stdlib.h>
#include <string.h>

int main(void) {
    productInfo_str record;
    (void)record;
    if (setenv("ZORADATAROOT", "/nonexistent", 1) != 0)
        return 1;
    if (sensorId2SensorName(ZORACAT_SENSOR_COUNT - 1) == NULL || sensorId2SensorName(ZORACAT_SENSOR_COUNT) != NULL)
        return 1;
    return strcmp(zoracatVersion(), ZORACAT_VERSION_STRING) == 0 ? 0 : 1;
}
