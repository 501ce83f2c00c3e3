// zoracat_check_root and the calls on its findings: the data-root check
// (rules/check/checkRoot.h) for every client.
#include "root/zoracatRoot.h"

#include "rules/check/checkRoot.h"

#include <sys/stat.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

// Runs the data-root check and keeps its outcome as one heap object that the caller owns until
// zoracat_check_free deletes it. The views in shown hold pointers into the strings of findings, so
// findings must stay unchanged once shown is built, and a view or file name taken from a check
// ends with it. zoracat_check_root fills the object in full before handing it over; the other
// calls read it and accept a null check.
struct zoracat_check {
    std::vector<zoracat::check::Finding> findings;
    std::vector<zoracat_finding> shown; // views of findings, in the same order
    std::vector<std::string> filesChecked; // relative to the data root, in the order read
    size_t errors = 0, warnings = 0;
};

namespace {

zoracat_severity severityOf(zoracat::check::Severity severity) {
    switch (severity) {
    case zoracat::check::Severity::note: return ZORACAT_SEVERITY_NOTE;
    case zoracat::check::Severity::warning: return ZORACAT_SEVERITY_WARNING;
    case zoracat::check::Severity::error: break;
    }
    // An error leaves the switch by break and lands here, so a value outside the enumerators is
    // also shown as an error rather than dropped.
    return ZORACAT_SEVERITY_ERROR;
}

zoracat_status refused(zoracat_error *error, zoracat_status status, const std::string &message,
                       const std::string &path = "") {
    return zoracat::reportFailure(error, {status, path, 0, message});
}

} // namespace

zoracat_status zoracat_check_root(const char *dataRoot, const zoracat_units_test *units, zoracat_check **check,
                                  zoracat_error *error) {
    if (check == nullptr)
        return refused(error, ZORACAT_ERROR_ARGUMENT, "the check pointer is NULL");
    return zoracat::runGuarded(error, [&]() -> zoracat_status {
        std::string root;
        zoracat::Failure notGiven;
        if (!zoracat::dataRootOf(dataRoot, root, notGiven))
            return zoracat::reportFailure(error, notGiven);
        struct stat status;
        // stat follows symbolic links, so a link to a directory is accepted as a data root.
        if (stat(root.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            return refused(error, ZORACAT_ERROR_FILE, "the data root is not a directory", root);
        zoracat::check::Report report = zoracat::check::checkDataRoot(root, units);
        // The unique_ptr frees the half-built result if an allocation below throws; release comes
        // last, so *check is left untouched on failure.
        auto result = std::make_unique<zoracat_check>();
        result->findings = report.findings();
        result->errors = report.errors();
        result->warnings = report.warnings();
        result->filesChecked = report.checkedFiles();
        result->shown.reserve(result->findings.size());
        // Iterates over the result's own findings, not the report's, because the views must
        // outlive the report. A line number above INT32_MAX is shown as INT32_MAX.
        for (const zoracat::check::Finding &finding : result->findings)
            result->shown.push_back({finding.file.c_str(),
                                     finding.line > INT32_MAX ? INT32_MAX : static_cast<int32_t>(finding.line),
                                     severityOf(finding.severity), finding.message.c_str(),
                                     finding.about.pair ? finding.about.pair->c_str() : nullptr,
                                     finding.about.cfProblems});
        *check = result.release();
        return ZORACAT_OK;
    });
}

size_t zoracat_check_count(const zoracat_check *check) { return check != nullptr ? check->shown.size() : 0; }

// Valid indexes run from 0 to count - 1; anything beyond gives null, so a caller may also loop
// until null.
const zoracat_finding *zoracat_check_finding(const zoracat_check *check, size_t index) {
    return check != nullptr && index < check->shown.size() ? &check->shown[index] : nullptr;
}

// Each output is optional, and a null check gives zeros.
void zoracat_check_totals(const zoracat_check *check, size_t *errors, size_t *warnings, size_t *filesChecked) {
    if (errors != nullptr)
        *errors = check != nullptr ? check->errors : 0;
    if (warnings != nullptr)
        *warnings = check != nullptr ? check->warnings : 0;
    if (filesChecked != nullptr)
        *filesChecked = check != nullptr ? check->filesChecked.size() : 0;
}

const char *zoracat_check_file(const zoracat_check *check, size_t index) {
    return check != nullptr && index < check->filesChecked.size() ? check->filesChecked[index].c_str() : nullptr;
}

void zoracat_check_free(zoracat_check *check) { delete check; }
