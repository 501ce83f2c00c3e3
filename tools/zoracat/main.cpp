// zoracat: lists and looks up what a zoracat data root holds.
#include "check.h"
#include "commands.h"

#include "tamrix.h"
#include "zoracat.h"

#include <cstdio>
#include <exception>
#include <string>

using namespace zoracat_tool;

namespace {

using CommandGroup = void (*)(CLI::App &, Tool &);
const CommandGroup commandGroups[] = {addProductCommands, addSensorCommands, addBandCommands,
                                      addKeywordCommands, addCheckCommands};

} // namespace

int main(int argc, char **argv) {
    Tool tool;
    CLI::App app{"Lists, looks up and checks the products, sensors, bands and keyword suites of a zoracat data root."};
    app.name("zoracat");
    describe(&app);
    app.require_subcommand(1);
    app.fallthrough(); // the global options may also follow the subcommand
    app.add_option("--data-root", tool.dataRootOption,
                   "Data root to read (default: $ZORADATAROOT, else the bundled sample data root)");
    app.add_flag("-v,--verbose", tool.verbose, "Let the library print its informational messages");
    app.set_version_flag("--version", std::string("zoracat ") + zoracatVersion(),
                         "Print the version of the library in use and exit");
    for (CommandGroup add : commandGroups)
        add(app, tool);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &help) {
        return app.exit(help);
    } catch (const CLI::CallForAllHelp &help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion &version) {
        return app.exit(version);
    } catch (const CLI::ParseError &error) {
        std::fprintf(stderr, "zoracat: %s (see --help)\n", error.what());
        return exitUsage;
    }

    want_verbose = tool.verbose ? 1 : 0;
    try {
        int status = tool.command();
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            fail(exitNotFound, "cannot write the standard output");
        return status;
    } catch (const Failure &failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "zoracat: %s\n", failure.message.c_str());
        return failure.status;
    } catch (const std::exception &error) {
        std::fflush(stdout);
        std::fprintf(stderr, "zoracat: %s\n", error.what());
        return exitNotFound;
    }
}
