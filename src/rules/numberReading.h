// How a number text of a data file is taken by the conversion that reads
// it, for a checker: whether the conversion takes the whole text, or reads
// something other than what the text says (a comma decimal read as its
// integer part, trailing text dropped, a value that does not fit wrapped or
// made infinite).  The readers keep their own rule of "the leading number,
// else 0"; these tell what of the text that rule leaves out.
#pragma once

#include <cstddef>
#include <string_view>

namespace zoracat {

// The conversions the data files' numbers go through.
enum class NumberForm {
    integer32, // strtol in base 10, kept as a signed 32-bit integer (the catalogue's integers)
    real,      // strtod (the catalogue's reals)
    real32,    // strtod, kept as a 32-bit float (the characteristics values)
    xmlInteger // pugixml's as_int: blanks, a sign, decimal or "0x" hexadecimal digits,
               // saturating at the 32-bit limits (a range's min and max)
};

struct NumberReading {
    enum class Fault {
        none,         // the whole text, with blanks around it at most
        empty,        // nothing but blanks: reads as 0
        noNumber,     // does not begin with a number: reads as 0
        trailingText, // a number, then text the conversion does not take (from stop)
        outOfRange,   // an integer outside the signed 32-bit range
        notFinite,    // a real that is infinite or not a number (as its form keeps it)
    };
    Fault fault = Fault::none;
    std::size_t stop = 0; // offset in the text where the conversion stopped
    double value = 0;     // the value that the conversion gives
};

// text must be zero-terminated at text.size() (a C string or the contents of
// a std::string).
NumberReading readNumberText(std::string_view text, NumberForm form);

} // namespace zoracat
