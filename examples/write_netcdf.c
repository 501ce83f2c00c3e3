/*
 * write_netcdf: writes a small NetCDF-4 product file that follows the CF
 * conventions, one variable per product, with libnetcdf and the library's
 * CF call (zoracat_cf_variable_of).
 *
 *     write_netcdf DATAROOT SENSOR FILE NAME...
 *
 * Each NAME is looked up for SENSOR (a sensor name or ID) in DATAROOT
 * through the handle interface; its variable has the dimensions y = 4 and
 * x = 6, the type and the attributes the CF call gives, and synthetic
 * physical values packed as the attributes say.  Value i of the 24 (in
 * storage order) is lo + (hi - lo) * i / 23, where lo and hi are the
 * record's validMin and validMax (0 and 100 for an unset side), and every
 * value with i % 5 == 2 is missing: it holds the fill value.  Packing is
 * stored = (physical - add_offset) / scale_factor, rounded to the nearest
 * whole number for an integer type.  What a record cannot say right as a CF
 * variable is reported on standard error; the file is written all the same.
 * Exit status 0 when the file is written, 1 otherwise.
 */
#include "zoracat.h"

#include <netcdf.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { rows = 4, columns = 6, cells = rows * columns };

static int failed(const char *what, int status) {
    fprintf(stderr, "write_netcdf: %s: %s\n", what, nc_strerror(status));
    return 0;
}

/* The first value of the attribute called name, or otherwise. */
static double attributeValue(const zoracat_cf_variable *variable, const char *name, double otherwise) {
    for (size_t i = 0; i < variable->attribute_count; i++)
        if (strcmp(variable->attributes[i].name, name) == 0 && variable->attributes[i].values != NULL)
            return variable->attributes[i].values[0];
    return otherwise;
}

static int isWholeType(int32_t type) { return type != NC_FLOAT && type != NC_DOUBLE; }

/* Defines the product's variable in the file (in define mode) with its
 * attributes. */
static int defineVariable(int file, const char *name, const int dimensions[2], const zoracat_cf_variable *variable,
                          int *id) {
    int status = nc_def_var(file, name, variable->type, 2, dimensions, id);
    if (status != NC_NOERR)
        return failed(name, status);
    /* The attributes, each in its own type, in the order given. */
    for (size_t i = 0; i < variable->attribute_count; i++) {
        const zoracat_cf_attribute *a = &variable->attributes[i];
        if (a->type == NC_CHAR)
            status = nc_put_att_text(file, *id, a->name, a->count, a->text);
        else
            status = nc_put_att_double(file, *id, a->name, a->type, a->count, a->values);
        if (status != NC_NOERR)
            return failed(a->name, status);
    }
    return 1;
}

/* Packs the synthetic physical values of the record into stored values. */
static void storedValues(const productInfo_str *record, const zoracat_cf_variable *variable, double stored[cells]) {
    const double lo = record->validMin > -3.4e38 ? record->validMin : 0.0;
    const double hi = record->validMax < 3.4e38 ? record->validMax : 100.0;
    const double scale = attributeValue(variable, "scale_factor", 1.0);
    const double offset = attributeValue(variable, "add_offset", 0.0);
    const double fill = attributeValue(variable, "_FillValue", NC_FILL_DOUBLE);
    for (int i = 0; i < cells; i++) {
        double physical = lo + (hi - lo) * i / (cells - 1);
        double packed = (physical - offset) / scale;
        stored[i] = i % 5 == 2 ? fill : isWholeType(variable->type) ? round(packed) : packed;
    }
}

int main(int argc, char **argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: write_netcdf DATAROOT SENSOR FILE NAME...\n");
        return 1;
    }
    const int32_t sensorId = sensorName2SensorId(argv[2]);
    if (sensorId < 0) {
        fprintf(stderr, "write_netcdf: unknown sensor %s\n", argv[2]);
        return 1;
    }
    zoracat_error error;
    zoracat_root *root = zoracat_open(argv[1], &error);
    if (root == NULL) {
        fprintf(stderr, "write_netcdf: %s\n", error.message);
        return 1;
    }
    const int count = argc - 4;
    productInfo_str **records = calloc((size_t)count, sizeof *records);
    zoracat_cf_variable **variables = calloc((size_t)count, sizeof *variables);
    int *ids = calloc((size_t)count, sizeof *ids);
    int file = -1, dimensions[2], status, ok = records && variables && ids;
    if (!ok)
        fprintf(stderr, "write_netcdf: out of memory\n");

    ok = ok && ((status = nc_create(argv[3], NC_NETCDF4 | NC_CLOBBER, &file)) == NC_NOERR || failed(argv[3], status));
    ok = ok && ((status = nc_def_dim(file, "y", rows, &dimensions[0])) == NC_NOERR || failed("y", status));
    ok = ok && ((status = nc_def_dim(file, "x", columns, &dimensions[1])) == NC_NOERR || failed("x", status));
    for (int n = 0; ok && n < count; n++) {
        const char *name = argv[4 + n];
        records[n] = allocateProductInfo();
        if (zoracat_find_product(root, name, sensorId, records[n], &error) != ZORACAT_OK ||
            zoracat_cf_variable_of(records[n], &variables[n], &error) != ZORACAT_OK) {
            fprintf(stderr, "write_netcdf: %s: %s\n", name, error.message);
            ok = 0;
            break;
        }
        for (uint32_t bit = 1; bit != 0; bit <<= 1)
            if (zoracat_cf_problem_text(variables[n], bit) != NULL)
                fprintf(stderr, "write_netcdf: %s: %s\n", name, zoracat_cf_problem_text(variables[n], bit));
        ok = defineVariable(file, name, dimensions, variables[n], &ids[n]);
    }
    const char *conventions = "CF-1.8";
    ok = ok && ((status = nc_put_att_text(file, NC_GLOBAL, "Conventions", strlen(conventions), conventions)) ==
                    NC_NOERR ||
                failed("Conventions", status));
    ok = ok && ((status = nc_enddef(file)) == NC_NOERR || failed("enddef", status));
    for (int n = 0; ok && n < count; n++) {
        double stored[cells];
        storedValues(records[n], variables[n], stored);
        ok = (status = nc_put_var_double(file, ids[n], stored)) == NC_NOERR || failed(argv[4 + n], status);
    }
    if (file >= 0 && (status = nc_close(file)) != NC_NOERR)
        ok = failed(argv[3], status);

    for (int n = 0; n < count && records && variables; n++) {
        freeProductInfo(records[n]);
        zoracat_cf_variable_free(variables[n]);
    }
    free(records);
    free(variables);
    free(ids);
    zoracat_close(root);
    return ok ? 0 : 1;
}
