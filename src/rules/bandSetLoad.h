// The load of one open characteristics file into a fresh band set: its two
// passes over the lines, and what a checker hears of them.
#pragma once

#include "rules/sensorFileKeys.h"
#include "zoracat.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace sensorfile {

// ---- Band sets ----

struct FreeDeleter {
    void operator()(void *block) const { std::free(block); }
};
template <typename T> using BandValues = std::unique_ptr<T[], FreeDeleter>;

// One load's arrays.  Each array holds arraySize elements (the first
// "Nbands" of the file); bandCount is N as the file left it, which a later
// "Nbands" line may lower (even below 1) but never raise past arraySize.
struct BandSet {
    int32_t bandCount = 0;
    int32_t arraySize = 0;
    BandValues<int32_t> bindx; // its own index: 0, 1, 2, ...
    BandValues<float> fwave;   // wavelength as written, nm
    BandValues<int32_t> iwave; // wavelength rounded, halves away from zero
    std::array<BandValues<float>, perBandFamilyCount> perBand;

    float *values(BandArray array) const { return perBand[static_cast<size_t>(array)].get(); }
};

// The most bands a file may give.  No sensor comes near it (the largest
// have a few hundred), while a hostile "Nbands" near the 32-bit limit would
// have the load claim 280 GB and write to 40 GB of it: where the system
// overcommits memory the allocations succeed and filling the initial values
// gets the process killed.  A larger count is refused as memory that cannot
// be had.
constexpr int32_t maxBandCount = 100000;

// A fresh set of arraySize bands with the initial values (bindx its index,
// 1.0 in t_co2, k_no2, a_h2o and oobwv01, 0 elsewhere), or nothing when
// arraySize is above maxBandCount or the memory cannot be had (nothing is
// left allocated then).
std::optional<BandSet> allocateBandSet(int32_t arraySize);

// The 32-bit float wavelength rounded to the nearest whole number, halves
// away from zero.  Values beyond the 32-bit range saturate at its ends and
// NaN gives 0 (a plain conversion would be undefined there).
int32_t roundWavelength(float wavelength);

// ---- Findings: what a checker reports about a file ----

struct Finding {
    enum class Kind {
        LineWithoutEquals,      // no "=", and not blank or white space then "#": ignored
        LongLineInPieces,       // more than 78 characters: this piece ends before the line feed
        KeyBeforeNbands,        // a key before the first "Nbands" line: read but not applied
        UnknownKey,             // no key family: empty keys, "f0(1)", "F0(01)", "F0 (1)"
        BandNumberOutOfRange,   // "Lambda(i)" with i outside 1 to N
        NoBandForNumber,        // a per-band key whose number is neither a band number nor any band's wavelength
        NbandsChanged,          // a later "Nbands" that differs from the first: accepted as N
        NbandsBeyondArrays,     // a later "Nbands" above the first: N becomes the first count
        NbandsOutOfRange,       // a later "Nbands" value outside the signed 32-bit range: ignored
        NoNbandsLine,           // no "Nbands" line: the load fails (lineNumber: the last line)
        FirstNbandsBelowOne,    // the first "Nbands" is less than 1: the load fails
        FirstNbandsOutOfRange,  // the first "Nbands" lies outside the 32-bit range: the load fails
        LastLineWithoutLineEnd, // the last line has no line feed (as a cut file ends); it is applied all the same
    };
    Kind kind;
    int lineNumber;       // 1-based line of the file (a piece counts as its line); at the end: the last line
    std::string_view key;   // the key of the line, when it has one
    int64_t number = 0;     // the band number, wavelength or count concerned
    std::string_view value; // the value of the line, when it has one
};

using FindingObserver = std::function<void(const Finding &)>;

// A line that the load applied, for a checker that looks across lines (a
// band's wavelength set twice, bands without one, families set for some
// bands only).
struct AppliedLine {
    enum class Kind { Nbands, Lambda, PerBand };
    Kind kind;
    int lineNumber;
    std::string_view key;
    std::string_view value;          // as parseline gives it
    int32_t band = -1;               // Lambda, PerBand: the 0-based band set
    BandArray array = BandArray::Fo; // PerBand
    int32_t bandCount = 0;           // N after the line (an "Nbands" outside the 32-bit range is not applied)
};

using AppliedLineObserver = std::function<void(const AppliedLine &)>;

// ---- The load ----

struct BandSetLoad {
    enum class Failure { None, NoBandCount, Storage };
    Failure failure = Failure::None;
    std::optional<BandSet> bands; // the new set when failure is None
    int32_t requestedBands = 0;   // Storage: the count that could not be allocated
};

// Reads an open file from its current position to its end into a fresh
// band set.  Pass 1 reads lines up to the first "Nbands" line; its count
// (which must be at least 1 and inside the 32-bit range) sizes the arrays
// (a count above maxBandCount is a Storage failure).
// Pass 2 applies the lines after it: "Nbands" changes N (never beyond the
// arrays' size; a value outside the 32-bit range is ignored), "Lambda(i)"
// sets band i's wavelengths, and a per-band key sets the lowest band whose
// 1-based number or current rounded wavelength its number gives.  Comment
// lines ("#" first), blank lines (a line feed first) and lines without "="
// are skipped.  The observers, when given, hear every finding and every
// applied line; they never change the result.  The file is not closed.
BandSetLoad loadBandSet(FILE *file, const FindingObserver &observer = {},
                        const AppliedLineObserver &appliedLines = {});

} // namespace sensorfile
