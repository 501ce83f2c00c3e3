// zoracat keywords SUITE: the metadata keywords of one suite.
#include "commands.h"

#include "keywordFile.h"
#include "zoracat.h"

#include <cstdio>
#include <memory>

namespace zoracat_tool {

namespace {

// Why the library found nothing for suite: a suite without keywords, or
// none of that name (with the closest names).  The library has already read
// the file, so it parses.
std::string whyNoKeywords(const std::string &dataRoot, const std::string &suite) {
    pugi::xml_document document;
    document.load_file((dataRoot + zoracat::keywordFileRelativePath).c_str());
    std::vector<std::string> names;
    for (const auto &listing : zoracat::listKeywordSuites(zoracat::findKeywordSuitesRoot(document), "")) {
        if (!listing.named || listing.duplicate)
            continue;
        if (listing.name == suite)
            return "keyword suite \"" + suite + "\" holds no keyword";
        names.push_back(listing.name);
    }
    return "no keyword suite \"" + suite + "\" in " + std::string(zoracat::keywordFileRelativePath + 1) +
           closestSuffix(closestNames(suite, names));
}

int showKeywords(Tool &tool, const std::string &suite) {
    const std::string &dataRoot = tool.useDataRoot();
    const char *keywords;
    {
        LibraryCall guard;
        keywords = getGCMDKeywords(suite.c_str());
    }
    if (keywords == nullptr)
        fail(exitNotFound, whyNoKeywords(dataRoot, suite));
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
