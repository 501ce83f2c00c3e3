// The product record: its defaults, and the operations that prepare, reset,
// copy and release it.  Stateless; the catalogue reader and its callers share
// these through the exported functions.
#include "productRecord.h"

#include "tamrix.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>

const ProductTextField productTextFields[productTextFieldCount] = {
    {&productInfo_str::description, "no description"},
    {&productInfo_str::units, ""},
    {&productInfo_str::palette, "default"},
    {&productInfo_str::paramDesignator, "none"},
    {&productInfo_str::standardName, nullptr},
    {&productInfo_str::category, "Miscellaneous"},
    {&productInfo_str::dataType, "float"},
    {&productInfo_str::prefix, nullptr},
    {&productInfo_str::suffix, nullptr},
    {&productInfo_str::algorithmName, ""},
    {&productInfo_str::productName, ""},
    {&productInfo_str::displayScale, "linear"},
    {&productInfo_str::flag_values, nullptr},
    {&productInfo_str::flag_meanings, nullptr},
    {&productInfo_str::reference, nullptr},
    {&productInfo_str::comment, nullptr},
    {&productInfo_str::titleFormat, "no format string"},
};

void setNumberDefaults(productInfo_str &info) {
    info.paramWaveMin = -1;
    info.paramWaveMax = -1;
    info.cat_ix = -1;
    info.prod_ix = -1;
    info.rank = 2;
    info.fillValue = -32767.0;
    // The largest finite 32-bit float, widened exactly.
    info.validMin = -static_cast<double>(FLT_MAX);
    info.validMax = static_cast<double>(FLT_MAX);
    info.displayMin = 0.0;
    info.displayMax = 0.0;
    info.scaleFactor = 1.0;
    info.addOffset = 0.0;
}

char *duplicateText(const char *text) {
    if (text == nullptr)
        return nullptr;
    size_t size = strlen(text) + 1;
    char *copy = static_cast<char *>(allocateMemory(size, "productInfo text"));
    memcpy(copy, text, size);
    return copy;
}

char *duplicateText(std::string_view text) {
    char *copy = static_cast<char *>(allocateMemory(text.size() + 1, "productInfo text"));
    if (!text.empty())
        memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void releaseText(char *&field) {
    free(field);
    field = nullptr;
}

void replaceText(char *&field, const char *text) {
    char *copy = duplicateText(text); // before the release: text may be field itself
    free(field);
    field = copy;
}

void replaceText(char *&field, std::string_view text) {
    char *copy = duplicateText(text); // before the release: text may lie in field itself
    free(field);
    field = copy;
}

void replaceWithTrimmedCopy(char *&field, const char *text) {
    char *copy = trimBlanksDup(text);
    free(field);
    field = copy;
}

void clearProductInfo(productInfo_str *info) {
    for (const ProductTextField &field : productTextFields)
        replaceText(info->*field.member, field.defaultText);
    setNumberDefaults(*info);
}

void initProductInfo(productInfo_str *info) {
    memset(static_cast<void *>(info), 0, sizeof *info);
    clearProductInfo(info);
}

productInfo_str *allocateProductInfo(void) {
    // allocateMemory never returns without a zero-filled block, so the clear
    // below finds only NULL texts.
    productInfo_str *info = static_cast<productInfo_str *>(allocateMemory(sizeof(productInfo_str), "productInfo"));
    clearProductInfo(info);
    return info;
}

void freeProductInfo(productInfo_str *info) {
    if (info == nullptr)
        return;
    for (const ProductTextField &field : productTextFields)
        free(info->*field.member);
    free(info);
}

void copyProductInfoHeader(productInfo_str *dest, const productInfo_str *src) {
    replaceText(dest->productName, src->productName);
    replaceText(dest->paramDesignator, src->paramDesignator);
    dest->paramWaveMin = src->paramWaveMin;
    dest->paramWaveMax = src->paramWaveMax;
}

void copyProductInfo(productInfo_str *dest, const productInfo_str *src) {
    // An empty old description is left unreleased: callers have long been
    // allowed to point it at a literal "" of their own.
    char *oldDescription = dest->description;
    if (oldDescription != nullptr && oldDescription[0] == '\0')
        dest->description = nullptr;
    for (const ProductTextField &field : productTextFields)
        free(dest->*field.member);
    // Numbers by value, then a fresh copy of every text.
    *dest = *src;
    for (const ProductTextField &field : productTextFields)
        dest->*field.member = duplicateText(src->*field.member);
}
