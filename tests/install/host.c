/* A host program as a user writes it, built against the installed package. */
#include <stdio.h>
#include <string.h>
#include <zoracat.h>
#include <tamrix.h>

int main(void) {
    if (strcmp(zoracatVersion(), ZORACAT_VERSION_STRING) != 0) {
        fprintf(stderr, "header %s, library %s\n", ZORACAT_VERSION_STRING, zoracatVersion());
        return 1;
    }
    printf("zoracat %s\n", zoracatVersion());
    return 0;
}
