// The texts of a zoracat_error: what goes into its fixed buffers, and the
// one line that zoracat_error_text() makes of it for display.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zoracat {

// The longest start of text that fits limit bytes and does not end inside
// a UTF-8 sequence: a cut that would split a well-formed lead byte from its
// continuation bytes moves back to the lead byte (text that is not UTF-8 is
// cut at limit).
std::size_t utf8CutLength(std::string_view text, std::size_t limit);

// Copies text into out[0 .. size-1], cut at a UTF-8 boundary to leave room
// for the terminator, which is always written (size must be above 0).
// Returns the bytes copied.  With blankControls, each control character
// (0x00..0x1f, 0x7f) becomes a blank, so that a message stays one line.
std::size_t copyBounded(char *out, std::size_t size, std::string_view text, bool blankControls);

// text escaped as a line (textEscape.h): control characters as "\n", "\t",
// "\r" and "\xNN", C1 controls and bidirectional marks as "\uNNNN".
std::string controlsEscaped(std::string_view text);

// The line "PATH:LINE: MESSAGE" ("PATH: MESSAGE" for line 0, "MESSAGE" for
// an empty path), control characters escaped: a failure as a person reads it.
std::string errorLine(std::string_view path, int line, std::string_view message);

} // namespace zoracat
