// The names of a record into the caller's buffer: zoracat_full_name, and the
// name and description under which listings show a pair read without a
// number (zoracat_template_name, zoracat_description_template).  The rules
// are the catalogue's (catalogueRules); these calls only hand their texts out
// the way snprintf does, so that any number of threads may ask at once.
#include "zoracat.h"

#include "rules/catalogueRules.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// text(record) into name[size]: cut to size - 1 bytes and terminated when
// size is above 0; the whole text's length returned.  A NULL record, or
// storage running out, gives the empty text.
template <typename Text> size_t copyText(const productInfo_str *record, char *name, size_t size, Text text) {
    std::string whole;
    try {
        if (record != nullptr)
            whole = text(*record);
    } catch (const std::bad_alloc &) {
        whole.clear();
    }
    if (name != nullptr && size > 0) {
        size_t length = std::min(whole.size(), size - 1);
        std::memcpy(name, whole.data(), length);
        name[length] = '\0';
    }
    return whole.size();
}

} // namespace

size_t zoracat_full_name(const productInfo_str *record, char *name, size_t size) {
    return copyText(record, name, size, catalog::fullProductName);
}

size_t zoracat_template_name(const productInfo_str *record, char *name, size_t size) {
    return copyText(record, name, size, catalog::templateProductName);
}

size_t zoracat_description_template(const productInfo_str *record, char *description, size_t size) {
    return copyText(record, description, size, catalog::descriptionTemplate);
}
