/*
 * lookup_threads: the data-root handle interface from C99 threads.  Opens
 * the data root (the argument, or ZORADATAROOT when there is none), lets
 * four threads look the same product names up for SeaWiFS at once on the
 * one root, then prints each name's answer, the sensor's bands and the
 * keywords of the suite "OC", and closes the root.
 *
 *     build/examples/lookup_threads data/sample
 *
 * Exit status: 0 when every thread got the same answers; 1 when the root
 * cannot be opened or a call fails (the error is on standard error).  No
 * call ends the process or prints: the program decides.
 */
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include "zoracat_root.h" /* the handle interface is all this host needs */

#define THREADS 4
#define SEAWIFS 0

static const char *const names[] = {"chlor_a", "Rrs_443", "Rrs_865", "chlorophyll", "no_such_product"};
#define NAME_COUNT (sizeof names / sizeof names[0])

struct lookups {
    zoracat_root *root;
    zoracat_status status[NAME_COUNT];
    int32_t prodIx[NAME_COUNT];
};

static void *lookUpAll(void *argument) {
    struct lookups *work = argument;
    productInfo_str *record = allocateProductInfo(); /* each thread its own record */
    size_t i;
    for (i = 0; i < NAME_COUNT; i++) {
        work->status[i] = zoracat_find_product(work->root, names[i], SEAWIFS, record, NULL);
        work->prodIx[i] = work->status[i] == ZORACAT_OK ? record->prod_ix : 0;
    }
    freeProductInfo(record);
    return NULL;
}

static int failed(const char *call, const zoracat_error *error) {
    char line[1024];
    zoracat_error_text(error, line, sizeof line);
    fprintf(stderr, "lookup_threads: %s: %s\n", call, line);
    return 1;
}

int main(int argc, char **argv) {
    zoracat_error error;
    zoracat_root *root = zoracat_open(argc > 1 ? argv[1] : NULL, &error);
    struct lookups work[THREADS];
    pthread_t threads[THREADS];
    const zoracat_bands *bands;
    const void *wavelengths;
    const char *keywords;
    int32_t length, band;
    size_t i;
    int t, agree = 1;

    if (root == NULL)
        return failed("zoracat_open", &error);
    for (t = 0; t < THREADS; t++) {
        work[t].root = root;
        pthread_create(&threads[t], NULL, lookUpAll, &work[t]);
    }
    for (t = 0; t < THREADS; t++)
        pthread_join(threads[t], NULL);
    for (t = 1; t < THREADS; t++)
        if (memcmp(work[t].status, work[0].status, sizeof work[0].status) != 0 ||
            memcmp(work[t].prodIx, work[0].prodIx, sizeof work[0].prodIx) != 0)
            agree = 0;
    for (i = 0; i < NAME_COUNT; i++) {
        if (work[0].status[i] != ZORACAT_OK && work[0].status[i] != ZORACAT_NOT_FOUND) {
            /* A fault of the data root, not an answer: ask once more, for the error. */
            productInfo_str *record = allocateProductInfo();
            zoracat_find_product(root, names[i], SEAWIFS, record, &error);
            freeProductInfo(record);
            zoracat_close(root);
            return failed("zoracat_find_product", &error);
        }
        printf("%s: %s\n", names[i], work[0].status[i] == ZORACAT_OK ? "found" : "not found");
    }

    if (zoracat_load_bands(root, SEAWIFS, 0, &bands, &error) != ZORACAT_OK ||
        zoracat_bands_array(bands, "iwave", &wavelengths, &length, &error) != ZORACAT_OK)
        return failed("zoracat_load_bands", &error);
    printf("SeaWiFS: %d bands:", (int)zoracat_bands_count(bands, "Nbands"));
    for (band = 0; band < length; band++)
        printf(" %d", (int)((const int32_t *)wavelengths)[band]);
    printf("\n");

    if (zoracat_keywords(root, "OC", &keywords, &error) != ZORACAT_OK)
        return failed("zoracat_keywords", &error);
    printf("OC: %s\n", keywords);
    zoracat_close(root); /* bands and keywords die with it */
    if (!agree)
        fprintf(stderr, "lookup_threads: the threads got different answers\n");
    return agree ? 0 : 1;
}
