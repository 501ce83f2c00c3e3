// A heap product record that frees itself, for the catalogue suites.
#pragma once

#include "zoracat.h"

namespace testsupport {

struct Record {
    productInfo_str *info = allocateProductInfo();
    Record() = default;
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
    ~Record() { freeProductInfo(info); }
    productInfo_str &operator*() { return *info; }
    productInfo_str *operator->() { return info; }
};

} // namespace testsupport
