// zoracat keywords SUITE: the metadata keywords of one suite.
#include "commands.h"

#include "zoracat.h"

#include <cstdio>
#include <memory>

namespace zoracat_tool {

namespace {

int showKeywords(Tool &tool, const std::string &suite) {
    tool.useDataRoot();
    const char *keywords;
    {
        LibraryCall guard;
        keywords = getGCMDKeywords(suite.c_str());
    }
    if (keywords == nullptr)
        fail(exitNotFound, "no keyword suite \"" + suite + "\" with keywords in common/GCMDKeywords.xml");
    std::printf("%s\n", keywords);
    return exitOk;
}

} // namespace

void addKeywordCommands(CLI::App &app, Tool &tool) {
    auto suite = std::make_shared<std::string>();
    CLI::App *keywords = describe(app.add_subcommand(
        "keywords", "Print the metadata keywords of a suite, joined with \"; \""));
    keywords->add_option("SUITE", *suite, "Suite name, exactly as the keyword file writes it")->required();
    keywords->callback([&tool, suite] { tool.command = [&tool, suite] { return showKeywords(tool, *suite); }; });
}

} // namespace zoracat_tool
