// How the lines of a characteristics file split into a key and a value
// (parseline, exported), and how values read as numbers.
#pragma once

#include "zoracat.h"

#include <cstdint>
#include <optional>

namespace sensorfile {

// Lines are read through a buffer of this size: at most 79 characters per
// read, so a line of more than 78 characters before its line feed arrives
// in pieces, each treated as a line of its own.  parseline's key and value
// buffers have the same size.
constexpr int lineBufferSize = 80;

// White space as the runtime classifies it in the current locale: ASCII
// bytes are decided directly (every locale classifies them as the C locale
// does: space, tab, line feed, vertical tab, form feed, carriage return),
// other bytes are asked of isspace.
bool isWhiteSpace(char c);

// A value as the file gives it: the standard floating-point conversion of
// its leading number (decimal or exponent notation; 0 when it does not
// begin with one), as a 32-bit float.  Read as in the "C" locale, whatever
// the host's: the decimal point is always ".".
float parseBandValue(const char *value);

// A count as "Nbands" gives it: the leading base-10 integer of the value
// (optional sign; 0 when the value does not begin with a number; read as in
// the "C" locale), or
// nothing when that integer lies outside the signed 32-bit range.
std::optional<int32_t> parseBandCount(const char *value);

} // namespace sensorfile
