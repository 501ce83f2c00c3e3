// The names a run for a sensor can ask for (see nameListing.h).
#include "rules/nameListing.h"

#include "rules/bandQueries.h"
#include "rules/catalogueReading.h"
#include "rules/lookupEngine.h"
#include "rules/positionTable.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_set>

namespace catalogue {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What may begin a number's text in a name (isValidInt: a sign or a digit).
bool mayBeginNumber(char c) { return isDigit(c) || c == '-' || c == '+'; }

bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The texts of sorted (ascending) that start with start followed by a
// character from first to last.
template <typename Text, typename Each>
bool anyStartingWith(const std::vector<Text> &sorted, std::string_view start, char first, char last, Each each) {
    auto text = [](const Text &entry) -> std::string_view {
        if constexpr (std::is_same_v<Text, std::string_view>)
            return entry;
        else
            return entry.first;
    };
    // Whether a text orders before start + first, without joining them (a
    // text's bytes compare as unsigned, as std::string_view's do).
    auto before = [&](const Text &entry, char) {
        const std::string_view found = text(entry);
        const int shared = found.substr(0, start.size()).compare(start.substr(0, found.size()));
        if (shared != 0 || found.size() <= start.size())
            return shared < 0 || (shared == 0 && found.size() <= start.size());
        return static_cast<unsigned char>(found[start.size()]) < static_cast<unsigned char>(first);
    };
    for (auto it = std::lower_bound(sorted.begin(), sorted.end(), first, before); it != sorted.end(); ++it) {
        std::string_view found = text(*it);
        if (!startsWith(found, start) || found.size() == start.size() || found[start.size()] > last)
            break;
        if (each(*it))
            return true;
    }
    return false;
}

// Where another pair's naming items might fit the names of a
// wavelength-numbered pair (PREFIX, a wavelength's decimal digits, SUFFIX):
// a conservative answer (true may be wrong, false never is).  Another
// numbered pair fits such a name only if its prefix and the name agree
// where both have text, and where its number begins inside PREFIX the
// character there may begin a number; likewise at the end, where a number
// ends on a digit.
class OtherHeaders {
public:
    explicit OtherHeaders(const PairIndex &index) : index_(index) {
        const std::vector<PairIndex::Pair> &pairs = index.pairs();
        for (std::uint32_t first : index.firstOfEachPrefix())
            prefixes_.emplace_back(pairs[first].prefix(), first);
        std::sort(prefixes_.begin(), prefixes_.end());
        // The text after each run of digits in a numbered pair's suffix:
        // what a name's suffix is when the number ends there.
        // A tail met just before is held already, for an earlier pair: the
        // usual catalogue's suffixes end alike.
        std::string_view last;
        bool any = false;
        forEachTail([&](std::string_view tail, std::uint32_t position) {
            if (any && tail == last)
                return;
            tailsAfterDigits_.insert(TextHash().add(tail).value(), position,
                                     [&](std::uint32_t other) { return isTailOf(tail, other); });
            last = tail;
            any = true;
        });
    }

    bool mayFitNamesOf(std::size_t position) const {
        const PairIndex::Pair &pair = index_.pairs()[position];
        const std::string_view prefix = pair.prefix(), suffix = pair.suffix();
        // A suffix that starts with a digit continues the number (so does a
        // shorter suffix of the same prefix whose number ends inside this
        // one: the text between is digits from this suffix's start).
        if (!suffix.empty() && isDigit(suffix.front()))
            return true;
        auto before = [position](std::uint32_t first) { return first < position; };
        // A shorter prefix: its number begins inside this prefix.
        for (std::size_t length : index_.numberedPrefixLengths()) {
            if (length >= prefix.size())
                break;
            if (mayBeginNumber(prefix[length]) && before(firstOfPrefix(prefix.substr(0, length))))
                return true;
        }
        // A longer suffix that ends in a digit and this suffix (whatever the
        // prefix).
        const std::uint32_t tail = tailsAfterDigits_.find(
            TextHash().add(suffix).value(), [&](std::uint32_t other) { return isTailOf(suffix, other); });
        if (tail != PositionTable::none && before(tail))
            return true;
        // A longer prefix: this prefix and the first digit of a number (a
        // wavelength inside a region is positive).
        return anyStartingWith(prefixes_, prefix, '0', '9',
                               [&](const std::pair<std::string_view, std::uint32_t> &entry) {
                                   return before(entry.second);
                               });
    }

private:
    // Each tail of each numbered pair's suffix, with the pair, the pairs in
    // file order (a pair's tails from the shortest).
    template <typename Each> void forEachTail(Each each) const {
        const std::vector<PairIndex::Pair> &pairs = index_.pairs();
        for (std::uint32_t position = 0; position < pairs.size(); position++) {
            if (pairs[position].numbering == Numbering::none)
                continue;
            const std::string_view suffix = pairs[position].suffix();
            bool digitAfter = false; // whether the character after k is a digit
            for (std::size_t k = suffix.size(); k-- > 0;) {
                const bool digit = isDigit(suffix[k]);
                if (digit && !digitAfter)
                    each(suffix.substr(k + 1), position);
                digitAfter = digit;
            }
        }
    }

