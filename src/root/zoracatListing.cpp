// What a root holds, as listings show it: the data files' names, the
// aliases a sensor sees and the problems of their files, the findable
// keyword suites, the wavelength regions, a record's listing texts.  Each is
// a rule of the rules layer, given to clients as it stands.
#include "root/zoracatRoot.h"

#include "rules/aliasFile.h"
#include "rules/catalogueRules.h"
#include "rules/keywordFile.h"
#include "rules/productRecord.h"

#include <cstdio>
#include <exception>

namespace {

// text into the caller's buffer as snprintf writes it; its whole length.
size_t written(const std::string &text, char *out, size_t size) {
    // One byte is kept for the terminator: "abcdef" with size 4 writes "abc" and returns 6. A
    // result of size or more therefore means the text was cut. A null buffer or a size of 0 writes
    // nothing and just measures.
    if (out != nullptr && size > 0) {
        size_t kept = std::min(text.size(), size - 1);
        text.copy(out, kept);
        out[kept] = '\0';
    }
    return text.size();
}

// Runs make on the record and writes its text. A null record and a caught exception both end in
// the empty text with length 0, so the caller's buffer is terminated in these cases too, provided
// it has room for a byte.
template <typename Make> size_t recordText(const productInfo_str *record, char *out, size_t size, Make make) {
    try {
        if (record != nullptr)
            return written(make(*record), out, size);
    } catch (const std::exception &) {
        // storage ran out: the empty text
    }
    return written("", out, size);
}

// sensorId's alias slot, with the views the two alias calls give.
zoracat_root::AliasSlot &shownAliases(zoracat_root &root, int32_t sensorId) {
    // This call must come first: it fills the slot that the views below point into. The slot is
    // then fetched again by index because aliasesOf returns it as const and without its view
    // fields.
    const zoracat::SensorAliases &aliases = zoracat::aliasesOf(root, sensorId);
    zoracat_root::AliasSlot &slot = root.aliasSlots[zoracat::aliasSlotIndex(sensorId)];
    // A second once-flag, apart from the one for reading, builds the views a single time. Later
    // calls then return the same arrays, and pointers already given out stay valid.
    std::call_once(slot.shownOnce, [&] {
        slot.shown.clear(); // after an attempt that ran out of memory
        slot.files.clear();
        slot.problemTexts.clear();
        slot.problems.clear();
        for (const auto &[name, sourced] : aliases.byName)
            slot.shown.push_back({name.c_str(), sourced.alias.name.c_str(), sourced.alias.prefix.c_str(),
                                  sourced.alias.suffix.c_str(), sourced.file.c_str()});
        // A file that is there but cannot be read (it fails the read test,
        // or passes it and cannot be read all the same) is skipped as if it
        // were absent: it is no file read, and its one problem says why.
        std::vector<int32_t> lines;
        // paths, lines and problemTexts grow together, one entry each per problem, so index i
        // means the same problem in all three. A new branch must push to all of them.
        std::vector<const std::string *> paths;
        for (const zoracat::AliasFileRead &file : aliases.files) {
            const bool cannotOpen = !file.problems.empty() &&
                                    file.problems.front().kind == zoracat::AliasFileProblem::Kind::CannotOpen;
            if (file.readTestFailure || cannotOpen) {
                paths.push_back(&file.path);
                lines.push_back(0);
                // A file that failed the read test was recorded with an empty problem list, so
                // front() may be used just when readTestFailure is not set.
                slot.problemTexts.push_back(zoracat::unreadableAliasFileMessage(
                    file.readTestFailure ? *file.readTestFailure : file.problems.front().reason));
                continue;
            }
            // Files that were read are listed even when they have problems. A missing file left no
            // record in aliases.files and so shows up neither here nor among the problems.
            slot.files.push_back(file.path.c_str());
            for (const zoracat::AliasFileProblem &problem : file.problems) {
                // A problem of the whole file says its line and column itself.
                paths.push_back(&file.path);
                lines.push_back(problem.line > 0 && !zoracat::isWholeFileProblem(problem)
                                    ? static_cast<int32_t>(problem.line)
                                    : 0);
                slot.problemTexts.push_back(zoracat::describeAliasFileProblem(problem));
            }
        }
        // The text pointers are taken after problemTexts has stopped growing, since growth could
        // move the strings and leave earlier pointers dangling.
        for (size_t i = 0; i < paths.size(); i++)
            slot.problems.push_back({paths[i]->c_str(), lines[i], slot.problemTexts[i].c_str()});
    });
    return slot;
}

zoracat_status refused(zoracat_error *error, const char *message) {
    return zoracat::reportFailure(error, {ZORACAT_ERROR_ARGUMENT, "", 0, message});
}

} // namespace

// The + 1 skips the first character of the relative paths, which loadKeywords appends straight to
// the data root without adding a separator. A value outside the enumerators gives null.
const char *zoracat_data_file_name(zoracat_data_file file) {
    switch (file) {
    case ZORACAT_FILE_CATALOGUE: return catalogue::catalogueRelativePath + 1;
    case ZORACAT_FILE_KEYWORDS: return zoracat::keywordFileRelativePath + 1;
    case ZORACAT_FILE_SHARED_ALIASES: {
        // The static string keeps the returned pointer valid after the call; a local one would be
        // destroyed on return.
        static const std::string shared = zoracat::aliasFilesOfSensor(-1).front();
        return shared.c_str();
    }
    }
    return nullptr;
}

