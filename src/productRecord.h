// Text helpers for the product record (productInfo_str), shared by the record
// operations and the catalogue rules.  Every text of a record is NULL or a
// heap string that the record owns alone; these helpers keep that so.
#pragma once

#include "zoracat.h"

// A heap copy of text that the caller owns (released with free()); NULL for
// NULL.  When the copy cannot be allocated, the process ends with exit status
// 1 after "-E- allocateMemory: cannot allocate N bytes for productInfo text"
// on standard error (tamrix's allocateMemory), so a record never silently
// holds NULL where a text was meant.
char *duplicateText(const char *text);

// Releases the old string of field (when set) and stores a fresh copy of text
// (NULL for NULL).
void replaceText(char *&field, const char *text);

// Releases the old string of field (when set) and stores a copy of text
// without its leading and trailing blanks (tamrix's trimBlanksDup; never
// NULL).
void replaceWithTrimmedCopy(char *&field, const char *text);

// Releases the old string of field (when set) and leaves it NULL.
void releaseText(char *&field);