    // Whether tail follows the end of a run of digits in the suffix of the
    // pair at position.
    bool isTailOf(std::string_view tail, std::uint32_t position) const {
        const std::string_view suffix = index_.pairs()[position].suffix();
        return suffix.size() > tail.size() && endsWith(suffix, tail) &&
               isDigit(suffix[suffix.size() - tail.size() - 1]);
    }

    std::uint32_t firstOfPrefix(std::string_view prefix) const {
        auto found = std::lower_bound(prefixes_.begin(), prefixes_.end(), prefix,
                                      [](const auto &entry, std::string_view key) { return entry.first < key; });
        return found != prefixes_.end() && found->first == prefix ? found->second : PairIndex::noPosition;
    }

    const PairIndex &index_;
    std::vector<std::pair<std::string_view, std::uint32_t>> prefixes_; // numbered prefixes, ascending, first pair
    PositionTable tailsAfterDigits_; // a tail -> the first pair whose suffix has it
};

// The texts in ascending byte order into sorted, compared first by their
// first eight bytes as one number (a text holds no NUL, so the zeros after a
// short one order it first, as the bytes do): most texts differ there.
void sortByBytes(const std::vector<std::string> &texts, std::vector<std::string_view> &sorted) {
    std::vector<std::pair<std::uint64_t, std::string_view>> keyed;
    keyed.reserve(texts.size());
    for (const std::string &text : texts) {
        std::uint64_t key = 0;
        for (std::size_t k = 0; k < 8; k++)
            key = key << 8 | (k < text.size() ? static_cast<unsigned char>(text[k]) : 0u);
        keyed.emplace_back(key, text);
    }
    std::sort(keyed.begin(), keyed.end());
    sorted.clear();
    sorted.reserve(keyed.size());
    for (const auto &entry : keyed)
        sorted.push_back(entry.second);
}

// Whether an alias name might be a name of prefix + number + suffix.
bool aliasMayFit(const AliasNames &aliases, std::string_view prefix, std::string_view suffix) {
    auto fits = [&](std::string_view alias) {
        return alias.size() > prefix.size() + suffix.size() && endsWith(alias, suffix);
    };
    return anyStartingWith(aliases.names, prefix, '0', '9', fits);
}

std::size_t aliasOf(const AliasNames &aliases, std::string_view name) {
    auto found = std::lower_bound(aliases.names.begin(), aliases.names.end(), name);
    return found != aliases.names.end() && *found == name ? static_cast<std::size_t>(found - aliases.names.begin())
                                                          : noAlias;
}

bool inRegion(const PairIndex::Pair &pair, int32_t wavelength) {
    return wavelength >= pair.waveMin && wavelength <= pair.waveMax;
}

class Listing {
public:
    Listing(const PairIndex &index, const AliasNames &aliases, const std::function<const SensorWavelengths *()> &bands,
            NameList &list, ListingKeeps keeps)
        : index_(index), aliases_(aliases), askBands_(bands), list_(list), templates_(templateCount(index)),
          withEntries_(keeps == ListingKeeps::entries), firstOfTemplate_(withEntries_ ? templates_ : 0) {
        list_.texts.reset();
        list_.textBytes = 0;
        list_.count = 0;
        list_.entries.clear();
        if (withEntries_)
            list_.entries.reserve(templates_); // the rest once the bands are known
    }

    ListingFailure run(ListingWay way) {
        listNames(way);
        list_.textBytes = used_;
        return failure_;
    }

private:
    static constexpr std::size_t noTemplate = SIZE_MAX;
    static constexpr std::size_t maxDigits = 11; // of an int32_t, its sign included
    static constexpr std::size_t piece = 16;     // writeNumberedName's copies, at least maxDigits
    // A band's wavelength and its decimal text.
    struct BandText {
        int32_t wavelength;
        std::uint8_t length;
        char digits[maxDigits];
    };
    // A template name kept for keepTemplate: where it is in the texts, and
    // its first pair.
    struct KeptTemplate {
        std::size_t text;
        std::uint32_t length; // of texts of a data file, which is at most 256 MiB
        std::uint32_t position;
    };