zoracat_status zoracat_sensor_aliases(zoracat_root *root, int32_t sensorId, const zoracat_alias **aliases,
                                      size_t *count, zoracat_error *error) {
    if (root == nullptr || aliases == nullptr || count == nullptr)
        return refused(error, "the root or an output pointer is NULL");
    return zoracat::runGuarded(error, [&]() -> zoracat_status {
        // Sensor -1 has a slot that is never read into, so it yields a count of 0. Other IDs
        // outside the registry share one slot, holding the shared file's aliases.
        zoracat_root::AliasSlot &slot = shownAliases(*root, sensorId);
        *aliases = slot.shown.data();
        *count = slot.shown.size();
        return ZORACAT_OK;
    });
}

// All four outputs are required, even for a caller interested in just the files or just the
// problems. They are assigned after the views are built, so a failure leaves them unchanged, and
// the arrays belong to the root.
zoracat_status zoracat_alias_files(zoracat_root *root, int32_t sensorId, const char *const **files,
                                   size_t *fileCount, const zoracat_alias_problem **problems, size_t *problemCount,
                                   zoracat_error *error) {
    if (root == nullptr || files == nullptr || fileCount == nullptr || problems == nullptr || problemCount == nullptr)
        return refused(error, "the root or an output pointer is NULL");
    return zoracat::runGuarded(error, [&]() -> zoracat_status {
        zoracat_root::AliasSlot &slot = shownAliases(*root, sensorId);
        *files = slot.files.data();
        *fileCount = slot.files.size();
        *problems = slot.problems.data();
        *problemCount = slot.problems.size();
        return ZORACAT_OK;
    });
}

zoracat_status zoracat_keyword_suites(zoracat_root *root, const char *const **suites, size_t *count,
                                      zoracat_error *error) {
    if (root == nullptr || suites == nullptr || count == nullptr)
        return refused(error, "the root or an output pointer is NULL");
    const std::vector<std::string> *names = nullptr;
    // Loads the keyword file if needed, under its own guard, and has already filled error when it
    // fails, so the status is passed on as it is.
    zoracat_status status = zoracat::keywordSuiteNames(root, &names, error);
    if (status != ZORACAT_OK)
        return status;
    return zoracat::runGuarded(error, [&]() -> zoracat_status {
        // The pointers refer to the strings in root->suiteNames, which is complete by now.
        // Clearing first drops what an attempt that ran out of memory left behind.
        std::call_once(root->suitePointersOnce, [&] {
            root->suitePointers.clear();
            for (const std::string &name : *names)
                root->suitePointers.push_back(name.c_str());
        });
        *suites = root->suitePointers.data();
        *count = root->suitePointers.size();
        return ZORACAT_OK;
    });
}

// Callers can count up from 0 until null is returned. Both bounds are optional and are not written
// for an index past the end.
const char *zoracat_wavelength_region(size_t index, int32_t *lowest, int32_t *highest) {
    if (index >= catalogue::wavelengthRegions.size())
        return nullptr;
    const catalogue::WavelengthRegion &region = catalogue::wavelengthRegions[index];
    if (lowest != nullptr)
        *lowest = region.lowest;
    if (highest != nullptr)
        *highest = region.highest;
    return region.name;
}

// A null record gives 0, the same answer as a record without numbering.
int zoracat_numbering(const productInfo_str *record) {
    if (record == nullptr)
        return 0;
    switch (catalogue::numberingOf(record->paramDesignator)) {
    case catalogue::Numbering::none: return 0;
    case catalogue::Numbering::wavelength: return 1;
    case catalogue::Numbering::plain: return 2;
    }
    return 0;
}

// As with snprintf, the result is the full length without the terminator, so a first call with
// size 0 tells how large a buffer to allocate: the result plus one.
size_t zoracat_full_name(const productInfo_str *record, char *name, size_t size) {
    return recordText(record, name, size, [](const productInfo_str &r) { return catalogue::fullProductName(r); });
}

size_t zoracat_template_name(const productInfo_str *record, char *text, size_t size) {
    return recordText(record, text, size, [](const productInfo_str &r) { return catalogue::templateProductName(r); });
}

size_t zoracat_description_template(const productInfo_str *record, char *text, size_t size) {
    return recordText(record, text, size, [](const productInfo_str &r) { return catalogue::descriptionTemplate(r); });
}

size_t zoracat_field_text(const productInfo_str *record, size_t index, char *text, size_t size) {
    // An index past the last field gives the empty text and length 0, which a caller cannot tell
    // from a field whose text is empty or from a null record.
    if (index >= std::size(productrecord::fields))
        return written("", text, size);
    return recordText(record, text, size, [index](const productInfo_str &r) {
        return productrecord::fieldText(r, productrecord::fields[index]);
    });
}
