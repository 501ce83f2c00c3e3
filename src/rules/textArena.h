// Records whose texts a read borrows, the arena that holds their copies, and
// the one way a catalogue read gives a record's text field its value (a heap
// copy the record owns, or a borrowed text), so that each reading rule is
// written once over either kind of record.
#pragma once

#include "rules/catalogueTexts.h"
#include "rules/productRecord.h"
#include "zoracat.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

// Storage for the texts of a BorrowedRecord: NUL-terminated copies that stay
// in place until reset().  Its blocks are kept from read to read, so that
// reads in steady state allocate nothing (blocks are record storage, see
// productRecord.h: storage that runs out ends the process, or throws under
// ExhaustionThrows).
class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena &) = delete;
    TextArena &operator=(const TextArena &) = delete;

    char *copy(std::string_view first, std::string_view second = {});
    // Every copy made so far may be overwritten by the next ones.
    void reset();

private:
    struct Block {
        std::unique_ptr<char, void (*)(void *)> bytes;
        std::size_t size;
    };
    std::vector<Block> blocks_;
    std::size_t current_ = 0; // the block copies go to
    std::size_t used_ = 0;    // bytes used in it
};

// A product record whose texts are not its own: each is NULL, a text of the
// document as it stands, a literal, or a copy in the object's arena, valid
// until the next read into the same object and while the document lives.
// The reads below fill it without a heap copy per text; copyProductInfo(dest,
// &borrowed.record) then delivers its content to a record of the caller's.
// Never hand the record to an operation that releases or replaces its texts
// (freeProductInfo, clearProductInfo, the reads on owned records).
struct BorrowedRecord {
    BorrowedRecord(); // every text NULL, every number its default
    BorrowedRecord(const BorrowedRecord &) = delete;
    BorrowedRecord &operator=(const BorrowedRecord &) = delete;

    productInfo_str record;
    TextArena arena;
    std::string scratch; // a description being formatted, kept for its capacity
};

// Gives every number of record its default, and every text its default text
// as it stands (a borrowed text is never written to; defaultTexts) or NULL.
void setBorrowedDefaults(productInfo_str &record, bool defaultTexts);

// How a read gives a record's text field its value: as a heap copy that the
// record owns (the old one released), or as a copy in the arena of a
// borrowed record.  The reading rules below are written once, over either.
class TextStore {
public:
    TextStore() = default; // the record owns its texts
    explicit TextStore(TextArena &arena) : arena_(&arena) {}

    // Every text given lies within a NUL-terminated string (the document's,
    // a literal, a record's, a buffer of the borrowed record) that lives as
    // long as the borrowed record's content: a borrowed record takes a text
    // that ends where its string ends as it stands, and copies the others.
    void set(char *&field, std::string_view text) const { set(field, JoinedText{text, {}}); }
    void set(char *&field, JoinedText text) const {
        if (arena_ != nullptr) {
            if (text.second.empty() && text.first.data() != nullptr && text.first.data()[text.first.size()] == '\0')
                field = const_cast<char *>(text.first.data()); // never written to
            else
                field = arena_->copy(text.first, text.second);
            return;
        }
        char *copy = duplicateText(text.first, text.second); // before the release: text may lie in field
        free(field);
        field = copy;
    }
    // A fresh copy of text, or NULL for NULL.
    void copy(char *&field, const char *text) const {
        if (text != nullptr)
            set(field, std::string_view(text));
        else
            release(field);
    }
    void release(char *&field) const {
        if (arena_ == nullptr)
            free(field);
        field = nullptr;
    }

private:
    TextArena *arena_ = nullptr;
};


} // namespace catalogue