    void listNames(ListingWay way) {
        const std::vector<PairIndex::Pair> &pairs = index_.pairs();
        const bool templatesFromItems = way == ListingWay::shortest && noNumberedItemHoldsAPlaceholder();
        if (way == ListingWay::shortest && !shortcutHolds())
            way = ListingWay::lookupEach;
        for (std::size_t position = 0; position < pairs.size(); position++) {
            const PairIndex::Pair &pair = pairs[position];
            if (pair.lacksRequiredItems) {
                failure_.kind = ListingFailure::Kind::readProblem;
                failure_.problem = requiredItemProblems(pair.nodes.productNode, pair.nodes.algorithmNode).front();
                return;
            }
            if (pair.numbering != Numbering::wavelength) {
                const std::size_t length = templateProductNameLength(pair.prefix(), pair.suffix(), pair.designator());
                char *const text = textRoom(length);
                writeTemplateProductName(text, pair.prefix(), pair.suffix(), pair.designator());
                text[length] = '\0';
                const std::string_view name(text, length);
                // Which pair stands for a template matters to its entry only.
                const std::size_t first = withEntries_ ? keepTemplate(position, name) : position;
                if (templatesFromItems && pair.numbering == Numbering::plain && !holdsADigit(pair.designator())
                        ? !addTemplateFromItems(name, first)
                        : !addLookedUp(name, first))
                    return;
                continue;
            }
            if (bands() == nullptr) {
                failure_.kind = ListingFailure::Kind::noBands;
                return;
            }
            if (way == ListingWay::shortest ? !addFromItems(position) : !addEachLookedUp(pair))
                return;
        }
        if (index_.fault()) {
            failure_.kind = ListingFailure::Kind::fault;
            failure_.fault = &*index_.fault();
        }
    }

    static std::size_t templateCount(const PairIndex &index) {
        return static_cast<std::size_t>(
            std::count_if(index.pairs().begin(), index.pairs().end(),
                          [](const PairIndex::Pair &pair) { return pair.numbering != Numbering::wavelength; }));
    }

    // Whether every wavelength-numbered pair's names can be made from its
    // items: no other pair's items and no alias might fit them.
    bool shortcutHolds() const {
        std::optional<OtherHeaders> others;
        for (std::size_t position = 0; position < index_.pairs().size(); position++) {
            const PairIndex::Pair &pair = index_.pairs()[position];
            if (pair.numbering != Numbering::wavelength)
                continue;
            if (!others)
                others.emplace(index_);
            if (others->mayFitNamesOf(position) || aliasMayFit(aliases_, pair.prefix(), pair.suffix()))
                return false;
        }
        return true;
    }

    // The sensor's bands, asked until they are given; once given, each
    // band's decimal text is made once for all the names.
    const SensorWavelengths *bands() {
        if (bands_ != nullptr)
            return bands_;
        bands_ = askBands_();
        if (bands_ == nullptr)
            return nullptr;
        allBands_.resize(bands_->count);
        std::unordered_set<int32_t> met;
        met.reserve(bands_->count);
        for (std::size_t band = 0; band < bands_->count; band++) {
            BandText &text = allBands_[band];
            text.wavelength = bands_->wavelengths[band];
            text.length = static_cast<std::uint8_t>(
                std::to_chars(text.digits, text.digits + maxDigits, text.wavelength).ptr - text.digits);
            if (met.insert(text.wavelength).second)
                distinctBands_.push_back(text);
        }
        // The names to come are known now, nearly: their room at once (the
        // texts' on their next growth, not under a name being looked up).
        const ListingRoom room = listingRoom(index_, *bands_);
        if (withEntries_)
            list_.entries.reserve(room.names);
        textsRoom_ = room.textBytes + piece; // and writeNumberedName's slack
        return bands_;
    }

    // Where to write a name of length bytes and its NUL: after the names
    // listed.  Valid until the next call.
    char *textRoom(std::size_t length) {
        const std::size_t needed = used_ + length + 1;
        if (textsCapacity_ < needed) {
            const std::size_t capacity = std::max({needed, textsRoom_, 2 * textsCapacity_});
            std::unique_ptr<char[]> texts(new char[capacity]);
            if (used_ > 0)
                std::memcpy(texts.get(), list_.texts.get(), used_);
            list_.texts = std::move(texts);
            textsCapacity_ = capacity;
        }
        return list_.texts.get() + used_;
    }

