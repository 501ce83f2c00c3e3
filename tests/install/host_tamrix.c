/* A host program that calls tamrix as well as zoracat, so that it links
 * both libraries directly. */
#include <stdio.h>
#include <string.h>
#include <tamrix.h>
#include <zoracat.h>

int main(void) {
    char text[] = "  seawifs \t";
    if (strcmp(TAMRIX_VERSION_STRING, zoracatVersion()) != 0 || !isValidInt("-42")) {
        fprintf(stderr, "tamrix does not answer as its header says\n");
        return 1;
    }
    printf("sensor %d\n", sensorName2SensorId(trimBlanks(text)));
    return sensorName2SensorId(text) == 0 ? 0 : 1;
}
