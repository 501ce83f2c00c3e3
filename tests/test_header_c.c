/* The public header compiles as plain C99 and its C API links from C. */
#include "zoracat.h"
#include "tamrix.h"

#include <string.h>

int main(void) {
    productInfo_str record;
    (void)record;
    return strcmp(zoracatVersion(), ZORACAT_VERSION_STRING) == 0 ? 0 : 1;
}
