// Turning byte offsets into the line and column a reader of the file sees.
// The parsers report where a problem or an element stands as a byte offset;
// the checkers and messages speak of lines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zoracat {

// 1-based line and column; the column counts bytes from the line's start.
struct TextPosition {
    std::size_t line;
    std::size_t column;
};

// Counts lines over a text fed byte by byte from its start (from a buffer or
// a stream), so that offsets met in increasing order need one pass and no
// copy of the text.  A line ends with a line feed, a carriage return and
// line feed pair, or a lone carriage return, as the XML reader counts them.
class LineCounter {
public:
    void add(char byte) {
        bool endsLine = byte == '\r' || (byte == '\n' && !afterCarriageReturn_);
        afterCarriageReturn_ = byte == '\r';
        offset_++;
        if (endsLine) {
            line_++;
            lineStart_ = offset_;
        } else if (byte == '\n') {
            lineStart_ = offset_; // the line feed of a pair: the next line starts after it
        }
    }

    // Feeds count bytes none of which is a carriage return or a line feed,
    // as add would one by one.
    void addWithinLine(std::size_t count) {
        offset_ += count;
        if (count != 0)
            afterCarriageReturn_ = false;
    }

    // The number of bytes fed so far.
    std::size_t offset() const { return offset_; }

    // The position of the next byte, the one at offset().
    TextPosition position() const { return {line_, offset_ - lineStart_ + 1}; }

private:
    std::size_t offset_ = 0;
    std::size_t line_ = 1;
    std::size_t lineStart_ = 0;
    bool afterCarriageReturn_ = false;
};

// The position of any offset of a text held in memory, asked in any order:
// the line starts are found once, counted as LineCounter counts them.  The
// line feed of a carriage return and line feed pair belongs to the line it
// ends.
class LineIndex {
public:
    explicit LineIndex(std::string_view text) {
        LineCounter counter;
        for (char byte : text) {
            std::size_t line = counter.position().line;
            counter.add(byte);
            if (counter.position().line != line)
                starts_.push_back(counter.offset());
            else if (counter.position().column == 1)
                starts_.back() = counter.offset(); // past the line feed of a pair
        }
    }

    TextPosition position(std::size_t offset) const {
        std::size_t line = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                                    starts_.begin());
        return {line, offset - starts_[line - 1] + 1};
    }

private:
    std::vector<std::size_t> starts_{0}; // starts_[i]: the offset at which line i + 1 starts
};

// The line of any offset of a text, as a LineCounter fed the text up to that
// offset gives it (the line feed of a carriage return and line feed pair is
// on the next line), kept after the text itself is gone or overwritten: an
// XML document parsed in place answers the lines of its offsets from this.
// It keeps one 4-byte offset a line, for texts of up to 4 GiB.
class CountedLines {
public:
    CountedLines() = default; // the empty text
    // The counter is fed the line ends one by one and what lies between them
    // at once, found with find (a memchr): a big text is counted at the speed
    // of its scan.
    explicit CountedLines(std::string_view text) : size_(text.size()) {
        LineCounter counter;
        std::size_t lineFeed = text.find('\n');
        std::size_t carriageReturn = text.find('\r');
        while (lineFeed != std::string_view::npos || carriageReturn != std::string_view::npos) {
            std::size_t at = std::min(lineFeed, carriageReturn);
            counter.addWithinLine(at - counter.offset());
            std::size_t line = counter.position().line;
            counter.add(text[at]);
            if (counter.position().line != line)
                starts_.push_back(static_cast<std::uint32_t>(counter.offset()));
            (at == lineFeed ? lineFeed : carriageReturn) = text.find(text[at], at + 1);
        }
        starts_.shrink_to_fit(); // kept for the text's life
    }

    // The 1-based line of offset; 0 when the offset is outside the text
    // (negative, or past its end: the end itself has a line).
    std::size_t lineOf(std::ptrdiff_t offset) const {
        if (offset < 0 || static_cast<std::size_t>(offset) > size_)
            return 0;
        return 1 + static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(),
                                                             static_cast<std::uint32_t>(offset)) -
                                            starts_.begin());
    }

private:
    std::size_t size_ = 0;
    std::vector<std::uint32_t> starts_; // where lines 2, 3, ... start
};

} // namespace zoracat
