// zoracat check, the characteristics files (see checkCharacteristics.h).
#include "rules/check/checkCharacteristics.h"

#include "rules/sensorFile.h"

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace zoracat::check {

namespace {

using Kind = sensorfile::Finding::Kind;

// A finding or an applied line of the load, kept past the load (its texts
// point into the reader's buffers).
struct LoadFinding {
    Kind kind;
    std::size_t line;
    std::string key;
    int64_t number;
    std::string value;
};

struct LoadLine {
    sensorfile::AppliedLine::Kind kind;
    std::size_t line;
    std::string key;
    std::string value;
    int32_t band;
    sensorfile::BandArray array;
    int32_t bandCount;
};

std::string bandWord(int32_t first, int32_t last) {
    return (first == last ? "band " : "bands ") + numberRange(first + 1, last + 1);
}

class CharacteristicsChecker {
public:
    CharacteristicsChecker(const std::string &file, Report &report) : file_(file), report_(report) {}

    // text: the file's bytes, for what the line reader cannot tell (NUL bytes).
    std::optional<SensorWavelengths> run(FILE *opened, std::string_view text) {
        for (std::size_t line : linesWithNulBytes(text))
            add(line, Severity::error, nulByteProblem(NulStop::line, "the characteristics reader"), true);
        sensorfile::BandSetLoad load = sensorfile::loadBandSet(
            opened,
            [&](const sensorfile::Finding &f) {
                findings_.push_back({f.kind, static_cast<std::size_t>(f.lineNumber), std::string(f.key), f.number,
                                     std::string(f.value)});
            },
            [&](const sensorfile::AppliedLine &l) {
                lines_.push_back({l.kind, static_cast<std::size_t>(l.lineNumber), std::string(l.key),
                                  std::string(l.value), l.band, l.array, l.bandCount});
            });
        if (load.failure == sensorfile::BandSetLoad::Failure::Storage)
            error(countLine(),
                  (load.requestedBands > sensorfile::maxBandCount
                       ? "\"Nbands\" is " + std::to_string(load.requestedBands) + ", more than the " +
                             std::to_string(sensorfile::maxBandCount) + " bands the library accepts"
                       : "the arrays of " + std::to_string(load.requestedBands) + " bands cannot be allocated") +
                      ": the file does not load (rdsensorinfo returns -1)");
        if (load.bands)
            takeBands(*load.bands);
        reportFindings();
        if (!load.bands)
            return std::nullopt;
        checkValues();
        checkWavelengthLines();
        checkOrder();
        checkFamilies();
        loaded_ = true;
        SensorWavelengths bands;
        for (int32_t band = 0; band < sensorfile::lookupBandCount(classes_); ++band)
            bands.wavelengths.push_back(iwave_[static_cast<std::size_t>(band)]);
        return bands;
    }

    // The key families that the file sets for at least one of its
    // reflective bands (by BandArray), once it loaded with some.
    bool hasReflectiveBands() const { return loaded_ && classes_.reflective > 0; }
    const std::vector<bool> &reflectiveFamilies() const { return reflectiveFamilies_; }

    // Families that every other band file of the data root sets for its
    // reflective bands and this one sets for none.
    void reportFamiliesMissingEverywhere(const std::vector<std::string> &families, std::size_t otherFiles) {
        warning(countLine(), "none of the " + counted(static_cast<std::size_t>(classes_.reflective), "reflective band") +
                                " has a " + joinedList(families, " or ") + " line, which " +
                                (otherFiles == 1 ? std::string("the other band file") : "every other band file") +
                                " of the data root sets for its reflective bands: every value of " +
                                (families.size() == 1 ? "that family" : "those families") +
                                " stays the initial one, as in a file cut short");
    }

    // Hands the findings to the report: one per line (a line that misleads
    // the reader in one way gives one finding), the cause of the others
    // first (a line read in pieces, a NUL byte), else the first of the most
    // severe, at the most severe level, with how many more the line had.
    void flush() {
        std::map<std::size_t, std::vector<const Pending *>> byLine;
        for (const Pending &finding : pending_)
            byLine[finding.line].push_back(&finding);
        for (const auto &[line, findings] : byLine) {
            if (line == 0) {
                for (const Pending *finding : findings)
                    report_.add(file_, 0, finding->severity, finding->message);
                continue;
            }
            const Pending *primary = findings.front();
            Severity severity = primary->severity;
            for (const Pending *finding : findings) {
                severity = std::max(severity, finding->severity);
                if (finding->cause != primary->cause ? finding->cause : finding->severity > primary->severity)
                    primary = finding;
            }
            std::string message = primary->message;
            if (findings.size() > 1)
                message += " (" + counted(findings.size() - 1, "more finding") + " on this line)";
            report_.add(file_, line, severity, message);
        }
        pending_.clear();
    }

private:
    struct Pending {
        std::size_t line;
        Severity severity;
        std::string message;
        bool cause; // what makes the line read wrongly
    };

    void add(std::size_t line, Severity severity, std::string message, bool cause = false) {
        pending_.push_back({line, severity, std::move(message), cause});
    }
    void error(std::size_t line, const std::string &message) { add(line, Severity::error, message); }
    void warning(std::size_t line, const std::string &message) { add(line, Severity::warning, message); }

    void takeBands(const sensorfile::BandSet &bands) {
        bandCount_ = bands.bandCount;
        classes_ = sensorfile::classifyBands(bands.iwave.get(), bands.bandCount);
        iwave_.assign(bands.iwave.get(), bands.iwave.get() + bands.arraySize);
        fwave_.assign(bands.fwave.get(), bands.fwave.get() + bands.arraySize);
        lambdaLine_.assign(static_cast<std::size_t>(bands.arraySize), 0);
        firstValueLine_.assign(static_cast<std::size_t>(bands.arraySize), 0);
        int32_t lastCount = 0;
        for (const LoadLine &line : lines_) {
            if (line.kind == sensorfile::AppliedLine::Kind::PerBand &&
                firstValueLine_[static_cast<std::size_t>(line.band)] == 0)
                firstValueLine_[static_cast<std::size_t>(line.band)] = line.line;
            if (line.kind == sensorfile::AppliedLine::Kind::Nbands) {
                // The line that set the final count (a later equal one changes nothing).
                if (countLine_ == 0 || line.bandCount != lastCount)
                    countLine_ = line.line;
                lastCount = line.bandCount;
            }
            else if (line.kind == sensorfile::AppliedLine::Kind::Lambda &&
                     lambdaLine_[static_cast<std::size_t>(line.band)] == 0)
                lambdaLine_[static_cast<std::size_t>(line.band)] = line.line;
        }
    }

    // The first "Nbands" line, 0 when there is none.
    std::size_t countLine() const {
        for (const LoadLine &line : lines_)
            if (line.kind == sensorfile::AppliedLine::Kind::Nbands)
                return line.line;
        return 0;
    }

    bool hasWavelength(int32_t band) const { return lambdaLine_[static_cast<std::size_t>(band)] != 0; }
    std::string wavelengthOf(int32_t band) const {
        return number(static_cast<double>(fwave_[static_cast<std::size_t>(band)])) + " nm";
    }

    // The load's own findings.  "Lambda" lines past the band count are one
    // finding (one typo in "Nbands" is one mistake), and keys for the bands
    // they would have made are not reported again.
    void reportFindings() {
        int64_t bandCount = 0, firstCount = 0;
        const LoadFinding *firstPast = nullptr;
        std::size_t pastCount = 0, lastPastLine = 0;
        int64_t highestPast = 0;
        std::set<int64_t> pastWavelengths;
        for (const LoadFinding &f : findings_)
            if (f.kind == Kind::BandNumberOutOfRange && f.number > 0) {
                firstPast = firstPast ? firstPast : &f;
                pastCount++;
                lastPastLine = f.line;
                highestPast = std::max(highestPast, f.number);
                pastWavelengths.insert(sensorfile::roundWavelength(
                    static_cast<float>(zoracat::readNumberText(f.value, zoracat::NumberForm::real32).value)));
            }
        for (const LoadLine &line : lines_)
            if (line.kind == sensorfile::AppliedLine::Kind::Nbands) {
                firstCount = line.bandCount;
                break;
            }
        bandCount = firstCount;
        for (const LoadFinding &f : findings_) {
            const std::string key = quotedText(f.key);
            switch (f.kind) {
            case Kind::LineWithoutEquals:
                warning(f.line, "line without \"=\" is ignored");
                break;
            case Kind::LongLineInPieces:
                add(f.line, Severity::warning,
                    "line longer than 78 characters is read in pieces, each taken as a line of its own", true);
                break;
            case Kind::LastLineWithoutLineEnd:
                add(f.line, Severity::warning, "the last line has no line end, as a file cut short ends", true);
                break;
            case Kind::KeyBeforeNbands:
                warning(f.line, key + " comes before the first \"Nbands\" and is not applied");
                break;
            case Kind::UnknownKey:
                warning(f.line, f.key.empty() ? std::string("line with an empty key is ignored")
                                              : key + " matches no key of the file and is ignored" +
                                                    didYouMean(familyOf(f.key), knownFamilies()));
                break;
            case Kind::BandNumberOutOfRange:
                if (f.number <= 0)
                    warning(f.line, key + ": band " + std::to_string(f.number) + " is outside " +
                                        numberRange(1, bandCount) + " and is ignored");
                else if (&f == firstPast)
                    error(f.line, key + " is past the band count, " + std::to_string(bandCount) + " (\"Nbands\"" +
                                      (countLine_ ? " on line " + std::to_string(countLine_) : std::string()) + ")" +
                                      (pastCount > 1 ? ", and so " + std::string(pastCount > 2 ? "are " : "is ") +
                                                           counted(pastCount - 1, "more \"Lambda\" line") +
                                                           " up to line " + std::to_string(lastPastLine)
                                                     : std::string()) +
                                      ": " + (pastCount > 1 ? "they are" : "it is") + " ignored");
                break;
            case Kind::NoBandForNumber:
                if (firstPast && ((f.number > bandCount && f.number <= highestPast) || pastWavelengths.count(f.number)))
                    break; // a band that only the count leaves out: said at the "Lambda" line
                warning(f.line, key + ": " + std::to_string(f.number) + " is neither a band number (" +
                                    numberRange(1, bandCount) +
                                    ") nor the wavelength of a band read so far, and is ignored");
                break;
            case Kind::NbandsChanged:
                if (f.number < 1)
                    error(f.line, "a later \"Nbands\" of " + std::to_string(f.number) +
                                      " is below 1: every band is lost (rdsensorinfo gives \"Nbands\" 0 and "
                                      "\"NbandsIR\" " + std::to_string(f.number) + ")");
                else
                    warning(f.line, "a later \"Nbands\" of " + std::to_string(f.number) +
                                        " differs from the first, " + std::to_string(firstCount) +
                                        ": the band count becomes " + std::to_string(f.number));
                bandCount = f.number;
                break;
            case Kind::NbandsBeyondArrays:
                warning(f.line, "a later \"Nbands\" of " + std::to_string(f.number) + " exceeds the first, " +
                                    std::to_string(firstCount) + ", which sizes the arrays: the band count becomes " +
                                    std::to_string(firstCount));
                bandCount = firstCount;
                break;
            case Kind::NbandsOutOfRange:
                warning(f.line, "\"Nbands\" of " + std::to_string(f.number) +
                                    " lies outside the 32-bit range and is ignored");
                break;
            case Kind::NoNbandsLine:
                error(0, "no \"Nbands\" line: the file does not load (rdsensorinfo returns -1)");
                break;
            case Kind::FirstNbandsBelowOne:
                error(f.line, "the first \"Nbands\" is " + std::to_string(f.number) +
                                  ", less than 1: the file does not load (rdsensorinfo returns -1)");
                break;
            case Kind::FirstNbandsOutOfRange:
                error(f.line, "the first \"Nbands\", " + std::to_string(f.number) +
                                  ", lies outside the 32-bit range: the file does not load (rdsensorinfo returns -1)");
                break;
            }
        }
    }

    static std::string familyOf(const std::string &key) { return key.substr(0, key.find('(')); }

    static std::vector<std::string> knownFamilies() {
        std::vector<std::string> names{"Nbands", "Lambda"};
        for (const sensorfile::KeyFamily &family : sensorfile::keyFamilies)
            names.emplace_back(family.familyName);
        return names;
    }

    // Values of applied lines that the conversion does not take whole.
    void checkValues() {
        for (const LoadLine &line : lines_) {
            const bool count = line.kind == sensorfile::AppliedLine::Kind::Nbands;
            std::string problem = numberProblem(quotedText(line.key), line.value,
                                                count ? zoracat::NumberForm::integer32 : zoracat::NumberForm::real32);
            if (!problem.empty())
                error(line.line, problem);
        }
    }

    // Bands that no "Lambda" line reaches, and bands whose "Lambda" is set
    // twice.
    void checkWavelengthLines() {
        for (const LoadLine &line : lines_)
            if (line.kind == sensorfile::AppliedLine::Kind::Lambda &&
                lambdaLine_[static_cast<std::size_t>(line.band)] != line.line)
                error(line.line, quotedText(line.key) + " sets the wavelength of band " +
                                     std::to_string(line.band + 1) + " again (line " +
                                     std::to_string(lambdaLine_[static_cast<std::size_t>(line.band)]) +
                                     " set it first): this later value is used");
        for (int32_t band = 0; band < bandCount_;) {
            if (hasWavelength(band)) {
                band++;
                continue;
            }
            int32_t last = band;
            while (last + 1 < bandCount_ && !hasWavelength(last + 1))
                last++;
            // Bands past the last that any line sets: the count is too high.
            const std::size_t firstLine = firstLineOf(band);
            const bool countTooHigh = last + 1 == bandCount_ && firstLine == 0;
            error(countTooHigh || firstLine == 0 ? countLine_ : firstLine,
                  (countTooHigh ? "\"Nbands\" is " + std::to_string(bandCount_) + ", but " : std::string()) +
                      bandWord(band, last) + (band == last ? " has" : " have") +
                      " no \"Lambda\" line: " + (band == last ? "its" : "their") + " wavelength is 0");
            band = last + 1;
        }
    }

    // The first line that sets a value of band, 0 when none does.
    std::size_t firstLineOf(int32_t band) const { return firstValueLine_[static_cast<std::size_t>(band)]; }

    // Bands in the emissive group that are not above the reflective limit,
    // and wavelengths that do not ascend within each group.
    void checkOrder() {
        std::vector<int32_t> reflective, emissive;
        std::vector<int32_t> misplaced;
        for (int32_t band = 0; band < bandCount_; band++) {
            if (!hasWavelength(band))
                continue;
            if (band < classes_.reflective)
                reflective.push_back(band);
            else if (iwave_[static_cast<std::size_t>(band)] > sensorfile::reflectiveUpTo)
                emissive.push_back(band);
            else
                misplaced.push_back(band);
        }
        if (!misplaced.empty()) {
            const int32_t first = classes_.reflective;
            error(lambdaLine_[static_cast<std::size_t>(first)],
                  "band " + std::to_string(first + 1) + " (" + wavelengthOf(first) + ") is above " +
                      std::to_string(sensorfile::reflectiveUpTo) +
                      " nm, so it and every band after it count as emissive, also band " +
                      std::to_string(misplaced.front() + 1) + " (" + wavelengthOf(misplaced.front()) + ")" +
                      (misplaced.size() > 1 ? " and " + std::to_string(misplaced.size() - 1) + " more" : std::string()) +
                      " not above " + std::to_string(sensorfile::reflectiveUpTo) + " nm");
        }
        checkAscending(reflective, "reflective");
        checkAscending(emissive, "emissive");
    }

    // One finding per break of the order, at the band that breaks it: the
    // one too high for the band after it, or the one too low for the band
    // before it.
    void checkAscending(const std::vector<int32_t> &bands, const char *group) {
        auto wave = [&](std::size_t i) { return fwave_[static_cast<std::size_t>(bands[i])]; };
        for (std::size_t i = 1; i < bands.size(); i++) {
            if (wave(i) > wave(i - 1))
                continue;
            // i - 1 is too high when band i still ascends from i - 2, or
            // (first of the group) when band i + 1 lies below it too.
            bool earlierTooHigh = i >= 2 ? wave(i) > wave(i - 2) : i + 1 < bands.size() && wave(i + 1) < wave(i - 1);
            std::size_t odd = earlierTooHigh ? i - 1 : i;
            std::string neighbours;
            if (odd > 0)
                neighbours += "band " + std::to_string(bands[odd - 1] + 1) + ": " + wavelengthOf(bands[odd - 1]);
            if (odd + 1 < bands.size())
                neighbours += (neighbours.empty() ? "" : ", ") + std::string("band ") +
                              std::to_string(bands[odd + 1] + 1) + ": " + wavelengthOf(bands[odd + 1]);
            error(lambdaLine_[static_cast<std::size_t>(bands[odd])],
                  "band " + std::to_string(bands[odd] + 1) + " (" + wavelengthOf(bands[odd]) +
                      ") breaks the ascending order of the " + group + " bands (" + neighbours + ")");
            i = odd + 1; // go on after the band that breaks it
        }
    }

    // Key families that some reflective bands have and others lack: the
    // bands that lack the same families, in a row, are one finding.
    void checkFamilies() {
        const std::size_t families = sensorfile::perBandFamilyCount;
        std::vector<std::vector<bool>> set(static_cast<std::size_t>(classes_.reflective),
                                           std::vector<bool>(families, false));
        for (const LoadLine &line : lines_)
            if (line.kind == sensorfile::AppliedLine::Kind::PerBand && line.band < classes_.reflective)
                set[static_cast<std::size_t>(line.band)][static_cast<std::size_t>(line.array)] = true;
        std::vector<bool> anywhere(families, false);
        int32_t withWavelength = 0;
        for (int32_t band = 0; band < classes_.reflective; band++)
            if (hasWavelength(band)) {
                withWavelength++;
                for (std::size_t family = 0; family < families; family++)
                    anywhere[family] = anywhere[family] || set[static_cast<std::size_t>(band)][family];
            }
        reflectiveFamilies_ = anywhere;
        // A band's family that a line meant to set but that the load did not
        // apply (reported at that line) is not reported again.
        std::set<std::pair<std::size_t, int64_t>> meant; // family, number
        for (const LoadFinding &f : findings_) {
            sensorfile::ParsedKey parsed = sensorfile::parseKey(f.key);
            if (parsed.kind == sensorfile::ParsedKey::Kind::PerBand)
                meant.insert({static_cast<std::size_t>(parsed.array), parsed.number});
        }
        auto missing = [&](int32_t band) {
            std::vector<std::string> names;
            for (std::size_t family = 0; family < families; family++)
                if (anywhere[family] && !set[static_cast<std::size_t>(band)][family] &&
                    !meant.count({family, band + 1}) && !meant.count({family, iwave_[static_cast<std::size_t>(band)]}))
                    names.emplace_back(sensorfile::keyFamilies[family].familyName);
            return names;
        };
        for (int32_t band = 0; band < classes_.reflective;) {
            std::vector<std::string> lacks = hasWavelength(band) ? missing(band) : std::vector<std::string>{};
            if (lacks.empty()) {
                band++;
                continue;
            }
            int32_t last = band;
            while (last + 1 < classes_.reflective && hasWavelength(last + 1) && missing(last + 1) == lacks)
                last++;
            warning(lambdaLine_[static_cast<std::size_t>(band)],
                    bandWord(band, last) + " of " + std::to_string(withWavelength) + " reflective bands " +
                        (band == last ? "has" : "have") + " no " + joinedList(lacks, " or ") +
                        " line, which other reflective bands have: " + (band == last ? "its" : "their") +
                        " values stay the initial ones");
            band = last + 1;
        }
    }

    const std::string file_;
    Report &report_;
    std::vector<LoadFinding> findings_;
    std::vector<LoadLine> lines_;
    int32_t bandCount_ = 0;
    sensorfile::BandClasses classes_;
    std::vector<int32_t> iwave_;
    std::vector<float> fwave_;
    std::vector<std::size_t> lambdaLine_;     // by band: the first "Lambda" line, 0 when none
    std::vector<std::size_t> firstValueLine_; // by band: the first line of a per-band key, 0 when none
    std::size_t countLine_ = 0;
    bool loaded_ = false;
    std::vector<bool> reflectiveFamilies_;    // by BandArray: set for some reflective band
    std::vector<Pending> pending_;
};

} // namespace

std::vector<SensorWavelengths> checkCharacteristics(const std::string &dataRoot, Report &report) {
    const int32_t sensorCount = ZORACAT_SENSOR_COUNT;
    std::vector<SensorWavelengths> bySensor(static_cast<std::size_t>(sensorCount));
    std::map<std::string, std::optional<SensorWavelengths>> checked; // by file name
    std::vector<std::unique_ptr<CharacteristicsChecker>> checkers;   // one per file, in the order checked
    std::set<std::string> unreadable;
    auto nameOf = [&](const std::string &path) { return path.substr(dataRoot.size() + 1); };
    for (int32_t flags : {0, sensorfile::evaluationFlag}) {
        for (int32_t sensorId = 0; sensorId < sensorCount; ++sensorId) {
            sensorfile::SensorFileLocation location = sensorfile::locateSensorFile(dataRoot.c_str(), sensorId, flags);
            if (!location.hasSensorDir)
                continue;
            // A file that is there but cannot be read is no absence: the load
            // fails on it.  (A path longer than the system takes is said by
            // the catalogue's finding on the data root.)
            sensorfile::OpenedSensorFile opened = sensorfile::openSensorFile(location);
            if (opened.file == nullptr) {
                if (opened.status != zoracat::DataFile::Status::absent &&
                    opened.reason != zoracat::errorText(ENAMETOOLONG) && unreadable.insert(opened.path).second)
                    report.add(nameOf(opened.path), 0, Severity::error,
                               "cannot be read (" + opened.reason + "): rdsensorinfo cannot load it");
                continue;
            }
            const std::string name = nameOf(opened.path);
            auto known = checked.find(name);
            if (known == checked.end()) {
                report.declare(name);
                report.fileChecked(name);
                std::string text;
                zoracat::readDataFile(opened.path, text);
                checkers.push_back(std::make_unique<CharacteristicsChecker>(name, report));
                known = checked.emplace(name, checkers.back()->run(opened.file, text)).first;
            }
            std::fclose(opened.file);
            if (flags == 0 && known->second)
                bySensor[static_cast<std::size_t>(sensorId)] = *known->second;
        }
    }
    // A key family that every other file sets for its reflective bands and
    // one file sets for none: that file is cut short, or lost a family.
    std::vector<const CharacteristicsChecker *> withBands;
    for (const auto &checker : checkers)
        if (checker->hasReflectiveBands())
            withBands.push_back(checker.get());
    if (withBands.size() >= 2)
        for (const auto &checker : checkers) {
            if (!checker->hasReflectiveBands())
                continue;
            std::vector<std::string> missing;
            for (std::size_t family = 0; family < sensorfile::perBandFamilyCount; family++) {
                bool everyOther = true;
                for (const CharacteristicsChecker *other : withBands)
                    everyOther = everyOther && (other == checker.get() || other->reflectiveFamilies()[family]);
                if (everyOther && !checker->reflectiveFamilies()[family])
                    missing.emplace_back(sensorfile::keyFamilies[family].familyName);
            }
            if (!missing.empty())
                checker->reportFamiliesMissingEverywhere(missing, withBands.size() - 1);
        }
    for (const auto &checker : checkers)
        checker->flush();
    return bySensor;
}

} // namespace zoracat::check
