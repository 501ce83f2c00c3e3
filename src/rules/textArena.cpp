// Records whose texts a read borrows (see textArena.h).
#include "rules/textArena.h"

#include "rules/productRecord.h"

#include <cstring>

namespace catalogue {

// Packs joined, NUL-terminated texts one after another into blocks and fills borrowed records with
// defaults that own nothing. A copy goes into the current block or the first later one with room,
// and a new block is added when none has. Blocks never move or grow, so earlier pointers hold
// while more are added; a reset only rewinds to the first block.
char *TextArena::copy(std::string_view first, std::string_view second) {
    const std::size_t size = first.size() + second.size() + 1;
    // used_ never exceeds the current block's size, so the subtraction cannot wrap. With 10 bytes
    // left, a 12-byte copy moves on and those 10 stay unused until reset().
    while (current_ < blocks_.size() && blocks_[current_].size - used_ < size) {
        current_++;
        used_ = 0;
    }
    if (current_ == blocks_.size()) {
        constexpr std::size_t blockSize = 4096;
        // A text needing 5000 bytes gets a block of exactly 5000; one needing 20 gets 4096,
        // leaving 4076 for later copies.
        std::size_t bytes = size > blockSize ? size : blockSize;
        blocks_.push_back({{static_cast<char *>(recordStorage(bytes, "catalogue texts")), free}, bytes});
    }
    char *text = blocks_[current_].bytes.get() + used_;
    used_ += size;
    return joinTextInto(text, first, second);
}

void TextArena::reset() {
    current_ = 0;
    used_ = 0;
}

// Old text pointers are overwritten without being freed, so the record must not own heap texts.
void setBorrowedDefaults(productInfo_str &record, bool defaultTexts) {
    for (const productrecord::Field &field : productrecord::fields)
        switch (field.type) {
        case productrecord::Field::Type::text:
            record.*field.text = defaultTexts ? const_cast<char *>(field.defaultText) : nullptr;
            break;
        case productrecord::Field::Type::integer:
            record.*field.integer = static_cast<int32_t>(field.defaultNumber);
            break;
        case productrecord::Field::Type::real:
            record.*field.real = field.defaultNumber;
            break;
        }
}

BorrowedRecord::BorrowedRecord() {
    // Its bytes are copied whole into delivered records (copyProductInfo
    // assigns the record), so the padding between fields is set too.
    memset(&record, 0, sizeof record);
    // Must follow the memset, which would wipe nonzero number defaults.
    setBorrowedDefaults(record, false);
}

} // namespace catalogue
