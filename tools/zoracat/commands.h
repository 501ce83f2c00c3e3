// The command groups of zoracat.  Each adds its subcommands to the
// application; a subcommand's callback stores what it runs in Tool::command.
#pragma once

#include "tool.h"

namespace zoracat_tool {

void addProductCommands(CLI::App &app, Tool &tool);  // products, product
void addSensorCommands(CLI::App &app, Tool &tool);   // sensors, sensor
void addBandCommands(CLI::App &app, Tool &tool);     // bands
void addKeywordCommands(CLI::App &app, Tool &tool);  // keywords
void addAliasCommands(CLI::App &app, Tool &tool);    // aliases
void addCdlCommands(CLI::App &app, Tool &tool);      // cdl
void addDiffCommands(CLI::App &app, Tool &tool);     // diff
void addReportCommands(CLI::App &app, Tool &tool);   // report

// zoracat product's lookup of name for sensorId into record (prepared),
// failing as that command does: no product, with the closest names; a band
// file that cannot be read, with the files tried; any other error of the
// root.  Says on standard error which of the sensor's alias files cannot be
// read and, with --verbose, the alias and band files that answered; with
// sayAlias, the alias applied ("NAME -> FULLNAME (shared alias)").
// details, when given, receives the lookup's details.
void findProductOrFail(Tool &tool, const std::string &name, int32_t sensorId, productInfo_str *record,
                       zoracat_lookup_details *details = nullptr, bool sayAlias = false);

// zoracat keywords SUITE's keywords, failing as that command does (no such
// suite, with the closest names; a suite without keywords).
std::vector<std::string> suiteKeywordsOrFail(Tool &tool, const std::string &suite);

} // namespace zoracat_tool
