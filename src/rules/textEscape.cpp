// The one text escaper (see textEscape.h).
#include "rules/textEscape.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zoracat {

namespace {

// One piece of an escaped text: what is written for the input at the start
// of the rest, and how many input bytes it stands for.
struct Piece {
    std::string_view written;
    std::size_t consumed;
};

// The code point of a well-formed sequence of length bytes.
unsigned codePointOf(std::string_view sequence, std::size_t length) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
    switch (length) {
    case 1: return byte(0);
    case 2: return (byte(0) & 0x1fu) << 6 | (byte(1) & 0x3fu);
    case 3: return (byte(0) & 0x0fu) << 12 | (byte(1) & 0x3fu) << 6 | (byte(2) & 0x3fu);
    default: return (byte(0) & 0x07u) << 18 | (byte(1) & 0x3fu) << 12 | (byte(2) & 0x3fu) << 6 | (byte(3) & 0x3fu);
    }
}

// C1 controls and the marks that change the reading order of what follows
// them: escaped in lines and in quoted text, as the C0 controls are.
bool isHiddenControl(unsigned codePoint) {
    return (codePoint >= 0x80 && codePoint <= 0x9f) || (codePoint >= 0x202a && codePoint <= 0x202e) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069);
}

Piece nextPiece(std::string_view rest, TextForm form, char (&scratch)[16]) {
    const unsigned char byte = static_cast<unsigned char>(rest[0]);
    const std::size_t length = utf8SequenceLength(rest);
    auto written = [&](int count, std::size_t consumed) {
        return Piece{std::string_view(scratch, static_cast<std::size_t>(count)), consumed};
    };
    if (form == TextForm::json) {
        if (length == 0)
            return {"\xef\xbf\xbd", 1}; // U+FFFD REPLACEMENT CHARACTER
        switch (byte) {
        case '"': return {"\\\"", 1};
        case '\\': return {"\\\\", 1};
        case '\b': return {"\\b", 1};
        case '\f': return {"\\f", 1};
        case '\n': return {"\\n", 1};
        case '\r': return {"\\r", 1};
        case '\t': return {"\\t", 1};
        default: break;
        }
        if (byte < 0x20)
            return written(std::snprintf(scratch, sizeof scratch, "\\u%04X", byte), 1);
        return {rest.substr(0, length), length};
    }
    if (form == TextForm::markup) {
        if (length == 0)
            return {"\xef\xbf\xbd", 1};
        switch (byte) {
        case '&': return {"&amp;", 1};
        case '<': return {"&lt;", 1};
        case '>': return {"&gt;", 1};
        case '"': return {"&quot;", 1};
        case '\'': return {"&#39;", 1};
        default: break; // the rest as in a line
        }
    }
    if (byte < 0x20 || byte == 0x7f) {
        if (form == TextForm::quoted)
            return written(std::snprintf(scratch, sizeof scratch, "\\u%04x", byte), 1);
        switch (byte) {
        case '\n': return {"\\n", 1};
        case '\t': return {"\\t", 1};
        case '\r': return {"\\r", 1};
        default: return written(std::snprintf(scratch, sizeof scratch, "\\x%02x", byte), 1);
        }
    }
    if (form == TextForm::quoted && (byte == '"' || byte == '\\'))
        return written(std::snprintf(scratch, sizeof scratch, "\\%c", byte), 1);
    if (length > 1) {
        unsigned codePoint = codePointOf(rest, length);
        if (isHiddenControl(codePoint))
            return written(std::snprintf(scratch, sizeof scratch, "\\u%04x", codePoint), length);
        return {rest.substr(0, length), length};
    }
    return {rest.substr(0, 1), 1}; // ASCII, or a byte that is no UTF-8: kept
}

// A byte that form writes as it stands.
constexpr bool isPlainAscii(unsigned char byte, TextForm form) {
    if (byte < 0x20 || byte >= 0x7f)
        return false;
    switch (form) {
    case TextForm::line: return true;
    case TextForm::markup: return byte != '&' && byte != '<' && byte != '>' && byte != '"' && byte != '\'';
    case TextForm::quoted:
    case TextForm::json: break;
    }
    return byte != '"' && byte != '\\';
}

// isPlainAscii for every form and byte, looked up once a byte: the scan for
// plain runs is most of the escaper's work on ordinary text.
struct PlainBytes {
    bool plain[4][256];
    constexpr PlainBytes() : plain() {
        for (TextForm form : {TextForm::line, TextForm::quoted, TextForm::json, TextForm::markup})
            for (unsigned byte = 0; byte < 256; byte++)
                plain[static_cast<int>(form)][byte] = isPlainAscii(static_cast<unsigned char>(byte), form);
    }
};
constexpr PlainBytes plainBytes;

// The plain bytes of a form as a range less a few bytes inside it, taken
// from isPlainAscii, so that eight bytes at a time can be tested at once.
struct PlainRange {
    unsigned lowest = 0, highest = 0;
    unsigned excluded[6] = {};
    int excludedCount = 0; // more than fit in excluded: no constant
};

