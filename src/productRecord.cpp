// The product record: its defaults, and the operations that prepare, reset,
// copy and release it.  Stateless; the catalogue reader and its callers share
// these through the exported functions.
#include "productRecord.h"

#include "tamrix.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The record's text fields in field order, with the text clearProductInfo()
// gives each (nullptr: unset).  The one list that clearing, copying and
// releasing walk.
struct TextField {
    char *productInfo_str::*member;
    const char *defaultText;
};

const TextField textFields[] = {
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
static_assert(sizeof textFields / sizeof textFields[0] == 17, "a record has 17 text fields");

void setNumberDefaults(productInfo_str *info) {
    info->paramWaveMin = -1;
    info->paramWaveMax = -1;
    info->cat_ix = -1;
    info->prod_ix = -1;
    info->rank = 2;
    info->fillValue = -32767.0;
    // The largest finite 32-bit float, widened exactly.
    info->validMin = -static_cast<double>(FLT_MAX);
    info->validMax = static_cast<double>(FLT_MAX);
    info->displayMin = 0.0;
    info->displayMax = 0.0;
    info->scaleFactor = 1.0;
    info->addOffset = 0.0;
}

// Set while an ExhaustionThrows lives on this thread.
thread_local bool exhaustionThrows = false;

// A zero-filled block for record storage: allocateMemory's, which ends the
// process when it cannot be had, or one that throws instead.
void *recordStorage(size_t size, const char *label) {
    if (!exhaustionThrows)
        return allocateMemory(size, label);
    void *block = calloc(size ? size : 1, 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

} // namespace

ExhaustionThrows::ExhaustionThrows() : previous_(exhaustionThrows) { exhaustionThrows = true; }
ExhaustionThrows::~ExhaustionThrows() { exhaustionThrows = previous_; }

char *duplicateText(const char *text) {
    if (text == nullptr)
        return nullptr;
    size_t size = strlen(text) + 1;
    char *copy = static_cast<char *>(recordStorage(size, "productInfo text"));
    memcpy(copy, text, size);
    return copy;
}

char *trimmedCopy(const char *text) {
    if (!exhaustionThrows)
        return trimBlanksDup(text);
    char *copy = duplicateText(text != nullptr ? text : "");
    trimBlanks(copy);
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

void replaceWithTrimmedCopy(char *&field, const char *text) {
    char *copy = trimmedCopy(text);
    free(field);
    field = copy;
}

void clearProductInfo(productInfo_str *info) {
    for (const TextField &field : textFields)
        replaceText(info->*field.member, field.defaultText);
    setNumberDefaults(info);
}

void initProductInfo(productInfo_str *info) {
    memset(static_cast<void *>(info), 0, sizeof *info);
    clearProductInfo(info);
}

productInfo_str *allocateProductInfo(void) {
    // allocateMemory never returns without a zero-filled block, so the clear
    // below finds only NULL texts.
    productInfo_str *info = static_cast<productInfo_str *>(recordStorage(sizeof(productInfo_str), "productInfo"));
    try {
        clearProductInfo(info);
    } catch (...) { // only under ExhaustionThrows
        freeProductInfo(info);
        throw;
    }
    return info;
}

void freeProductInfo(productInfo_str *info) {
    if (info == nullptr)
        return;
    for (const TextField &field : textFields)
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
    // Every copy is made before dest changes, so that a copy that throws
    // (under ExhaustionThrows) leaves dest as it was.
    constexpr size_t fieldCount = sizeof textFields / sizeof textFields[0];
    char *copies[fieldCount] = {};
    size_t made = 0;
    try {
        for (; made < fieldCount; made++)
            copies[made] = duplicateText(src->*textFields[made].member);
    } catch (...) {
        for (size_t i = 0; i < made; i++)
            free(copies[i]);
        throw;
    }
    // An empty old description is left unreleased: callers have long been
    // allowed to point it at a literal "" of their own.
    char *oldDescription = dest->description;
    if (oldDescription != nullptr && oldDescription[0] == '\0')
        dest->description = nullptr;
    for (const TextField &field : textFields)
        free(dest->*field.member);
    // Numbers by value, then the fresh copies of the texts.
    *dest = *src;
    for (size_t i = 0; i < fieldCount; i++)
        dest->*textFields[i].member = copies[i];
}
