#include "rules/errorText.h"

#include "rules/textEscape.h"

#include <cstdio>
#include <cstring>

namespace zoracat {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// The number of bytes a UTF-8 sequence with this lead byte holds; 0 for a
// byte that leads none.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}

} // namespace

std::size_t utf8CutLength(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text.size();
    // Back over at most three continuation bytes to the sequence's lead:
    // when that sequence would end past the cut, cut before it.
    std::size_t lead = limit;
    while (lead > 0 && limit - lead < 3 && isContinuation(static_cast<unsigned char>(text[lead])))
        lead--;
    if (lead < limit || isContinuation(static_cast<unsigned char>(text[limit]))) {
        std::size_t length = sequenceLength(static_cast<unsigned char>(text[lead]));
        if (length != 0 && lead + length > limit)
            return lead;
    }
    return limit;
}

std::size_t copyBounded(char *out, std::size_t size, std::string_view text, bool blankControls) {
    std::size_t length = utf8CutLength(text, size - 1);
    for (std::size_t i = 0; i < length; i++) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        out[i] = blankControls && (byte < 0x20 || byte == 0x7f) ? ' ' : text[i];
    }
    out[length] = '\0';
    return length;
}

std::string controlsEscaped(std::string_view text) { return escapedText(text, TextForm::line); }

std::string errorLine(std::string_view path, int line, std::string_view message) {
    std::string text;
    if (!path.empty()) {
        text = controlsEscaped(path);
        if (line > 0)
            text += ":" + std::to_string(line);
        text += ": ";
    }
    return text + controlsEscaped(message);
}

} // namespace zoracat
