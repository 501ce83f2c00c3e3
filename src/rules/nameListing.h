// The names a run for a sensor can ask for, as `zoracat products --sensor`
// lists them, from the catalogue's pair index, without a record per name:
// in walk order, an unnumbered pair's full name; a band- or
// integer-numbered pair's template (PREFIX<band>SUFFIX); a
// wavelength-numbered pair once for each of the sensor's bands inside its
// region that the lookup gives, each such name once.  Each name comes with
// the pair whose record stands for it: the pair the lookup gives (with the
// number it matched and the alias it applied), or for a template, which no
// lookup gives, the first pair of that template.
//
// The lookup's answer for a wavelength name is the first pair in file order
// that can give the name.  Where no other pair's naming items could fit the
// names of a wavelength-numbered pair (the usual catalogue), its names are
// made from its prefix and suffix and the band wavelengths and that answer
// is found among the pairs of the same prefix and suffix and the unnumbered
// names; where one might, every name is looked up through the lookup
// engine, as the rule says.  Likewise a template name: where no numbered
// pair's prefix or suffix holds a '<', no number fits a placeholder's name,
// and the lookup's answer is an unnumbered pair of that name or none.  Both
// give the same list.
//
// No state, no printing, no exits: the caller words the failures.
#pragma once

#include "rules/catalogueIndex.h"
#include "rules/catalogueProblems.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

// The band wavelengths the lookup asks about (the sensor's lookup bands).
struct SensorWavelengths {
    const int32_t *wavelengths = nullptr;
    std::size_t count = 0;
};

// The aliases a sensor sees: their names in ascending byte order (as a
// std::map keeps them), each with the full name it stands for.
struct AliasNames {
    std::vector<std::string_view> names;
    std::vector<std::string_view> targets;
};

inline constexpr std::size_t noAlias = SIZE_MAX;

// One listed name.
struct ListedEntry {
    std::string_view name; // valid during the call that gives it; a NUL follows it
    std::size_t position;  // the pair whose record stands for it
    int32_t number;        // the number the lookup matched (-1: none; a template: -1)
    bool isTemplate;
    std::size_t alias; // the alias applied, its place in AliasNames (noAlias: none)
};

// Why a listing stopped short.
struct ListingFailure {
    enum class Kind {
        none,
        readProblem, // problem: the first problem of a pair's full read
        noBands,     // a wavelength-numbered pair was met and the sensor's bands cannot be read
        cannotTell,  // a name's lookup needed a band the sensor's unreadable file would tell:
                     // name (as listed) and number
        fault,       // fault: where the pairs end (the index's)
    };
    Kind kind = Kind::none;
    Problem problem{};
    std::string name;
    int32_t number = -1;
    const CursorFault *fault = nullptr;
};

// How the listing goes about a wavelength-numbered pair's names.
enum class ListingWay {
    shortest,   // made from the pair's items wherever no other pair could fit them
    lookupEach, // every name looked up (what the rule says, for a check of the other)
};

// At most how many names the listing gives for these bands, and how many
// bytes their texts take, each with a NUL: a name for each pair that is not
// wavelength-numbered, and for each band inside a wavelength-numbered pair's
// region; for storage made once, not grown name by name.
struct ListingRoom {
    std::size_t names = 0;
    std::size_t textBytes = 0;
};
ListingRoom listingRoom(const PairIndex &index, const SensorWavelengths &bands);

// What stands for a listed name, in twelve bytes (a listing may hold
// hundreds of thousands).
struct ListedName {
    std::uint32_t position; // as ListedEntry's
    int32_t number;         // as ListedEntry's
    // The alias's place in AliasNames plus one (0: none): aliases are far
    // fewer than 2^31.
    std::uint32_t aliasPlace : 31;
    std::uint32_t isTemplate : 1;

    // As ListedEntry's.
    std::size_t alias() const { return aliasPlace == 0 ? noAlias : aliasPlace - 1; }
};

// The names listed, in order: their texts one after another in texts, each
// followed by a NUL (a name holds none: its parts are the document's texts,
// digits and the template's brackets), and, when the listing is asked for
// them, what stands for each in entries.  Written straight into by the
// listing, a name at a time, with room made once for them all.
struct NameList {
    std::unique_ptr<char[]> texts; // made without filling: the listing writes every byte it keeps
    std::size_t textBytes = 0;     // of texts, the names' NULs included
    std::size_t count = 0;         // the names listed
    std::vector<ListedName> entries; // one a name, or none when not asked for

    // Each name's text in order, to each(text, length).
    template <typename Each> void forEachText(Each each) const {
        const char *at = texts.get();
        for (std::size_t name = 0; name < count; name++) {
            const std::size_t length = std::strlen(at);
            each(at, length);
            at += length + 1;
        }
    }
};

// What a listing keeps of each name besides its text.
enum class ListingKeeps {
    texts,   // the names alone (what a names call gives)
    entries, // and what stands for each (what a visit reads)
};

// Lists the names into list (emptied first; on a failure it holds the
// names before it), with their entries when keeps says so: without them a
// listing also skips what only they need (which pair stands for a name).
// bands gives the sensor's wavelengths, or null when they cannot be read;
// it is asked on first need (a wavelength-numbered pair, a lookup's band
// question) and again after each null answer, not after it gave them.
ListingFailure listProductNames(const PairIndex &index, const AliasNames &aliases,
                                const std::function<const SensorWavelengths *()> &bands, NameList &list,
                                ListingKeeps keeps, ListingWay way = ListingWay::shortest);

// The same, calling add for each name in order (the names before a failure
// too).
ListingFailure listProductNames(const PairIndex &index, const AliasNames &aliases,
                                const std::function<const SensorWavelengths *()> &bands,
                                const std::function<void(const ListedEntry &)> &add,
                                ListingWay way = ListingWay::shortest);

} // namespace catalogue