    // The name at textRoom listed, as standing for position.
    void addName(std::size_t length, std::size_t position, int32_t number, bool isTemplate, std::size_t alias) {
        if (withEntries_) {
            // Aliases are fewer than 2^31.
            const auto aliasPlace = static_cast<std::uint32_t>(alias == noAlias ? 0 : alias + 1);
            list_.entries.push_back({static_cast<std::uint32_t>(position), number, aliasPlace, isTemplate});
        }
        used_ += length + 1;
        list_.count++;
    }

    // name (at textRoom) looked up (its alias applied) and added as the
    // lookup answers; a name the lookup does not find is added as the
    // template of the pair at templatePair, or left out (noTemplate: a
    // wavelength name).  False when the listing fails.
    bool addLookedUp(std::string_view name, std::size_t templatePair) {
        const std::size_t alias = aliasOf(aliases_, name);
        const std::string_view search = alias != noAlias ? aliases_.targets[alias] : name;
        IndexCandidates candidates(index_, search);
        const LookupResult result = findFirstMatch(candidates, [&](int32_t wavelength) {
            const SensorWavelengths *bands = this->bands();
            if (bands == nullptr)
                return BandAnswer::cannotTell;
            return sensorfile::bandsHoldWavelength(bands->wavelengths, static_cast<int64_t>(bands->count), wavelength)
                       ? BandAnswer::hasBand
                       : BandAnswer::noBand;
        });
        using Outcome = LookupResult::Outcome;
        switch (result.outcome) {
        case Outcome::found:
            addName(name.size(), result.pair.position, result.number, false, alias);
            return true;
        case Outcome::cannotTell:
            failure_.kind = ListingFailure::Kind::cannotTell;
            failure_.name = std::string(name);
            failure_.number = result.number;
            return false;
        case Outcome::fault:
            failure_.kind = ListingFailure::Kind::fault;
            failure_.fault = result.fault;
            return false;
        case Outcome::notFound:
            break;
        }
        if (templatePair != noTemplate) // a template (or a name an alias takes elsewhere): its first pair stands for it
            addName(name.size(), templatePair, -1, true, noAlias);
        return true;
    }

    // Whether no numbered pair's prefix or suffix holds a '<'.  Then no
    // number's text (a sign and digits: isValidInt) fits a placeholder's
    // template name PREFIX<designator>SUFFIX, whose designator holds no
    // digit: outside the designator, the number's pair's prefix or suffix
    // would take the placeholder's '<'.
    bool noNumberedItemHoldsAPlaceholder() const {
        return std::none_of(index_.pairs().begin(), index_.pairs().end(), [](const PairIndex::Pair &pair) {
            return pair.numbering != Numbering::none &&
                   (pair.prefix().find('<') != std::string_view::npos ||
                    pair.suffix().find('<') != std::string_view::npos);
        });
    }

    static bool holdsADigit(std::string_view text) { return std::any_of(text.begin(), text.end(), isDigit); }

    // A numbered pair's template name (at textRoom) added as the lookup
    // answers, where no number fits it (noNumberedItemHoldsAPlaceholder):
    // the lookup's one candidate is an unnumbered pair of the name, else it
    // ends at the index's fault or finds nothing.  A name an alias takes is
    // looked up.  False when the listing fails.
    bool addTemplateFromItems(std::string_view name, std::size_t templatePair) {
        if (aliasOf(aliases_, name) != noAlias)
            return addLookedUp(name, templatePair);
        const std::uint32_t unnumbered = index_.firstUnnumbered(name);
        if (unnumbered != PairIndex::noPosition) {
            addName(name.size(), unnumbered, -1, false, noAlias);
            return true;
        }
        if (index_.fault()) {
            failure_.kind = ListingFailure::Kind::fault;
            failure_.fault = &*index_.fault();
            return false;
        }
        addName(name.size(), templatePair, -1, true, noAlias);
        return true;
    }

    // The first pair whose template name is name (the name of the pair at
    // position, at textRoom): kept, when it is the first, read back from the
    // texts where it is listed.
    std::size_t keepTemplate(std::size_t position, std::string_view name) {
        const auto kept = static_cast<std::uint32_t>(keptTemplates_.size());
        const std::uint32_t first =
            firstOfTemplate_.insert(TextHash().add(name).value(), kept, [&](std::uint32_t other) {
                const KeptTemplate &held = keptTemplates_[other];
                return std::string_view(list_.texts.get() + held.text, held.length) == name;
            });
        if (first == kept)
            keptTemplates_.push_back(
                {used_, static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(position)});
        return keptTemplates_[first].position;
    }

