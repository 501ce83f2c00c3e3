/*
 * walk_catalogue: lists every product/algorithm pair of the product
 * catalogue under ZORADATAROOT, one "FULLNAME<TAB>DESCRIPTION" line each in
 * file order, then the number of pairs.
 *
 *     ZORADATAROOT=data/sample build/examples/walk_catalogue
 *
 * Exit status: 0 after a full walk; 2 when ZORADATAROOT is not set; 1 when
 * the library ends the process over a broken catalogue (its message is on
 * standard output).
 */
#include <stdio.h>
#include <stdlib.h>

#include "zoracat.h"

int main(void) {
    if (getenv("ZORADATAROOT") == NULL) {
        fprintf(stderr, "walk_catalogue: set ZORADATAROOT to the data root (the directory that holds "
                        "common/product.xml)\n");
        return 2;
    }
    productInfo_str *record = allocateProductInfo();
    long pairs = 0;
    getFirstProductInfo(record);
    do {
        /* A numbered pair is listed once, with -1 as its number. */
        printf("%s\t%s\n", getProductNameFull(record), record->description);
        pairs++;
    } while (getNextProductInfo(record));
    printf("%ld product/algorithm pairs\n", pairs);
    freeProductInfo(record);
    return 0;
}
