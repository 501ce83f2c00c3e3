// What of a text is escaped where it is shown: a line of a table or a
// message, a text quoted inside a message, a JSON string, markup.  Every face (the
// handle interface's error messages, the checker's findings, the alias
// loader's lines, the tool's tables and JSON) writes text through these, so
// no text of a data file or of a command line can break a line, reach a
// terminal as a command, or turn the reading order of what follows it.
//
// The forms:
//   line    C0 controls and DEL as "\n", "\t", "\r", else "\x1b" and the
//           like; C1 controls (U+0080 to U+009F) and the bidirectional
//           embeddings, overrides and isolates (U+202A to U+202E, U+2066 to
//           U+2069) as "\u0085", "\u202e" and the like.  Everything else,
//           bytes that are not UTF-8 included, stays as it is.
//   quoted  between double quotes, with "\"" and "\\" for the quotation
//           mark and the backslash, C0 controls and DEL as "\u001b" and the
//           like, C1 controls and those bidirectional marks as in a line.
//   json    a whole JSON string, quotation marks included: valid UTF-8, each
//           byte that begins no well-formed sequence (a stray continuation
//           byte, a cut or overlong sequence, a surrogate, a code point
//           beyond U+10FFFF) as U+FFFD; "\"", "\\", "\b", "\f", "\n", "\r",
//           "\t", other C0 controls as "\u001B" and the like; nothing else
//           escaped (JSON readers show no controls).
//   markup  character data or a quoted attribute value of HTML or XML: valid
//           UTF-8 as in json; "&", "<", ">", '"' and "'" as "&amp;", "&lt;",
//           "&gt;", "&quot;" and "&#39;"; controls and marks as in a line.
//           No text of a data root is ever parsed as markup, also inside an
//           element whose text a script reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zoracat {

enum class TextForm { line, quoted, json, markup };

// text written in form.
std::string escapedText(std::string_view text, TextForm form);

// text in the quoted form: a name or value inside a one-line report.
inline std::string quotedText(std::string_view text) { return escapedText(text, TextForm::quoted); }

// escapedText into the buffer out of size bytes, as snprintf writes: at most
// size - 1 bytes and a terminating NUL when size is above 0, cut only
// between the pieces of the result (an escape or a character is never cut
// in two).  Returns the length of the whole result.
std::size_t escapeInto(char *out, std::size_t size, std::string_view text, TextForm form);

// The length of the well-formed UTF-8 sequence at the start of text, 0 when
// there is none (text empty, or its first byte begins no such sequence).
std::size_t utf8SequenceLength(std::string_view text);

} // namespace zoracat