    // A name of the pair, PREFIX + a band's digits + SUFFIX, written at
    // textRoom with its NUL.
    std::string_view writeNumberedName(const BandText &band) {
        const std::size_t prefix = itemTexts_.prefix, suffix = itemTexts_.suffix;
        const std::size_t length = prefix + band.length + suffix;
        // Each part copied in whole pieces (no call per name), from the
        // pair's padded texts and into room after the name, what follows a
        // part written over.
        char *const text = textRoom(length + piece);
        copyPieces(text, itemTexts_.texts.data(), prefix);
        std::memcpy(text + prefix, band.digits, maxDigits);
        copyPieces(text + prefix + band.length, itemTexts_.texts.data() + itemTexts_.suffixAt, suffix);
        text[length] = '\0';
        return std::string_view(text, length);
    }

    // The pair's prefix and suffix for writeNumberedName, each followed by a
    // piece's room.
    void startNames(const PairIndex::Pair &pair) {
        const std::string_view prefix = pair.prefix(), suffix = pair.suffix();
        itemTexts_.prefix = prefix.size();
        itemTexts_.suffix = suffix.size();
        itemTexts_.suffixAt = prefix.size() + piece;
        itemTexts_.texts.resize(itemTexts_.suffixAt + suffix.size() + piece);
        std::memcpy(itemTexts_.texts.data(), prefix.data(), prefix.size());
        std::memcpy(itemTexts_.texts.data() + itemTexts_.suffixAt, suffix.data(), suffix.size());
    }

    static void copyPieces(char *to, const char *from, std::size_t size) {
        for (std::size_t at = 0; at < size; at += piece)
            std::memcpy(to + at, from + at, piece);
    }

    // Every name of the pair looked up, each name once over the listing.
    bool addEachLookedUp(const PairIndex::Pair &pair) {
        startNames(pair);
        for (const BandText &band : allBands_) {
            if (!inRegion(pair, band.wavelength))
                continue;
            const std::string_view name = writeNumberedName(band);
            if (!seen_.insert(std::string(name)).second)
                continue;
            if (!addLookedUp(name, noTemplate))
                return false;
        }
        return true;
    }

    // The names of the pair at position made from its items, where no
    // other pair's items and no alias fit them: a name was listed before
    // when an earlier pair of the same prefix and suffix has its wavelength
    // in its region (or an earlier band has the same wavelength); the
    // lookup gives it to the first pair that can give it: an unnumbered
    // pair of that full name, an earlier pair of the same prefix and suffix
    // numbered without a region, or this one.
    bool addFromItems(std::size_t position) {
        const PairIndex::Pair &pair = index_.pairs()[position];
        const std::uint32_t sameItems = index_.firstWithHeader(position);
        // An unnumbered pair of a name only changes which pair stands for it.
        const bool unnumberedMayFit = withEntries_ && index_.hasUnnumbered() && mayHaveUnnumberedName(pair);
        startNames(pair);
        for (const BandText &band : distinctBands_) {
            const int32_t wavelength = band.wavelength;
            if (!inRegion(pair, wavelength))
                continue;
            std::size_t winner = position;
            bool listed = false;
            for (std::uint32_t other = sameItems; other != position && other != PairIndex::noPosition;
                 other = index_.nextWithHeader(other)) {
                const PairIndex::Pair &earlier = index_.pairs()[other];
                if (earlier.numbering == Numbering::wavelength) {
                    if (inRegion(earlier, wavelength)) {
                        listed = true;
                        break;
                    }
                } else if (winner == position) {
                    winner = other;
                }
            }
            if (listed)
                continue;
            const std::string_view name = writeNumberedName(band);
            int32_t number = wavelength;
            if (unnumberedMayFit) {
                const std::uint32_t unnumbered = index_.firstUnnumbered(name);
                if (unnumbered < winner) {
                    winner = unnumbered;
                    number = -1;
                }
            }
            addName(name.size(), winner, number, false, noAlias);
        }
        return true;
    }

