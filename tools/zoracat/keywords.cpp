// zoracat keywords [SUITE]: the metadata keyword suites, or the keywords of
// one suite, through the data root's handle.
#include "commands.h"


#include <cstdio>
#include <memory>

namespace zoracat_tool {

namespace {

// Filled in while the command line is parsed and read when the command runs; an empty suite
// selects the listing of all suites.
struct KeywordsOptions {
    std::string suite;
    bool json = false;
};

// With --verbose: the keyword file answered.
void noteKeywordFile(Tool &tool) {
    tool.note(std::string("keyword file ") + zoracat_data_file_name(ZORACAT_FILE_KEYWORDS));
}

// The keywords of suite one by one; false when the library finds none.
bool suiteKeywords(Tool &tool, const std::string &suite, std::vector<std::string> &keywords) {
    const char *const *texts = nullptr;
    size_t count = 0;
    zoracat_error error;
    switch (zoracat_keyword_list(tool.root(), suite.c_str(), &texts, &count, &error)) {
    case ZORACAT_OK:
        noteKeywordFile(tool);
        // Copies the strings, so callers do not depend on how long the library keeps its array.
        keywords.assign(texts, texts + count);
        return true;
    case ZORACAT_NOT_FOUND:
        noteKeywordFile(tool);
        return false;
    default:
        // Has to leave the function without returning, since no return value follows it.
        tool.fail(error);
    }
}

// Every suite a call can find, in file order.
std::vector<std::string> findableSuites(Tool &tool) {
    const char *const *names = nullptr;
    size_t count = 0;
    zoracat_error error;
    if (zoracat_keyword_suites(tool.root(), &names, &count, &error) != ZORACAT_OK)
        tool.fail(error);
    noteKeywordFile(tool);
    return std::vector<std::string>(names, names + count);
}

// Why the library found nothing for suite: a suite without keywords, or
// none of that name (with the closest names).
std::string whyNoKeywords(Tool &tool, const std::string &suite) {
    std::vector<std::string> names;
    // An exact match here means the suite exists but the lookup gave nothing, so it returns before
    // any closest names are worked out.
    for (const std::string &name : findableSuites(tool)) {
        if (name == suite)
            return "keyword suite \"" + suite + "\" holds no keyword";
        names.push_back(name);
    }
    return "no keyword suite \"" + suite + "\" in " + std::string(zoracat_data_file_name(ZORACAT_FILE_KEYWORDS)) +
           closestSuffix(closestNames(suite, names));
}

// Shared by both JSON forms: the single suite prints this object alone, the listing puts it in an
// array. Suite a with keywords x and y gives {"suite": "a", "keywords": ["x", "y"]}.
void writeSuiteJson(Json &json, const std::string &suite, const std::vector<std::string> &keywords) {
    json.writer().StartObject();
    json.key("suite"), json.text(suite);
    json.key("keywords");
    json.writer().StartArray();
    for (const std::string &keyword : keywords)
        json.text(keyword);
    json.writer().EndArray();
    json.writer().EndObject();
}

int listSuites(Tool &tool, bool asJson) {
    // Everything is gathered before anything is printed, so a library error on a later suite does
    // not leave a partial table or array on stdout.
    std::vector<std::pair<std::string, std::vector<std::string>>> suites;
    for (const std::string &name : findableSuites(tool)) {
        std::vector<std::string> keywords;
        // The result is ignored on purpose: a suite the library finds nothing for keeps an empty
        // vector and is listed with 0 keywords, or [] in JSON.
        suiteKeywords(tool, name, keywords);
        suites.emplace_back(name, std::move(keywords));
    }
    if (asJson) {
        Json json;
        json.writer().StartArray();
        for (const auto &suite : suites)
            writeSuiteJson(json, suite.first, suite.second);
        json.writer().EndArray();
        json.print();
        return exitOk;
    }
    Table table({"SUITE", "KEYWORDS"}, {Table::left, Table::right});
    for (const auto &suite : suites)
        table.add({suite.first, std::to_string(suite.second.size())});
    table.print();
    return exitOk;
}

} // namespace

// Stands outside the unnamed namespaces to have external linkage. A suite without keywords and an
// unknown suite both end in exitNotFound; only the message differs.
std::vector<std::string> suiteKeywordsOrFail(Tool &tool, const std::string &suite) {
    std::vector<std::string> keywords;
    if (!suiteKeywords(tool, suite, keywords))
        fail(exitNotFound, whyNoKeywords(tool, suite));
    return keywords;
}

namespace {

int showKeywords(Tool &tool, const KeywordsOptions &options) {
    if (options.suite.empty())
        return listSuites(tool, options.json);
    // Also needed for plain text, which does not use the vector: a missing suite fails here with
    // the explanatory message, before the joined string is requested.
    std::vector<std::string> keywords = suiteKeywordsOrFail(tool, options.suite);
    if (options.json) {
        Json json;
        writeSuiteJson(json, options.suite, keywords);
        json.print();
        return exitOk;
    }
    const char *joined = nullptr;
    zoracat_error error;
    if (zoracat_keywords(tool.root(), options.suite.c_str(), &joined, &error) != ZORACAT_OK)
        tool.fail(error);
    std::printf("%s\n", printable(joined).c_str());
    return exitOk;
}

} // namespace

void addKeywordCommands(CLI::App &app, Tool &tool) {
    // CLI11 keeps references to these fields and writes them during parsing, after this function
    // has returned; the copy of the pointer in the callback keeps them alive.
    auto options = std::make_shared<KeywordsOptions>();
    CLI::App *keywords = describe(app.add_subcommand(
        "keywords", "Print the metadata keywords of a suite, joined with \"; \"; without a suite, list the suites "
                    "with their number of keywords"));
    keywords->add_option("SUITE", options->suite, "Suite name, exactly as the keyword file writes it")->check(nonEmpty);
    keywords->add_flag("--json", options->json,
                       "Print a JSON object {\"suite\", \"keywords\": [...]}; without a suite, an array of them");
    // Parsing only stores the command in tool; the lookup runs when tool.command is called. Tool
    // is captured by reference and must outlive both.
    keywords->callback([&tool, options] { tool.command = [&tool, options] { return showKeywords(tool, *options); }; });
}

} // namespace zoracat_tool