constexpr PlainRange plainRangeOf(TextForm form) {
    PlainRange range;
    bool found = false;
    for (unsigned byte = 0; byte < 256; byte++)
        if (isPlainAscii(static_cast<unsigned char>(byte), form)) {
            range.lowest = found ? range.lowest : byte;
            range.highest = byte;
            found = true;
        }
    for (unsigned byte = range.lowest; byte <= range.highest; byte++)
        if (!isPlainAscii(static_cast<unsigned char>(byte), form))
            range.excluded[range.excludedCount++] = byte;
    return range;
}

constexpr PlainRange plainRanges[] = {plainRangeOf(TextForm::line), plainRangeOf(TextForm::quoted),
                                      plainRangeOf(TextForm::json), plainRangeOf(TextForm::markup)};
static_assert(static_cast<int>(TextForm::line) == 0 && static_cast<int>(TextForm::quoted) == 1 &&
              static_cast<int>(TextForm::json) == 2 && static_cast<int>(TextForm::markup) == 3);

// Whether all eight bytes of word are plain in range.  Each test sets the
// top bit of some byte when a byte fails it, and of none when none does;
// a word that fails is looked at byte by byte.
inline bool allPlain(std::uint64_t word, const PlainRange &range) {
    constexpr std::uint64_t ones = 0x0101010101010101u, tops = 0x8080808080808080u;
    std::uint64_t failed = (word - ones * range.lowest) & ~word; // a byte below lowest (at most 0x80)
    failed |= (word + ones * (127 - range.highest)) | word; // a byte above highest (at most 0x7f)
    for (int i = 0; i < range.excludedCount; i++) {
        const std::uint64_t equal = word ^ (ones * range.excluded[i]); // 0 where a byte is excluded
        failed |= (equal - ones) & ~equal;
    }
    return (failed & tops) == 0;
}

// The word tests hold for a lowest byte up to 0x80 and a highest up to 0x7f.
constexpr bool wordTestsHold() {
    for (const PlainRange &range : plainRanges)
        if (range.lowest > 0x80 || range.highest > 0x7f)
            return false;
    return true;
}
static_assert(wordTestsHold());

// The length of the run of plain bytes at the start of text.
inline std::size_t plainRunLength(std::string_view text, TextForm form) {
    const PlainRange &range = plainRanges[static_cast<int>(form)];
    const bool *plain = plainBytes.plain[static_cast<int>(form)];
    const char *const start = text.data(), *const end = start + text.size();
    const char *at = start;
    for (std::uint64_t word; end - at >= 8 && (std::memcpy(&word, at, 8), allPlain(word, range));)
        at += 8;
    while (at != end && plain[static_cast<unsigned char>(*at)])
        at++;
    return static_cast<std::size_t>(at - start);
}

// Calls write(piece, divisible) with each piece of the escaped text,
// quotation marks included; a divisible piece is a run of characters that
// may be cut between any two.
template <typename Write> void forEachPiece(std::string_view text, TextForm form, Write write) {
    const bool quoted = form == TextForm::quoted || form == TextForm::json;
    if (quoted)
        write(std::string_view("\""), false);
    char scratch[16];
    while (!text.empty()) {
        // A run of printable ASCII is written as it stands, in one piece.
        const std::size_t plain = plainRunLength(text, form);
        if (plain > 0) {
            write(text.substr(0, plain), true);
            text.remove_prefix(plain);
            continue;
        }
        Piece piece = nextPiece(text, form, scratch);
        write(piece.written, false);
        text.remove_prefix(piece.consumed);
    }
    if (quoted)
        write(std::string_view("\""), false);
}

} // namespace

std::size_t utf8SequenceLength(std::string_view text) {
    if (text.empty())
        return 0;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    auto continuation = [&](std::size_t i, unsigned char lowest = 0x80, unsigned char highest = 0xbf) {
        return i < text.size() && byte(i) >= lowest && byte(i) <= highest;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef) {
        // Not overlong (E0 A0..), no surrogate (ED ..9F).
        unsigned char lowest = lead == 0xe0 ? 0xa0 : 0x80, highest = lead == 0xed ? 0x9f : 0xbf;
        return continuation(1, lowest, highest) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        // Not overlong (F0 90..), not beyond U+10FFFF (F4 ..8F).
        unsigned char lowest = lead == 0xf0 ? 0x90 : 0x80, highest = lead == 0xf4 ? 0x8f : 0xbf;
        return continuation(1, lowest, highest) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

std::string escapedText(std::string_view text, TextForm form) {
    std::string escaped;
    escaped.reserve(text.size() + 2);
    forEachPiece(text, form, [&](std::string_view piece, bool) { escaped += piece; });
    return escaped;
}

std::size_t escapeInto(char *out, std::size_t size, std::string_view text, TextForm form) {
    std::size_t total = 0, kept = 0;
    bool full = out == nullptr || size == 0;
    forEachPiece(text, form, [&](std::string_view piece, bool divisible) {
        total += piece.size();
        if (full)
            return;
        if (kept + piece.size() > size - 1) {
            full = true; // later pieces are only counted, so nothing after a cut is written
            if (!divisible)
                return;
            piece = piece.substr(0, size - 1 - kept);
        }
        piece.copy(out + kept, piece.size());
        kept += piece.size();
    });
    if (out != nullptr && size > 0)
        out[kept] = '\0';
    return total;
}

} // namespace zoracat
