// A heap product record that frees itself, for the catalogue suites, and a
// data-root handle that closes itself.
#pragma once

#include "zoracat.h"

#include <cstdlib>
#include <memory>

namespace testsupport {

struct RootCloser {
    void operator()(zoracat_root *root) const { zoracat_close(root); }
};
using Root = std::unique_ptr<zoracat_root, RootCloser>;

struct Record {
    productInfo_str *info = allocateProductInfo();
    Record() = default;
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
    ~Record() { freeProductInfo(info); }
    productInfo_str &operator*() { return *info; }
    productInfo_str *operator->() { return info; }
};

// Releases the 17 texts of a record in the caller's own storage (one from
// initProductInfo), as a host does: with free().
inline void releaseTexts(productInfo_str &r) {
    for (char *text : {r.description, r.units, r.palette, r.paramDesignator, r.standardName, r.category,
                       r.dataType, r.prefix, r.suffix, r.algorithmName, r.productName, r.displayScale,
                       r.flag_values, r.flag_meanings, r.reference, r.comment, r.titleFormat})
        free(text);
}

} // namespace testsupport

#include <cstdio>
#include <string>

namespace testsupport {

// Every field of a record as text, one "field=value" line each (NULL texts
// as "(null)", reals with all their digits), so that two records compare as
// one text and a difference shows its field.
inline std::string recordText(const productInfo_str &r) {
    std::string out;
    auto text = [&](const char *field, const char *value) {
        out += std::string(field) + "=" + (value ? value : "(null)") + "\n";
    };
    auto number = [&](const char *field, double value) {
        char digits[64];
        snprintf(digits, sizeof digits, "%.17g", value);
        out += std::string(field) + "=" + digits + "\n";
    };
    text("description", r.description), text("units", r.units), text("palette", r.palette);
    text("paramDesignator", r.paramDesignator), number("paramWaveMin", r.paramWaveMin);
    number("paramWaveMax", r.paramWaveMax), text("standardName", r.standardName), text("category", r.category);
    text("dataType", r.dataType), text("prefix", r.prefix), text("suffix", r.suffix);
    text("algorithmName", r.algorithmName), text("productName", r.productName), number("cat_ix", r.cat_ix);
    number("prod_ix", r.prod_ix), number("rank", r.rank), number("fillValue", r.fillValue);
    number("validMin", r.validMin), number("validMax", r.validMax), text("displayScale", r.displayScale);
    number("displayMin", r.displayMin), number("displayMax", r.displayMax), number("scaleFactor", r.scaleFactor);
    number("addOffset", r.addOffset), text("flag_values", r.flag_values), text("flag_meanings", r.flag_meanings);
    text("reference", r.reference), text("comment", r.comment), text("titleFormat", r.titleFormat);
    return out;
}

} // namespace testsupport
