// The sensor characteristics file "zelta_sensor_info.dat": where it lives,
// how its lines split into keys and values, which key fills which per-band
// array, and the load of one open file into a fresh band set.
//
// Everything here is stateless: no globals, no output, no exits.  The band
// store of one sensor, its messages and its queries live in process/rdsensorinfo.cpp.
#pragma once

#include "rules/dataFile.h"
#include "zoracat.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sensorfile {

constexpr const char *fileName = "zelta_sensor_info.dat";

// Flags bit that looks for the file under the data root's "eval/" tree.
constexpr int32_t evaluationFlag = 0x20;

// Paths are limited to buffers of this many bytes, terminating zero included.
constexpr size_t pathBufferSize = 4096;

// Lines are read through a buffer of this size: at most 79 characters per
// read, so a line of more than 78 characters before its line feed arrives
// in pieces, each treated as a line of its own.  parseline's key and value
// buffers have the same size.
constexpr int lineBufferSize = 80;

// The per-band arrays that a key family fills, in the order in which the
// file's keys are tried.  Each enumerator is named after its array.
enum class BandArray : uint8_t {
    Fo, Tau_r, k_oz, t_co2, k_no2,
    a_h2o, b_h2o, c_h2o, d_h2o, e_h2o, f_h2o, g_h2o,
    awhite, aw, bbw, wed, waph,
    ooblw01, ooblw02, ooblw03,
    oobwv01, oobwv02, oobwv03, oobwv04, oobwv05, oobwv06,
    oobwv07, oobwv08, oobwv09, oobwv10, oobwv11, oobwv12,
};

// 32 per-band families; with bindx, fwave and iwave a band set holds 35
// arrays.
constexpr size_t perBandFamilyCount = 32;
constexpr size_t bandArrayCount = perBandFamilyCount + 3;

// One per-band key family: the key "familyName(%d)" fills the float array
// arrayName, whose elements start at initialValue; rdsensorinfo delivers the
// array under queryName.
struct KeyFamily {
    BandArray array;
    const char *familyName;
    const char *arrayName;
    const char *queryName;
    float initialValue;
};

// The families in the order of BandArray (keyFamilies[i].array == i).
// Exactly four arrays start at 1.0: t_co2, k_no2, a_h2o and oobwv01.
inline constexpr std::array<KeyFamily, perBandFamilyCount> keyFamilies = {{
    {BandArray::Fo, "F0", "Fo", "Fobar", 0.0f},
    {BandArray::Tau_r, "Tau_r", "Tau_r", "Tau_r", 0.0f},
    {BandArray::k_oz, "k_oz", "k_oz", "k_oz", 0.0f},
    {BandArray::t_co2, "t_co2", "t_co2", "t_co2", 1.0f},
    {BandArray::k_no2, "k_no2", "k_no2", "k_no2", 1.0f},
    {BandArray::a_h2o, "a_h2o", "a_h2o", "a_h2o", 1.0f},
    {BandArray::b_h2o, "b_h2o", "b_h2o", "b_h2o", 0.0f},
    {BandArray::c_h2o, "c_h2o", "c_h2o", "c_h2o", 0.0f},
    {BandArray::d_h2o, "d_h2o", "d_h2o", "d_h2o", 0.0f},
    {BandArray::e_h2o, "e_h2o", "e_h2o", "e_h2o", 0.0f},
    {BandArray::f_h2o, "f_h2o", "f_h2o", "f_h2o", 0.0f},
    {BandArray::g_h2o, "g_h2o", "g_h2o", "g_h2o", 0.0f},
    {BandArray::awhite, "awhite", "awhite", "awhite", 0.0f},
    {BandArray::aw, "aw", "aw", "aw", 0.0f},
    {BandArray::bbw, "bbw", "bbw", "bbw", 0.0f},
    {BandArray::wed, "wed", "wed", "wed", 0.0f},
    {BandArray::waph, "waph", "waph", "waph", 0.0f},
    {BandArray::ooblw01, "ooblw01", "ooblw01", "ooblw01", 0.0f},
    {BandArray::ooblw02, "ooblw02", "ooblw02", "ooblw02", 0.0f},
    {BandArray::ooblw03, "ooblw03", "ooblw03", "ooblw03", 0.0f},
    {BandArray::oobwv01, "oobwv01", "oobwv01", "oobwv01", 1.0f},
    {BandArray::oobwv02, "oobwv02", "oobwv02", "oobwv02", 0.0f},
    {BandArray::oobwv03, "oobwv03", "oobwv03", "oobwv03", 0.0f},
    {BandArray::oobwv04, "oobwv04", "oobwv04", "oobwv04", 0.0f},
    {BandArray::oobwv05, "oobwv05", "oobwv05", "oobwv05", 0.0f},
    {BandArray::oobwv06, "oobwv06", "oobwv06", "oobwv06", 0.0f},
    {BandArray::oobwv07, "oobwv07", "oobwv07", "oobwv07", 0.0f},
    {BandArray::oobwv08, "oobwv08", "oobwv08", "oobwv08", 0.0f},
    {BandArray::oobwv09, "oobwv09", "oobwv09", "oobwv09", 0.0f},
    {BandArray::oobwv10, "oobwv10", "oobwv10", "oobwv10", 0.0f},
    {BandArray::oobwv11, "oobwv11", "oobwv11", "oobwv11", 0.0f},
    {BandArray::oobwv12, "oobwv12", "oobwv12", "oobwv12", 0.0f},
}};

inline const KeyFamily &keyFamily(BandArray array) { return keyFamilies[static_cast<size_t>(array)]; }

