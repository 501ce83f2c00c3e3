// The product record: its defaults, and the operations that prepare, reset,
// copy and release it.  Stateless; the catalogue reader and its callers share
// these through the exported functions.
#include "rules/productRecord.h"

#include "tamrix.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

namespace productrecord {

namespace {

using R = productInfo_str;

constexpr Field text(const char *name, char *R::*member, const char *defaultText) {
    return {name, Field::Type::text, member, nullptr, nullptr, defaultText, 0.0};
}
constexpr Field integer(const char *name, int32_t R::*member, int32_t defaultValue) {
    return {name, Field::Type::integer, nullptr, member, nullptr, nullptr, static_cast<double>(defaultValue)};
}
constexpr Field real(const char *name, double R::*member, double defaultValue) {
    return {name, Field::Type::real, nullptr, nullptr, member, nullptr, defaultValue};
}

// The largest finite 32-bit float, widened exactly.
constexpr double largestFloat = static_cast<double>(FLT_MAX);

} // namespace

const std::array<Field, fieldCount> fields = {{
    text("description", &R::description, "no description"),
    text("units", &R::units, ""),
    text("palette", &R::palette, "default"),
    text("paramDesignator", &R::paramDesignator, "none"),
    integer("paramWaveMin", &R::paramWaveMin, -1),
    integer("paramWaveMax", &R::paramWaveMax, -1),
    text("standardName", &R::standardName, nullptr),
    text("category", &R::category, "Miscellaneous"),
    text("dataType", &R::dataType, "float"),
    text("prefix", &R::prefix, nullptr),
    text("suffix", &R::suffix, nullptr),
    text("algorithmName", &R::algorithmName, ""),
    text("productName", &R::productName, ""),
    integer("cat_ix", &R::cat_ix, -1),
    integer("prod_ix", &R::prod_ix, -1),
    integer("rank", &R::rank, 2),
    real("fillValue", &R::fillValue, defaultFillValue),
    real("validMin", &R::validMin, -largestFloat),
    real("validMax", &R::validMax, largestFloat),
    text("displayScale", &R::displayScale, "linear"),
    real("displayMin", &R::displayMin, 0.0),
    real("displayMax", &R::displayMax, 0.0),
    real("scaleFactor", &R::scaleFactor, 1.0),
    real("addOffset", &R::addOffset, 0.0),
    text("flag_values", &R::flag_values, nullptr),
    text("flag_meanings", &R::flag_meanings, nullptr),
    text("reference", &R::reference, nullptr),
    text("comment", &R::comment, nullptr),
    text("titleFormat", &R::titleFormat, "no format string"),
}};

std::string fieldText(const productInfo_str &record, const Field &field) {
    char number[64];
    switch (field.type) {
    case Field::Type::text: {
        const char *value = record.*field.text;
        return value ? value : "(null)";
    }
    case Field::Type::integer:
        snprintf(number, sizeof number, "%d", record.*field.integer);
        return number;
    case Field::Type::real:
        snprintf(number, sizeof number, "%g", record.*field.real);
        return number;
    }
    return "";
}

} // namespace productrecord

const zoracat_field *zoracat_record_field(size_t index) {
    using productrecord::Field;
    // Described once, from the one field table, the offsets taken from a
    // record's own layout.
    static const std::array<zoracat_field, productrecord::fieldCount> described = [] {
        std::array<zoracat_field, productrecord::fieldCount> made{};
        const productInfo_str probe{};
        const char *start = reinterpret_cast<const char *>(&probe);
        for (size_t i = 0; i < made.size(); i++) {
            const Field &field = productrecord::fields[i];
            const void *member = nullptr;
            zoracat_field_kind kind = ZORACAT_FIELD_TEXT;
            switch (field.type) {
            case Field::Type::text:
                member = &(probe.*field.text);
                break;
            case Field::Type::integer:
                member = &(probe.*field.integer);
                kind = ZORACAT_FIELD_INTEGER;
                break;
            case Field::Type::real:
                member = &(probe.*field.real);
                kind = ZORACAT_FIELD_REAL;
                break;
            }
            made[i] = {field.name, kind, static_cast<size_t>(static_cast<const char *>(member) - start)};
        }
        return made;
    }();
    return index < described.size() ? &described[index] : nullptr;
}

namespace {

using productrecord::Field;
using productrecord::fields;

// Releases every text field of info (those set) and leaves them NULL.
void releaseTexts(productInfo_str *info) {
    for (const Field &field : fields)
        if (field.type == Field::Type::text)
            releaseText(info->*field.text);
}

// Set while an ExhaustionThrows lives on this thread.
thread_local bool exhaustionThrows = false;

// The empty descriptions that copyProductInfo allocated and handed to a
// record.  copyProductInfo leaves an empty old description unreleased,
// because hosts may point it at a literal "" of their own; the ones this
// library allocated are remembered here so that copyProductInfo releases
// those, and a record reused for every lookup does not lose one per call.
// A host's literal is never here: only heap blocks that are still this
// library's are.  Every release of an empty text through the record
// operations forgets it; the lock is taken only while any is remembered.
class AllocatedEmptyTexts {
public:
    // Remembers text.  Under ExhaustionThrows a full table throws
    // std::bad_alloc; otherwise the text is simply not remembered (and would
    // be left unreleased, as before).
    void remember(const char *text) {
        std::lock_guard<std::mutex> lock(mutex_);
        try {
            texts_.insert(text);
        } catch (const std::bad_alloc &) {
            if (exhaustionThrows)
                throw;
        }
        count_.store(texts_.size(), std::memory_order_relaxed);
    }

