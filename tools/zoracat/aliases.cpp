// zoracat aliases [--sensor S]: the product aliases a sensor sees, each with
// the file whose entry wins, through the data root's handle.
#include "commands.h"

#include <cstdio>
#include <memory>

namespace zoracat_tool {

namespace {

// A sensor ID outside the registry: the lookup gives it the shared alias
// file's aliases only, which is what "aliases" without --sensor lists.
constexpr int32_t noSensor = -2;

struct AliasesOptions {
    std::string sensor;
    bool json = false;
};

int listAliases(Tool &tool, const AliasesOptions &options) {
    int32_t sensorId = options.sensor.empty() ? noSensor : resolveSensor(options.sensor);
    zoracat_error error;
    const zoracat_alias *aliases = nullptr;
    size_t count = 0;
    const char *const *files = nullptr;
    size_t fileCount = 0;
    const zoracat_alias_problem *problems = nullptr;
    size_t problemCount = 0;
    if (zoracat_sensor_aliases(tool.root(), sensorId, &aliases, &count, &error) != ZORACAT_OK ||
        zoracat_alias_files(tool.root(), sensorId, &files, &fileCount, &problems, &problemCount, &error) !=
            ZORACAT_OK)
        tool.fail(error);
    for (size_t f = 0; f < fileCount; f++)
        tool.note("alias file " + tool.relative(files[f]));
    // The library skips what it cannot use in an alias file, and a file that
    // is there but cannot be read; say so.
    for (size_t p = 0; p < problemCount; p++) {
        std::string line = problems[p].line > 0 ? ":" + std::to_string(problems[p].line) : "";
        std::fprintf(stderr, "zoracat: %s%s: %s\n", printable(tool.relative(problems[p].file)).c_str(), line.c_str(),
                     printable(problems[p].message).c_str());
    }
    if (options.json) {
        Json json;
        json.writer().StartArray();
        for (const zoracat_alias &alias : std::vector<zoracat_alias>(aliases, aliases + count)) {
            json.writer().StartObject();
            json.key("alias"), json.text(alias.alias);
            json.key("fullName"), json.text(alias.fullName);
            json.key("prefix"), json.text(alias.prefix);
            json.key("suffix"), json.text(alias.suffix);
            json.key("file"), json.text(tool.relative(alias.file));
            json.writer().EndObject();
        }
        json.writer().EndArray();
        json.print();
        return exitOk;
    }
    Table table({"ALIAS", "FULL_NAME", "PREFIX", "SUFFIX", "FILE"});
    for (size_t i = 0; i < count; i++)
        table.add({aliases[i].alias, aliases[i].fullName, aliases[i].prefix, aliases[i].suffix,
                   tool.relative(aliases[i].file)});
    table.print();
    return exitOk;
}

} // namespace

void addAliasCommands(CLI::App &app, Tool &tool) {
    auto options = std::make_shared<AliasesOptions>();
    CLI::App *aliases = describe(app.add_subcommand(
        "aliases", "List the product aliases a sensor sees, by alias name: the full name each stands for, the "
                   "prefix and suffix a record found through it receives, and the file whose entry wins"));
    aliases->add_option("--sensor", options->sensor,
                        "Sensor name or ID (default: none, so the shared common/product_alias.json only)")
        ->check(nonEmpty);
    aliases->add_flag("--json", options->json, "Print a JSON array, one object per alias");
    aliases->callback([&tool, options] { tool.command = [&tool, options] { return listAliases(tool, *options); }; });
}

} // namespace zoracat_tool
