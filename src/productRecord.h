// Text helpers for the product record (productInfo_str), shared by the record
// operations and the catalogue rules.  Every text of a record is NULL or a
// heap string that the record owns alone; these helpers keep that so.
#pragma once

#include "zoracat.h"

#include <cstddef>
#include <string_view>

// A heap copy of text that the caller owns (released with free()); NULL for
// NULL.  When the copy cannot be allocated, the process ends with exit status
// 1 after "-E- allocateMemory: cannot allocate N bytes for productInfo text"
// on standard error (tamrix's allocateMemory), so a record never silently
// holds NULL where a text was meant.
char *duplicateText(const char *text);

// A heap copy of text (which need not end with a NUL), as above.
char *duplicateText(std::string_view text);

// Releases the old string of field (when set) and stores a fresh copy of text
// (NULL for NULL).
void replaceText(char *&field, const char *text);
void replaceText(char *&field, std::string_view text);

// Releases the old string of field (when set) and stores a copy of text
// without its leading and trailing blanks (tamrix's trimBlanksDup; never
// NULL).
void replaceWithTrimmedCopy(char *&field, const char *text);

// Releases the old string of field (when set) and leaves it NULL.
void releaseText(char *&field);

// The record's 17 text fields in field order, each with the text that
// clearProductInfo gives it (nullptr: unset): the one list that clearing,
// copying and releasing walk.
struct ProductTextField {
    char *productInfo_str::*member;
    const char *defaultText;
};

inline constexpr std::size_t productTextFieldCount = 17;
extern const ProductTextField productTextFields[productTextFieldCount];

// Gives every number of the record its default (clearProductInfo's).
void setNumberDefaults(productInfo_str &info);
