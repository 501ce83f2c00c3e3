// zoracat aliases [--sensor S]: the product aliases a sensor sees, each with
// the file whose entry wins, through the data root's handle.
#include "commands.h"

#include "root/zoracatRoot.h"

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
    const zoracat::SensorAliases &aliases = zoracat::aliasesOf(*tool.root(), sensorId);
    // The library skips what it cannot use in an alias file; say so.
    for (const zoracat::AliasFileRead &file : aliases.files) {
        tool.note("alias file " + tool.relative(file.path));
        for (const zoracat::AliasFileProblem &problem : file.problems) {
            // A problem with the whole file says its line and column itself.
            std::string line = problem.line > 0 && !zoracat::isWholeFileProblem(problem)
                                   ? ":" + std::to_string(problem.line)
                                   : "";
            std::fprintf(stderr, "zoracat: %s%s: %s\n", printable(tool.relative(file.path)).c_str(), line.c_str(),
                         printable(zoracat::describeAliasFileProblem(problem)).c_str());
        }
    }
    if (options.json) {
        Json json;
        json.writer().StartArray();
        for (const auto &[name, sourced] : aliases.byName) {
            json.writer().StartObject();
            json.key("alias"), json.text(name);
            json.key("fullName"), json.text(sourced.alias.name);
            json.key("prefix"), json.text(sourced.alias.prefix);
            json.key("suffix"), json.text(sourced.alias.suffix);
            json.key("file"), json.text(tool.relative(sourced.file));
            json.writer().EndObject();
        }
        json.writer().EndArray();
        json.print();
        return exitOk;
    }
    Table table({"ALIAS", "FULL_NAME", "PREFIX", "SUFFIX", "FILE"});
    for (const auto &[name, sourced] : aliases.byName)
        table.add({name, sourced.alias.name, sourced.alias.prefix, sourced.alias.suffix, tool.relative(sourced.file)});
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
