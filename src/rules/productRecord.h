// Text helpers for the product record (productInfo_str), shared by the record
// operations and the catalogue rules.  Every text of a record is NULL or a
// heap string that the record owns alone; these helpers keep that so.
#pragma once

#include "zoracat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A heap copy of text that the caller owns (released with free()); NULL for
// NULL.  When the copy cannot be allocated, the process ends with exit status
// 1 after "-E- allocateMemory: cannot allocate N bytes for productInfo text"
// on standard error (tamrix's allocateMemory), so a record never silently
// holds NULL where a text was meant.
char *duplicateText(const char *text);

// A heap copy of first followed by second (neither need end with a NUL), as
// above.
char *duplicateText(std::string_view first, std::string_view second = {});

// Writes first, then second, then a terminating NUL to text, which holds
// first.size() + second.size() + 1 bytes; returns text.
char *joinTextInto(char *text, std::string_view first, std::string_view second);

// Releases the old string of field (when set) and stores a fresh copy of text
// (NULL for NULL).
void replaceText(char *&field, const char *text);

// Releases the old string of field (when set) and leaves it NULL.
void releaseText(char *&field);

// A zero-filled block of record storage (texts, records, the blocks of the
// catalogue rules' text arenas), released with free(): allocateMemory's,
// which ends the process when it cannot be had, or under ExhaustionThrows
// one that throws std::bad_alloc instead.
void *recordStorage(std::size_t size, const char *label);

// While one of these lives on a thread, the record storage that the record
// operations and the catalogue rules allocate on that thread (texts,
// allocateProductInfo) throws std::bad_alloc when it cannot be had, instead
// of ending the process: the handle interface, which must never exit, reads
// the catalogue under one and reports ZORACAT_ERROR_MEMORY.  Nests.
class ExhaustionThrows {
public:
    ExhaustionThrows();
    ~ExhaustionThrows();
    ExhaustionThrows(const ExhaustionThrows &) = delete;
    ExhaustionThrows &operator=(const ExhaustionThrows &) = delete;

private:
    bool previous_;
};

// ---- the record's fields ----------------------------------------------------

namespace productrecord {

// The fill value of a record before any type or fillValue element.
inline constexpr double defaultFillValue = -32767.0;

// One field of the record: its name (as printProductInfo and the tool's JSON
// write it), its member and the value clearProductInfo() gives it.  Exactly
// one of text, integer and real is set.
struct Field {
    enum class Type { text, integer, real };
    const char *name;
    Type type;
    char *productInfo_str::*text;
    int32_t productInfo_str::*integer;
    double productInfo_str::*real;
    const char *defaultText; // text fields: nullptr for an unset (NULL) default
    double defaultNumber;    // integer and real fields
};

// Every field of the record in declaration order (17 texts, 5 integers, 7
// reals): the one list that clearing, copying, releasing, printing and the
// tool's JSON walk.
inline constexpr std::size_t fieldCount = 29;
extern const std::array<Field, fieldCount> fields;

// The field's value as printProductInfo prints it: a text as it stands
// ("(null)" for NULL), an integer in decimal, a real with "%g".
std::string fieldText(const productInfo_str &record, const Field &field);

} // namespace productrecord