// What a key of the file names.  Numbers count only when written exactly
// as "%d" writes a signed 32-bit integer: "F0(01)", "F0(+1)", "F0(-0)" and
// "F0 (1)" are Unknown.
struct ParsedKey {
    enum class Kind { Unknown, Nbands, Lambda, PerBand };
    Kind kind = Kind::Unknown;
    BandArray array = BandArray::Fo; // PerBand only
    int32_t number = 0;              // Lambda and PerBand: the number in parentheses
};

// Parses a key once into its family and number.  Keys are compared byte
// for byte, letter case included.
ParsedKey parseKey(std::string_view key);

// ---- Locating the file ----

// Where a sensor's file may be, for a data root, a sensor ID and the flags
// of the call.  The base is the data root, then "/eval/" when the flags
// carry evaluationFlag, else "/", then the sensor directory and "/"; the
// data root is used unchanged.  The subsensor path (base + subsensor
// directory + "/" + fileName) is tried first, the sensor path (base +
// fileName) second.
struct SensorFileLocation {
    bool hasSensorDir = false;     // false: the sensor ID has no directory name
    std::string subsensorPath;     // empty: the sensor has no subsensor directory
    bool subsensorPathFits = true; // false: longer than pathBufferSize allows, so never opened
    std::string sensorPath;        // the path that a failure to open an absent file names
    bool sensorPathFits = true;    // false: longer than pathBufferSize allows, so never opened
};

SensorFileLocation locateSensorFile(const char *dataRoot, int32_t sensorId, int32_t flags);

// The file that was opened, or why none was.  The caller closes the file.
struct OpenedSensorFile {
    FILE *file = nullptr;   // null when no file could be opened
    std::string path;       // the file opened; on failure the file the open message names
    zoracat::DataFile::Status status = zoracat::DataFile::Status::absent; // ok when file is set
    std::string reason;     // on failure: why path cannot be read ("No such file or directory", ...)
    zoracat::FileIdentity identity; // of the file opened
};

// Opens the file through the data-file reader (a regular file within its
// limit; a FIFO, directory, socket or device is never read).  The subsensor
// path first; the sensor path only when the subsensor file is absent
// (ENOENT): a subsensor file that is there but cannot be read (no
// permission, a symbolic link loop, not a regular file, too large) is the
// failure, named by its own path.  A path that does not fit the path
// buffers is never opened (a cut path could name another file): it fails
// with "File name too long".  When neither file exists, the failure names
// the sensor path.
OpenedSensorFile openSensorFile(const SensorFileLocation &location);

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

// White space as the runtime classifies it in the current locale: ASCII
// bytes are decided directly (every locale classifies them as the C locale
// does: space, tab, line feed, vertical tab, form feed, carriage return),
// other bytes are asked of isspace.
bool isWhiteSpace(char c);

// A value as the file gives it: the standard floating-point conversion of
// its leading number (decimal or exponent notation; 0 when it does not
// begin with one), as a 32-bit float.  Read as in the "C" locale, whatever
// the host's: the decimal point is always ".".
float parseBandValue(const char *value);

// A count as "Nbands" gives it: the leading base-10 integer of the value
// (optional sign; 0 when the value does not begin with a number; read as in
// the "C" locale), or
// nothing when that integer lies outside the signed 32-bit range.
std::optional<int32_t> parseBandCount(const char *value);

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

// ---- Queries by name ----

// The arrays of a band set by the names that rdsensorinfo takes: "Bindx",
// "iwave" and "Lambda" (int32_t), "fwave" and each family's queryName
// (float), in that order.
struct BandQuery {
    enum class Source { bindx, iwave, fwave, perBand };
    const char *name;
    Source source;
    BandArray array; // perBand only
    bool isInteger() const { return source == Source::bindx || source == Source::iwave; }
};

constexpr size_t bandQueryCount = 4 + perBandFamilyCount;

// The index-th query (0-based), or null past the last.
const BandQuery *bandQueryAt(size_t index);

// The query of that name, compared byte for byte with the whole text, or null.
const BandQuery *findBandQuery(std::string_view name);

// The array of set that query names (int32_t elements when isInteger(),
// float otherwise).
void *bandQueryValues(const BandSet &set, const BandQuery &query);

// ---- Classification and the band table ----

// The wavelengths (nm) that divide the bands: a band above
// reflectiveUpTo ends the reflective bands, one above visibleUpTo the
// visible ones.
constexpr int32_t reflectiveUpTo = 3000;
constexpr int32_t visibleUpTo = 720;

// Bands up to the first one above 3000 nm are reflective, the rest
// emissive; among the reflective ones, those before the first one above
// 720 nm are visible.  A count below 1 gives reflective 0, emissive N,
// visible 0.
struct BandClasses {
    int32_t reflective = 0;
    int32_t emissive = 0;
    int32_t visible = 0;
};

BandClasses classifyBands(const int32_t *iwave, int32_t bandCount);

// The bands that the lookup and the listings see: reflective + emissive, or
// 0 when that sum is below 1.
int32_t lookupBandCount(const BandClasses &classes);

// The band question of the product lookup: whether one of the sensor's band
// wavelengths equals wavelength.  The wavelengths are the first
// reflective + emissive entries of iwave (the count the queries "iwave" and
// "NbandsIR" give together); a sum of 0 or less holds none.
bool bandsHoldWavelength(const int32_t *iwave, const BandClasses &classes, int32_t wavelength);
// The same question over the first bandCount entries of iwave, as the
// process-wide lookup has them from its two queries (NULL or a count of 0
// or less: none).
bool bandsHoldWavelength(const int32_t *iwave, int64_t bandCount, int32_t wavelength);

// The table that a verbose load prints: the reflective bands with their
// wavelength and main coefficients, an empty line, then (when there are
// emissive bands) the emissive bands with their wavelength, and an empty
// line.
std::string formatBandTable(const BandSet &bands, const BandClasses &classes);

} // namespace sensorfile