    // Whether an unnumbered pair's full name might be a name of the pair
    // (its prefix, a number's text, its suffix): where none is, its names
    // need no lookup among the unnumbered.
    bool mayHaveUnnumberedName(const PairIndex::Pair &pair) {
        if (unnumberedNames_.empty()) {
            for (const PairIndex::Pair &each : index_.pairs())
                if (each.numbering == Numbering::none)
                    unnumberedTexts_.push_back(std::string(each.prefix()).append(each.suffix()));
            sortByBytes(unnumberedTexts_, unnumberedNames_);
        }
        auto fits = [&](std::string_view name) {
            return name.size() > pair.prefix().size() + pair.suffix().size() && endsWith(name, pair.suffix());
        };
        return anyStartingWith(unnumberedNames_, pair.prefix(), '+', '9', fits); // a sign or a digit
    }

    const PairIndex &index_;
    const AliasNames &aliases_;
    const std::function<const SensorWavelengths *()> &askBands_;
    NameList &list_;
    const std::size_t templates_; // the pairs that are not wavelength-numbered
    const bool withEntries_;
    std::size_t used_ = 0;        // the bytes of the texts that hold listed names
    std::size_t textsCapacity_ = 0; // the bytes made for the texts
    std::size_t textsRoom_ = 0;     // the bytes they take on their next growth
    ListingFailure failure_;
    const SensorWavelengths *bands_ = nullptr;
    std::vector<BandText> allBands_;      // each band, in order
    std::vector<BandText> distinctBands_; // the same without a wavelength met before
    struct {
        std::vector<char> texts; // the prefix at 0, the suffix at suffixAt
        std::size_t prefix = 0, suffix = 0, suffixAt = 0;
    } itemTexts_; // the pair's, for writeNumberedName
    std::vector<KeptTemplate> keptTemplates_;
    PositionTable firstOfTemplate_; // a template name -> its place in keptTemplates_
    std::unordered_set<std::string> seen_;
    std::vector<std::string> unnumberedTexts_;      // the unnumbered pairs' full names, once asked
    std::vector<std::string_view> unnumberedNames_; // the same, ascending
};

} // namespace

ListingRoom listingRoom(const PairIndex &index, const SensorWavelengths &bands) {
    // The bands by wavelength, with the digits of those before each: a
    // region's bands and their digits by two searches, not a pass over the
    // bands per pair.
    std::vector<int32_t> wavelengths(bands.wavelengths, bands.wavelengths + bands.count);
    std::sort(wavelengths.begin(), wavelengths.end());
    std::vector<std::size_t> digitsBefore(bands.count + 1, 0);
    for (std::size_t band = 0; band < bands.count; band++) {
        char text[16];
        digitsBefore[band + 1] = digitsBefore[band] + static_cast<std::size_t>(
            std::to_chars(text, text + sizeof text, wavelengths[band]).ptr - text);
    }
    ListingRoom room;
    for (const PairIndex::Pair &pair : index.pairs()) {
        const std::size_t items = pair.prefix().size() + pair.suffix().size() + 1;
        if (pair.numbering != Numbering::wavelength) {
            room.names++;
            room.textBytes += items + pair.designator().size() + 2; // <designator>
            continue;
        }
        if (pair.waveMin > pair.waveMax)
            continue;
        const auto first = static_cast<std::size_t>(
            std::lower_bound(wavelengths.begin(), wavelengths.end(), pair.waveMin) - wavelengths.begin());
        const auto end = static_cast<std::size_t>(
            std::upper_bound(wavelengths.begin(), wavelengths.end(), pair.waveMax) - wavelengths.begin());
        room.names += end - first;
        room.textBytes += (end - first) * items + digitsBefore[end] - digitsBefore[first];
    }
    return room;
}

ListingFailure listProductNames(const PairIndex &index, const AliasNames &aliases,
                                const std::function<const SensorWavelengths *()> &bands, NameList &list,
                                ListingKeeps keeps, ListingWay way) {
    return Listing(index, aliases, bands, list, keeps).run(way);
}

ListingFailure listProductNames(const PairIndex &index, const AliasNames &aliases,
                                const std::function<const SensorWavelengths *()> &bands,
                                const std::function<void(const ListedEntry &)> &add, ListingWay way) {
    NameList list;
    const ListingFailure failure = listProductNames(index, aliases, bands, list, ListingKeeps::entries, way);
    std::size_t at = 0;
    list.forEachText([&](const char *text, std::size_t length) {
        const ListedName &listed = list.entries[at++];
        add({std::string_view(text, length), listed.position, listed.number, listed.isTemplate != 0,
             listed.alias()});
    });
    return failure;
}

} // namespace catalogue
