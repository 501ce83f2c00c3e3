// zoracat check [--strict]: the library's data-root check (see check.h),
// printed.
#include "check.h"
#include "units.h"

#include <cstdio>
#include <memory>

namespace zoracat_tool {

namespace {

// The plural is made by adding "s" for each count but 1, so 0 gives "0 errors" and 1 gives "1
// error"; a noun with another plural would not fit.
std::string counted(size_t count, const char *noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

int checkDataRoot(Tool &tool, bool strict) {
    const std::string &dataRoot = tool.useDataRoot();
    Udunits udunits;
    zoracat_check *found = nullptr;
    zoracat_error error;
    if (zoracat_check_root(dataRoot.c_str(), udunits.test(), &found, &error) != ZORACAT_OK)
        tool.fail(error);
    // Takes over the library's result so that it is freed on every way out; the file names and
    // findings below are read from it while it is held.
    std::unique_ptr<zoracat_check, void (*)(zoracat_check *)> check(found, zoracat_check_free);
    for (size_t i = 0; const char *file = zoracat_check_file(check.get(), i); i++)
        tool.note(std::string("checked ") + file);
    // Indexed by finding.severity, so the order must follow the library's numbering: 0 note, 1
    // warning, 2 error.
    static const char *const severityNames[] = {"note", "warning", "error"};
    for (size_t i = 0; i < zoracat_check_count(check.get()); i++) {
        const zoracat_finding &finding = *zoracat_check_finding(check.get(), i);
        std::string file = printable(finding.file), message = printable(finding.message);
        const char *severity = severityNames[finding.severity];
        if (finding.line == 0)
            std::printf("%s: %s: %s\n", file.c_str(), severity, message.c_str());
        else
            std::printf("%s:%d: %s: %s\n", file.c_str(), static_cast<int>(finding.line), severity, message.c_str());
    }
    size_t errors = 0, warnings = 0, files = 0;
    zoracat_check_totals(check.get(), &errors, &warnings, &files);
    std::printf("zoracat check: %s, %s, %s checked\n", counted(errors, "error").c_str(),
                counted(warnings, "warning").c_str(), counted(files, "file").c_str());
    // Warnings decide the status only with strict: 0 errors and 2 warnings give exitOk without it.
    return errors > 0 || (strict && warnings > 0) ? exitNotFound : exitOk;
}

} // namespace

void addCheckCommands(CLI::App &app, Tool &tool) {
    // Shared with the stored command, which runs after this function has returned.
    auto strict = std::make_shared<bool>(false);
    CLI::App *check = describe(app.add_subcommand(
        "check", "Read the whole data root as the library would and report every problem at once, as FILE:LINE: "
                 "error|warning: TEXT; exit status 1 on errors"));
    check->add_flag("--strict", *strict, "Exit with status 1 for warnings too");
    check->callback([&tool, strict] { tool.command = [&tool, strict] { return checkDataRoot(tool, *strict); }; });
}

} // namespace zoracat_tool
