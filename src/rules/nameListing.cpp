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
    std::string from(start);
    from += first;
    auto text = [](const Text &entry) -> std::string_view {
        if constexpr (std::is_same_v<Text, std::string_view>)
            return entry;
        else
            return entry.first;
    };
    for (auto it = std::lower_bound(sorted.begin(), sorted.end(), from,
                                    [&](const Text &entry, const std::string &key) { return text(entry) < key; });
         it != sorted.end(); ++it) {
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
            prefixes_.emplace_back(pairs[first].prefix, first);
        std::sort(prefixes_.begin(), prefixes_.end());
        // The text after each run of digits in a numbered pair's suffix:
        // what a name's suffix is when the number ends there.
        forEachTail([&](std::string_view tail, std::uint32_t position) {
            tailsAfterDigits_.insert(TextHash().add(tail).value(), position,
                                     [&](std::uint32_t other) { return isTailOf(tail, other); });
        });
    }

    bool mayFitNamesOf(std::size_t position) const {
        const PairIndex::Pair &pair = index_.pairs()[position];
        const std::string_view prefix = pair.prefix, suffix = pair.suffix;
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
    // Each tail of each numbered pair's suffix, with the pair, in file order.
    template <typename Each> void forEachTail(Each each) const {
        const std::vector<PairIndex::Pair> &pairs = index_.pairs();
        for (std::uint32_t position = 0; position < pairs.size(); position++) {
            if (pairs[position].numbering == Numbering::none)
                continue;
            const std::string_view suffix = pairs[position].suffix;
            for (std::size_t k = 0; k < suffix.size(); k++)
                if (isDigit(suffix[k]) && (k + 1 == suffix.size() || !isDigit(suffix[k + 1])))
                    each(suffix.substr(k + 1), position);
        }
    }

    // Whether tail follows the end of a run of digits in the suffix of the
    // pair at position.
    bool isTailOf(std::string_view tail, std::uint32_t position) const {
        const std::string_view suffix = index_.pairs()[position].suffix;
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
            const std::function<void(const ListedEntry &)> &add)
        : index_(index), aliases_(aliases), bands_(bands), add_(add), firstOfTemplate_(templateCount(index)) {}

    ListingFailure run(ListingWay way) {
        const std::vector<PairIndex::Pair> &pairs = index_.pairs();
        if (way == ListingWay::shortest && !shortcutHolds())
            way = ListingWay::lookupEach;
        for (std::size_t position = 0; position < pairs.size(); position++) {
            const PairIndex::Pair &pair = pairs[position];
            if (pair.lacksRequiredItems) {
                failure_.kind = ListingFailure::Kind::readProblem;
                failure_.problem = requiredItemProblems(pair.nodes.productNode, pair.nodes.algorithmNode).front();
                return failure_;
            }
            if (pair.numbering != Numbering::wavelength) {
                name_ = templateProductName(pair.prefix, pair.suffix, pair.designator);
                keepTemplate(position);
                if (!addLookedUp(false))
                    return failure_;
                continue;
            }
            const SensorWavelengths *bands = bands_();
            if (bands == nullptr) {
                failure_.kind = ListingFailure::Kind::noBands;
                return failure_;
            }
            if (way == ListingWay::shortest ? !addFromItems(position, *bands) : !addEachLookedUp(pair, *bands))
                return failure_;
        }
        if (index_.fault()) {
            failure_.kind = ListingFailure::Kind::fault;
            failure_.fault = &*index_.fault();
        }
        return failure_;
    }

private:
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
            if (others->mayFitNamesOf(position) || aliasMayFit(aliases_, pair.prefix, pair.suffix))
                return false;
        }
        return true;
    }

    // name_ looked up (its alias applied) and added as the lookup answers;
    // a name the lookup does not find is added as a template, or left out
    // (wavelengthName).  False when the listing fails.
    bool addLookedUp(bool wavelengthName) {
        const std::size_t alias = aliasOf(aliases_, name_);
        const std::string_view search = alias != noAlias ? aliases_.targets[alias] : std::string_view(name_);
        IndexCandidates candidates(index_, search);
        const LookupResult result = findFirstMatch(candidates, [&](int32_t wavelength) {
            const SensorWavelengths *bands = bands_();
            if (bands == nullptr)
                return BandAnswer::cannotTell;
            return sensorfile::bandsHoldWavelength(bands->wavelengths, static_cast<int64_t>(bands->count), wavelength)
                       ? BandAnswer::hasBand
                       : BandAnswer::noBand;
        });
        using Outcome = LookupResult::Outcome;
        switch (result.outcome) {
        case Outcome::found:
            add_({name_, result.pair.position, result.number, false, alias});
            return true;
        case Outcome::cannotTell:
            failure_.kind = ListingFailure::Kind::cannotTell;
            failure_.name = name_;
            failure_.number = result.number;
            return false;
        case Outcome::fault:
            failure_.kind = ListingFailure::Kind::fault;
            failure_.fault = result.fault;
            return false;
        case Outcome::notFound:
            break;
        }
        if (!wavelengthName) // a template (or a name an alias takes elsewhere): its first pair stands for it
            add_({name_, firstOfTemplate(), -1, true, noAlias});
        return true;
    }

    // The template name_ of the pair at position, kept (its first pair
    // only) for firstOfTemplate.
    void keepTemplate(std::size_t position) {
        const auto kept = static_cast<std::uint32_t>(templateNames_.size());
        templateNames_.push_back(templateTexts_.size());
        templateTexts_ += name_;
        const std::uint32_t first = firstOfTemplate_.insert(TextHash().add(name_).value(), kept,
                                                            [this](std::uint32_t other) { return isTemplate(other); });
        if (first != kept) {
            templateTexts_.resize(templateNames_.back());
            templateNames_.pop_back();
        } else {
            templatePairs_.push_back(static_cast<std::uint32_t>(position));
        }
    }

    // The first pair whose template name is name_ (one that was kept).
    std::size_t firstOfTemplate() const {
        return templatePairs_[firstOfTemplate_.find(TextHash().add(name_).value(),
                                                     [this](std::uint32_t kept) { return isTemplate(kept); })];
    }

    // Whether a kept template is name_.
    bool isTemplate(std::uint32_t kept) const {
        const std::size_t start = templateNames_[kept];
        const std::size_t end = kept + 1 < templateNames_.size() ? templateNames_[kept + 1] : templateTexts_.size();
        return std::string_view(templateTexts_).substr(start, end - start) == name_;
    }

    // The names of one pair for its wavelengths, written in place: the
    // prefix once (startNames), then each wavelength's digits and the suffix
    // after it (nameFor), followed by a NUL.  A name per band of each pair:
    // no string call per name.
    void startNames(const PairIndex::Pair &pair) {
        const std::size_t room = pair.prefix.size() + maxDigits + pair.suffix.size() + 1;
        if (nameRoom_.size() < room)
            nameRoom_.resize(room);
        std::memcpy(nameRoom_.data(), pair.prefix.data(), pair.prefix.size());
    }
    std::string_view nameFor(const PairIndex::Pair &pair, int32_t wavelength) {
        char *const digits = nameRoom_.data() + pair.prefix.size();
        char *const end = std::to_chars(digits, digits + maxDigits, wavelength).ptr;
        std::memcpy(end, pair.suffix.data(), pair.suffix.size());
        end[pair.suffix.size()] = '\0';
        return std::string_view(nameRoom_.data(), static_cast<std::size_t>(end - nameRoom_.data()) + pair.suffix.size());
    }

    // Every name of the pair looked up, each name once over the listing.
    bool addEachLookedUp(const PairIndex::Pair &pair, const SensorWavelengths &bands) {
        startNames(pair);
        for (std::size_t band = 0; band < bands.count; band++) {
            const int32_t wavelength = bands.wavelengths[band];
            if (!inRegion(pair, wavelength))
                continue;
            name_.assign(nameFor(pair, wavelength));
            if (!seen_.insert(name_).second)
                continue;
            if (!addLookedUp(true))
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
    bool addFromItems(std::size_t position, const SensorWavelengths &bands) {
        const PairIndex::Pair &pair = index_.pairs()[position];
        const std::uint32_t sameItems = index_.firstWithHeader(position);
        const std::vector<bool> &repeated = repeatedBands(bands);
        const bool unnumberedMayFit = index_.hasUnnumbered() && mayHaveUnnumberedName(pair);
        startNames(pair);
        for (std::size_t band = 0; band < bands.count; band++) {
            const int32_t wavelength = bands.wavelengths[band];
            if (!inRegion(pair, wavelength) || repeated[band])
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
            const std::string_view name = nameFor(pair, wavelength);
            int32_t number = wavelength;
            if (unnumberedMayFit) {
                const std::uint32_t unnumbered = index_.firstUnnumbered(name);
                if (unnumbered < winner) {
                    winner = unnumbered;
                    number = -1;
                }
            }
            add_({name, winner, number, false, noAlias});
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
                    unnumberedTexts_.push_back(std::string(each.prefix).append(each.suffix));
            unnumberedNames_.assign(unnumberedTexts_.begin(), unnumberedTexts_.end());
            std::sort(unnumberedNames_.begin(), unnumberedNames_.end());
        }
        auto fits = [&](std::string_view name) {
            return name.size() > pair.prefix.size() + pair.suffix.size() && endsWith(name, pair.suffix);
        };
        return anyStartingWith(unnumberedNames_, pair.prefix, '+', '9', fits); // a sign or a digit
    }

    // Whether each band's wavelength is an earlier band's too.
    const std::vector<bool> &repeatedBands(const SensorWavelengths &bands) {
        if (repeatedFor_ != bands.wavelengths || repeated_.size() != bands.count) {
            repeated_.assign(bands.count, false);
            std::unordered_set<int32_t> met;
            met.reserve(bands.count);
            for (std::size_t band = 0; band < bands.count; band++)
                repeated_[band] = !met.insert(bands.wavelengths[band]).second;
            repeatedFor_ = bands.wavelengths;
        }
        return repeated_;
    }

    const PairIndex &index_;
    const AliasNames &aliases_;
    const std::function<const SensorWavelengths *()> &bands_;
    const std::function<void(const ListedEntry &)> &add_;
    ListingFailure failure_;
    std::string name_;
    static constexpr std::size_t maxDigits = 11; // of an int32_t, its sign included
    std::vector<char> nameRoom_;
    // The template names, each once, one after another: where each starts,
    // and its first pair.
    std::string templateTexts_;
    std::vector<std::size_t> templateNames_;
    std::vector<std::uint32_t> templatePairs_;
    PositionTable firstOfTemplate_; // a template name -> its place in templateNames_
    std::unordered_set<std::string> seen_;
    std::vector<bool> repeated_;
    std::vector<std::string> unnumberedTexts_;        // the unnumbered pairs' full names, once asked
    std::vector<std::string_view> unnumberedNames_; // the same, ascending
    const int32_t *repeatedFor_ = nullptr;
};

} // namespace

ListingRoom listingRoom(const PairIndex &index, const SensorWavelengths &bands) {
    std::vector<std::size_t> digits(bands.count);
    for (std::size_t band = 0; band < bands.count; band++) {
        char text[16];
        digits[band] = static_cast<std::size_t>(
            std::to_chars(text, text + sizeof text, bands.wavelengths[band]).ptr - text);
    }
    ListingRoom room;
    for (const PairIndex::Pair &pair : index.pairs()) {
        const std::size_t items = pair.prefix.size() + pair.suffix.size() + 1;
        if (pair.numbering != Numbering::wavelength) {
            room.names++;
            room.textBytes += items + pair.designator.size() + 2; // <designator>
            continue;
        }
        for (std::size_t band = 0; band < bands.count; band++)
            if (inRegion(pair, bands.wavelengths[band])) {
                room.names++;
                room.textBytes += items + digits[band];
            }
    }
    return room;
}

ListingFailure listProductNames(const PairIndex &index, const AliasNames &aliases,
                                const std::function<const SensorWavelengths *()> &bands,
                                const std::function<void(const ListedEntry &)> &add, ListingWay way) {
    return Listing(index, aliases, bands, add).run(way);
}

} // namespace catalogue