    // Forgets text; true when it was remembered.
    bool forget(const char *text) {
        if (count_.load(std::memory_order_relaxed) == 0)
            return false;
        std::lock_guard<std::mutex> lock(mutex_);
        bool known = texts_.erase(text) != 0;
        count_.store(texts_.size(), std::memory_order_relaxed);
        return known;
    }

private:
    std::mutex mutex_;
    std::unordered_set<const char *> texts_;
    std::atomic<size_t> count_{0};
};

// Never destroyed: a host may release records from its own static
// destructors or atexit handlers.
AllocatedEmptyTexts &allocatedEmptyTexts() {
    static AllocatedEmptyTexts *texts = new AllocatedEmptyTexts;
    return *texts;
}

// Frees text, a record's own, forgetting it if it was an empty text that
// copyProductInfo handed out.
void freeRecordText(char *text) {
    if (text != nullptr && text[0] == '\0')
        allocatedEmptyTexts().forget(text);
    free(text);
}

} // namespace

void *recordStorage(size_t size, const char *label) {
    if (!exhaustionThrows)
        return allocateMemory(size, label);
    void *block = calloc(size ? size : 1, 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

ExhaustionThrows::ExhaustionThrows() : previous_(exhaustionThrows) { exhaustionThrows = true; }
ExhaustionThrows::~ExhaustionThrows() { exhaustionThrows = previous_; }

char *duplicateText(const char *text) {
    if (text == nullptr)
        return nullptr;
    size_t size = strlen(text) + 1;
    char *copy = static_cast<char *>(recordStorage(size, "productInfo text"));
    memcpy(copy, text, size);
    return copy;
}

char *duplicateText(std::string_view first, std::string_view second) {
    return joinTextInto(static_cast<char *>(recordStorage(first.size() + second.size() + 1, "productInfo text")),
                        first, second);
}

char *joinTextInto(char *text, std::string_view first, std::string_view second) {
    if (!first.empty())
        memcpy(text, first.data(), first.size());
    if (!second.empty())
        memcpy(text + first.size(), second.data(), second.size());
    text[first.size() + second.size()] = '\0';
    return text;
}

void releaseText(char *&field) {
    freeRecordText(field);
    field = nullptr;
}

void replaceText(char *&field, const char *text) {
    char *copy = duplicateText(text); // before the release: text may be field itself
    freeRecordText(field);
    field = copy;
}

void clearProductInfo(productInfo_str *info) {
    if (info == nullptr)
        return;
    for (const Field &field : fields) {
        switch (field.type) {
        case Field::Type::text:
            replaceText(info->*field.text, field.defaultText);
            break;
        case Field::Type::integer:
            info->*field.integer = static_cast<int32_t>(field.defaultNumber);
            break;
        case Field::Type::real:
            info->*field.real = field.defaultNumber;
            break;
        }
    }
}

void initProductInfo(productInfo_str *info) {
    if (info == nullptr)
        return;
    memset(static_cast<void *>(info), 0, sizeof *info);
    clearProductInfo(info);
}

productInfo_str *allocateProductInfo(void) {
    // allocateMemory never returns without a zero-filled block, so the clear
    // below finds only NULL texts.
    productInfo_str *info = static_cast<productInfo_str *>(recordStorage(sizeof(productInfo_str), "productInfo"));
    try {
        clearProductInfo(info);
    } catch (...) { // only under ExhaustionThrows
        freeProductInfo(info);
        throw;
    }
    return info;
}

void freeProductInfo(productInfo_str *info) {
    if (info == nullptr)
        return;
    releaseTexts(info);
    free(info);
}

void copyProductInfoHeader(productInfo_str *dest, const productInfo_str *src) {
    if (dest == nullptr || src == nullptr || dest == src)
        return;
    replaceText(dest->productName, src->productName);
    replaceText(dest->paramDesignator, src->paramDesignator);
    dest->paramWaveMin = src->paramWaveMin;
    dest->paramWaveMax = src->paramWaveMax;
}

void copyProductInfo(productInfo_str *dest, const productInfo_str *src) {
    // A record copied onto itself is already its own copy (releasing its
    // texts first would read them after they are freed).
    if (dest == nullptr || src == nullptr || dest == src)
        return;
    // Every copy is made (and an empty description remembered) before dest
    // changes, so that a copy that throws (under ExhaustionThrows) leaves
    // dest as it was.
    char *copies[productrecord::fieldCount] = {};
    try {
        for (size_t i = 0; i < fields.size(); i++) {
            if (fields[i].type != Field::Type::text)
                continue;
            copies[i] = duplicateText(src->*fields[i].text);
            if (fields[i].text == &productInfo_str::description && copies[i] != nullptr && copies[i][0] == '\0')
                allocatedEmptyTexts().remember(copies[i]);
        }
    } catch (...) {
        for (char *copy : copies)
            freeRecordText(copy);
        throw;
    }
    // An empty old description is left unreleased, unless this library
    // allocated it: callers have long been allowed to point it at a literal
    // "" of their own.
    char *oldDescription = dest->description;
    if (oldDescription != nullptr && oldDescription[0] == '\0' && !allocatedEmptyTexts().forget(oldDescription))
        dest->description = nullptr;
    releaseTexts(dest);
    // Numbers by value, then the fresh copies of the texts.
    *dest = *src;
    for (size_t i = 0; i < fields.size(); i++)
        if (fields[i].type == Field::Type::text)
            dest->*fields[i].text = copies[i];
}
