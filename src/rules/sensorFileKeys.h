// Which key of a characteristics file fills which per-band array: the key
// families, in the order in which keys are tried, and the parse of a key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sensorfile {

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

} // namespace sensorfile
